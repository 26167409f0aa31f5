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

void ExportGenerator::appendDate(std::string& out)
{
    const int year = 2019 + int(below(6));
    const int month = 1 + int(below(12));
    const int day = 1 + int(below(std::uint64_t(daysInMonth(year, month))));
    // The current export writes dd.mm.yyyy; a few records in the other accepted forms keep
    // those paths of the date reading busy too.
    if (oneIn(50))
        appendQuoted(out, formatted("%lld.%lld.%lld", day, month, year));
    else if (oneIn(50))
        appendQuoted(out, formatted("%04lld-%02lld-%02lld", year, month, day));
    else
        appendQuoted(out, formatted("%02lld.%02lld.%04lld", day, month, year));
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

void ExportGenerator::appendName(std::string& out)
{
    const auto form = below(4);
    if (form == 1) {
        appendQuoted(out, pick(companies));
        return;
    }
    // Drawn one after the other: the order in which the operands of + are evaluated is
    // unspecified, and the same seed must give the same bytes with every compiler.
    const std::string first = pick(firstNames);
    const std::string surname = pick(surnames);
    appendQuoted(out, form == 0 ? surname + ", " + first : first + ' ' + surname);
}

void ExportGenerator::appendArticle(std::string& out)
{
    const std::string article = pick(articles);
    appendQuoted(out, article.empty() || oneIn(2) ? article
                                                  : article + formatted(" Nr. %lld", below(1000)));
}

void ExportGenerator::appendCode(std::string& out, int length)
{
    constexpr char alphabet[] = "0123456789ABCDEFGHJKLMNPRSTUVWXY";
    std::string code;
    for (int i = 0; i < length; ++i)
        code += alphabet[below(sizeof alphabet - 1)];
    appendQuoted(out, code);
}

void ExportGenerator::appendRecord(std::string& out)
{
    // Mostly small amounts, some in the thousands and a few in the millions.
    constexpr std::uint64_t scale[] = {1000, 10'000, 100'000, 10'000'000, 1'000'000'000};
    const std::uint64_t magnitude = 1 + below(scale[below(5)]);
    const std::int64_t brutto = oneIn(3) ? std::int64_t(magnitude) : -std::int64_t(magnitude);
    const std::int64_t gebuehr = brutto > 0 && oneIn(2) ? -(35 + brutto / 50) : 0;
    m_balance += brutto + gebuehr;
    const auto empty = [&out](int count) {
        for (int i = 0; i < count; ++i)
            out += ",\"\"";
    };

    appendDate(out);                                                        // 1 Datum
    out += ',';
    const auto hour = below(24), minute = below(60), second = below(60);  // 2 Uhrzeit
    appendQuoted(out, formatted("%02lld:%02lld:%02lld", hour, minute, second));
    out += ',';
    appendQuoted(out, oneIn(2) ? "CET" : "CEST");                           // 3 Zeitzone
    out += ',';
    appendName(out);                                                        // 4 Name
    out += ',';
    appendQuoted(out, pick(types));                                         // 5 Typ
    out += ",\"Abgeschlossen\",\"EUR\",";                                   // 6, 7
    appendAmount(out, brutto);                                              // 8 Brutto
    out += ',';
    appendAmount(out, gebuehr);                                             // 9 Gebühr
    out += ',';
    appendAmount(out, brutto + gebuehr);                                    // 10 Netto
    out += ',';
    appendQuoted(out, formatted("kunde%lld@web.de", below(100000)));        // 11 Absender
    out += ',';
    appendQuoted(out, oneIn(2) ? formatted("shop%lld@händler.de", below(1000)) : ""); // 12
    out += ',';
    appendCode(out, 17);                                                    // 13 Transaktionscode
    empty(2);                                                               // 14, 15
    out += ',';
    appendArticle(out);                                                     // 16 Artikelbezeichnung
    out += ',';
    appendQuoted(out, oneIn(2) ? formatted("%lld", below(100000)) : "");    // 17 Artikelnummer
    empty(7);                                                               // 18 to 24
    out += ',';
    if (oneIn(10))
        appendCode(out, 17);                                                // 25 Zugehöriger Code
    else
        out += "\"\"";
    out += ',';
    appendQuoted(out, oneIn(4) ? formatted("RE-%lld", below(1000000)) : ""); // 26 Rechnungsnummer
    out += ",\"\",";                                                        // 27
    appendQuoted(out, formatted("%lld", 1 + below(3)));                     // 28 Anzahl
    out += ",\"\",";                                                        // 29
    appendAmount(out, m_balance);                                           // 30 Guthaben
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
    out += brutto + gebuehr < 0 ? ",\"Soll\"\r\n" : ",\"Haben\"\r\n";       // 41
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
