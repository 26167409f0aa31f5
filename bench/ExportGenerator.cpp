#include "ExportGenerator.h"

#include <cstdio>

namespace {

constexpr const char* titles[] = {
    "Datum", "Uhrzeit", "Zeitzone", "Name", "Typ", "Status", "Währung", "Brutto", "Gebühr",
    "Netto", "Absender E-Mail-Adresse", "Empfänger E-Mail-Adresse", "Transaktionscode",
    "Lieferadresse", "Adress-Status", "Artikelbezeichnung", "Artikelnummer",
    "Versand- und Bearbeitungsgebühr", "Versicherungsbetrag", "Umsatzsteuer", "Option 1 Name",
    "Option 1 Wert", "Option 2 Name", "Option 2 Wert", "Zugehöriger Transaktionscode",
    "Rechnungsnummer", "Zollnummer", "Anzahl", "Empfangsnummer", "Guthaben", "Adresszeile 1",
    "Adresszusatz", "Ort", "Bundesland", "PLZ", "Land", "Telefonnummer", "Betreff", "Hinweis",
    "Ländervorwahl", "Auswirkung auf Guthaben"};
constexpr int columnCount = sizeof(titles) / sizeof(titles[0]);
static_assert(columnCount == 41);

constexpr const char* firstNames[] = {"Jörg", "Anna", "Sören", "Märta", "Günther", "Ülkü",
                                      "Björn", "Käthe", "Jürgen", "Zoë", "Lena", "Mehmet"};
constexpr const char* surnames[] = {"Müller", "Weiß", "Öztürk", "Schäfer", "Groß", "Köhler",
                                    "Bäcker", "Fuß", "Krüger", "Schulz", "Hoffmann", "Löwe"};
constexpr const char* companies[] = {"Straßenbahn GmbH", "Bäckerei Süß", "Café Ärmel",
                                     "Bücherstube Löffler e.K.", "Grün & Blau OHG",
                                     "Fahrradhaus Dübel", "Überland-Reisen AG"};
constexpr const char* types[] = {"Handyzahlung", "Zahlung im Einzugsverfahren",
                                 "Allgemeine Zahlung", "Spende erhalten", "Rückzahlung",
                                 "Express-Checkout-Zahlung", "Bankgutschrift auf PayPal-Konto",
                                 ""};
constexpr const char* articles[] = {"Fahrrad \"Stadtflitzer\" 28 Zoll",
                                    "Kaffee, gemahlen, 500 g",
                                    "Brötchen",
                                    "Fahrkarte; Zone $(AB)",
                                    "Buch \"Die Blechtrommel\", gebraucht",
                                    "Müsli mit Nüssen",
                                    "Spende für den Förderverein",
                                    ""};
constexpr const char* towns[] = {"München", "Köln", "Düsseldorf", "Lübeck", "Görlitz",
                                 "Würzburg", "Saarbrücken"};

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// The last Sunday of a month: the day the clocks change, in March and in October.
int lastSunday(int year, int month)
{
    constexpr int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    const int day = daysInMonth(year, month);
    const int y = month < 3 ? year - 1 : year;
    const int weekday = (y + y / 4 - y / 100 + y / 400 + offsets[month - 1] + day) % 7; // 0: Sunday
    return day - weekday;
}

// A value in double quotes, an inner quote written twice.
void appendQuoted(std::string& out, const std::string& value)
{
    out += '"';
    for (const char c : value) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

std::string formatted(const char* format, long long a, long long b = 0, long long c = 0)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

} // namespace

std::string ExportGenerator::header()
{
    std::string line;
    for (int k = 0; k < columnCount; ++k) {
        if (k > 0)
            line += ',';
        appendQuoted(line, titles[k]);
    }
    return line + "\r\n";
}

// splitmix64: small, fast and the same on every platform.
std::uint64_t ExportGenerator::next()
{
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

void ExportGenerator::advanceTime()
{
    m_second += 1 + int(below(600));
    if (m_second >= 86400) {
        m_second -= 86400;
        if (++m_day > daysInMonth(m_year, m_month)) {
            m_day = 1;
            if (++m_month > 12) {
                m_month = 1;
                ++m_year;
            }
        }
    }
    // The hour the clocks skip in spring shows on no clock.
    if (m_month == 3 && m_day == lastSunday(m_year, 3) && m_second >= 2 * 3600 &&
        m_second < 3 * 3600)
        m_second += 3600;
}

// Central European summer time, as PayPal names the zone of each row: from 03:00 on the last
// Sunday of March to 03:00 (summer time) on the last Sunday of October. The time only goes
// forward, so the hour the clocks repeat in autumn is written once, in summer time.
bool ExportGenerator::summerTime() const
{
    if (m_month < 3 || m_month > 10)
        return false;
    if (m_month > 3 && m_month < 10)
        return true;
    const int change = lastSunday(m_year, m_month);
    if (m_month == 3)
        return m_day > change || (m_day == change && m_second >= 3 * 3600);
    return m_day < change || (m_day == change && m_second < 3 * 3600);
}

void ExportGenerator::appendDate(std::string& out)
{
    // The current export writes dd.mm.yyyy; a few records in the other accepted forms keep
    // those paths of the date reading busy too.
    if (oneIn(50))
        appendQuoted(out, formatted("%lld.%lld.%lld", m_day, m_month, m_year));
    else if (oneIn(50))
        appendQuoted(out, formatted("%04lld-%02lld-%02lld", m_year, m_month, m_day));
    else
        appendQuoted(out, formatted("%02lld.%02lld.%04lld", m_day, m_month, m_year));
}

// German notation: thousands dots, decimal comma, "-" in front.
void ExportGenerator::appendAmount(std::string& out, std::int64_t hundredths)
{
    std::string text = hundredths < 0 ? "-" : "";
    const std::uint64_t magnitude = std::uint64_t(hundredths < 0 ? -hundredths : hundredths);
    const std::string whole = std::to_string(magnitude / 100);
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            text += '.';
        text += whole[i];
    }
    text += formatted(",%02lld", (long long)(magnitude % 100));
    appendQuoted(out, text);
}

std::string ExportGenerator::name()
{
    const auto form = below(4);
    if (form == 1)
        return pick(companies);
    // Drawn one after the other: the order in which the operands of + are evaluated is
    // unspecified, and the same seed must give the same bytes with every compiler.
    const std::string first = pick(firstNames);
    const std::string surname = pick(surnames);
    return form == 0 ? surname + ", " + first : first + ' ' + surname;
}

std::string ExportGenerator::article()
{
    const std::string chosen = pick(articles);
    return chosen.empty() || oneIn(2) ? chosen : chosen + formatted(" Nr. %lld", below(1000));
}

std::string ExportGenerator::code()
{
    constexpr char alphabet[] = "0123456789ABCDEFGHJKLMNPRSTUVWXY";
    std::string text;
    for (int i = 0; i < 17; ++i)
        text += alphabet[below(sizeof alphabet - 1)];
    return text;
}

ExportGenerator::Row ExportGenerator::ordinaryRow()
{
    // Mostly small amounts, some in the thousands and a few in the millions.
    constexpr std::uint64_t scale[] = {1000, 10'000, 100'000, 10'000'000, 1'000'000'000};
    const std::uint64_t magnitude = 1 + below(scale[below(5)]);
    Row row;
    row.brutto = oneIn(3) ? std::int64_t(magnitude) : -std::int64_t(magnitude);
    row.gebuehr = row.brutto > 0 && oneIn(6) ? -(35 + row.brutto / 50) : 0;
    m_balance += row.brutto + row.gebuehr;
    row.name = name();
    row.typ = pick(types);
    row.code = code();
    row.artikel = article();
    if (oneIn(10))
        row.bezug = code();
    row.guthaben = m_balance;
    row.auswirkung = row.brutto + row.gebuehr < 0 ? "Soll" : "Haben";
    return row;
}

// An authorisation or a money request: listed, but no money moves.
ExportGenerator::Row ExportGenerator::memoRow()
{
    Row row;
    row.name = name();
    row.typ = oneIn(2) ? "Allgemeine Autorisierung" : "Zahlungsanforderung";
    row.status = "Ausstehend";
    row.brutto = oneIn(2) ? -std::int64_t(1 + below(20'000)) : std::int64_t(1 + below(20'000));
    row.code = code();
    row.artikel = article();
    row.guthaben = m_balance;
    row.auswirkung = "Memo";
    return row;
}

void ExportGenerator::appendRecord(std::string& out)
{
    Row row;
    if (m_legsToCome == 2) { // the dollars bought, at the payment's second
        row.typ = "Allgemeine Währungsumrechnung";
        row.waehrung = "USD";
        row.brutto = m_dollars;
        row.code = code();
        row.bezug = m_paymentCode;
        row.guthaben = 0;
        row.auswirkung = "Haben";
    } else if (m_legsToCome == 1) { // and the euros they cost
        row.typ = "Allgemeine Währungsumrechnung";
        row.brutto = -(m_dollars * 93 / 100 + 1);
        m_balance += row.brutto;
        row.code = code();
        row.bezug = m_paymentCode;
        row.guthaben = m_balance;
        row.auswirkung = "Soll";
    } else {
        advanceTime();
        if (oneIn(200)) {
            row.name = "GitHub, Inc.";
            row.typ = "Express-Checkout-Zahlung";
            row.waehrung = "USD";
            m_dollars = std::int64_t(100 + below(10'000));
            row.brutto = -m_dollars;
            row.code = m_paymentCode = code();
            row.artikel = "GitHub Pro";
            row.guthaben = -m_dollars;
            row.auswirkung = "Soll";
            m_legsToCome = 3;
        } else {
            row = oneIn(25) ? memoRow() : ordinaryRow();
        }
    }
    if (m_legsToCome > 0)
        --m_legsToCome;
    appendRow(out, row);
}

void ExportGenerator::appendRow(std::string& out, const Row& row)
{
    const auto empty = [&out](int count) {
        for (int i = 0; i < count; ++i)
            out += ",\"\"";
    };

    appendDate(out);                                                        // 1 Datum
    out += ',';
    appendQuoted(out, formatted("%02lld:%02lld:%02lld", m_second / 3600,    // 2 Uhrzeit
                                m_second / 60 % 60, m_second % 60));
    out += ',';
    appendQuoted(out, summerTime() ? "CEST" : "CET");                       // 3 Zeitzone
    out += ',';
    appendQuoted(out, row.name);                                            // 4 Name
    out += ',';
    appendQuoted(out, row.typ);                                             // 5 Typ
    out += ',';
    appendQuoted(out, row.status);                                          // 6 Status
    out += ',';
    appendQuoted(out, row.waehrung);                                        // 7 Währung
    out += ',';
    appendAmount(out, row.brutto);                                          // 8 Brutto
    out += ',';
    appendAmount(out, row.gebuehr);                                         // 9 Gebühr
    out += ',';
    appendAmount(out, row.brutto + row.gebuehr);                            // 10 Netto
    out += ',';
    appendQuoted(out, formatted("kunde%lld@web.de", below(100000)));        // 11 Absender
    out += ',';
    appendQuoted(out, oneIn(2) ? formatted("shop%lld@händler.de", below(1000)) : ""); // 12
    out += ',';
    appendQuoted(out, row.code);                                            // 13 Transaktionscode
    empty(2);                                                               // 14, 15
    out += ',';
    appendQuoted(out, row.artikel);                                         // 16 Artikelbezeichnung
    out += ',';
    appendQuoted(out, oneIn(2) ? formatted("%lld", below(100000)) : "");    // 17 Artikelnummer
    empty(7);                                                               // 18 to 24
    out += ',';
    appendQuoted(out, row.bezug);                                           // 25 Zugehöriger Code
    out += ',';
    appendQuoted(out, oneIn(4) ? formatted("RE-%lld", below(1000000)) : ""); // 26 Rechnungsnummer
    out += ",\"\",";                                                        // 27
    appendQuoted(out, formatted("%lld", 1 + below(3)));                     // 28 Anzahl
    out += ",\"\",";                                                        // 29
    appendAmount(out, row.guthaben);                                        // 30 Guthaben
    if (oneIn(8)) {                                                         // 31 to 36
        out += ',';
        appendQuoted(out, formatted("Hauptstraße %lld", 1 + below(200)));
        out += ",\"\",";
        appendQuoted(out, pick(towns));
        out += ",\"\",";
        appendQuoted(out, formatted("%05lld", 1000 + below(99000)));
        out += ",\"Deutschland\"";
    } else {
        empty(6);
    }
    empty(4);                                                               // 37 to 40
    out += ',';
    appendQuoted(out, row.auswirkung);                                      // 41
    out += "\r\n";
}

std::string generateExport(std::int64_t count, std::uint64_t seed)
{
    ExportGenerator generator(seed);
    std::string text = "\xEF\xBB\xBF" + ExportGenerator::header();
    text.reserve(std::size_t(count) * 320 + text.size());
    for (std::int64_t i = 0; i < count; ++i)
        generator.appendRecord(text);
    return text;
}
