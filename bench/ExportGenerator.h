#pragma once

#include <cstdint>
#include <string>

// Writes a synthetic PayPal export in the current format: UTF-8 with a byte-order mark,
// CRLF line ends, every value in double quotes, the 41 columns of the current header.
// The records look like real ones (German amounts with thousands dots, names with umlauts
// and commas, article texts with doubled quotes) and come to about 300 bytes each. They go
// forward in time with the euro balance PayPal would show after each, and the rules of a
// send all have work to do: now and then a memo row, a fee, and a payment in US dollars
// with the two legs of its conversion at the same second.
// The same count and seed always give the same bytes.
class ExportGenerator
{
public:
    explicit ExportGenerator(std::uint64_t seed) : m_state(seed) {}

    // The header line, CRLF included, after the byte-order mark.
    static std::string header();

    // Appends one data record, CRLF included.
    void appendRecord(std::string& out);

private:
    struct Row
    {
        std::string name;
        const char* typ = "";
        const char* status = "Abgeschlossen";
        const char* waehrung = "EUR";
        std::int64_t brutto = 0;
        std::int64_t gebuehr = 0;
        std::string code;
        std::string artikel;
        std::string bezug;
        std::int64_t guthaben = 0;
        const char* auswirkung = "";
    };

    std::uint64_t next();
    std::uint64_t below(std::uint64_t bound) { return next() % bound; }
    bool oneIn(std::uint64_t n) { return below(n) == 0; }
    template <std::size_t N> const char* pick(const char* const (&choices)[N])
    {
        return choices[below(N)];
    }

    void advanceTime();
    bool summerTime() const;
    void appendRow(std::string& out, const Row& row);
    void appendDate(std::string& out);
    void appendAmount(std::string& out, std::int64_t hundredths);
    std::string name();
    std::string article();
    std::string code();
    Row ordinaryRow();
    Row memoRow();

    std::uint64_t m_state;
    int m_year = 2019;
    int m_month = 1;
    int m_day = 1;
    int m_second = 0; // of the day
    std::int64_t m_balance = 123456;
    // A payment in dollars is followed by the two legs of its conversion.
    int m_legsToCome = 0;
    std::string m_paymentCode;
    std::int64_t m_dollars = 0;
};

// The whole export of `count` data records, byte-order mark and header included.
std::string generateExport(std::int64_t count, std::uint64_t seed);
