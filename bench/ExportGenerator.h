#pragma once

#include <cstdint>
#include <string>

// Writes a synthetic PayPal export in the current format: UTF-8 with a byte-order mark,
// CRLF line ends, every value in double quotes, the 41 columns of the current header.
// The records look like real ones (German amounts with thousands dots, names with umlauts
// and commas, article texts with doubled quotes) and come to about 300 bytes each.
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
    std::uint64_t next();
    std::uint64_t below(std::uint64_t bound) { return next() % bound; }
    bool oneIn(std::uint64_t n) { return below(n) == 0; }
    template <std::size_t N> const char* pick(const char* const (&choices)[N])
    {
        return choices[below(N)];
    }

    void appendDate(std::string& out);
    void appendAmount(std::string& out, std::int64_t hundredths);
    void appendName(std::string& out);
    void appendArticle(std::string& out);
    void appendCode(std::string& out, int length);

    std::uint64_t m_state;
    int m_year = 2023;
    int m_dayOfYear = 0;
    std::int64_t m_balance = 123456;
};

// The whole export of `count` data records, byte-order mark and header included.
std::string generateExport(std::int64_t count, std::uint64_t seed);
