// The two values of a record that are read rather than passed on: amount and date.
#include "Betrag.h"
#include "Datum.h"

#include <QTest>

#include <climits>
#include <optional>

namespace {

// The bytes of a text of ASCII characters, which the reading takes without decoding them;
// nothing for any other text.
std::optional<QByteArray> asciiOf(const QString& text)
{
    // A single character at or above 0x80 excludes the text, so "…" and "٣" are tested only as
    // QString.
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return std::nullopt;
    // For pure ASCII, toLatin1 gives exactly one byte per character.
    return text.toLatin1();
}

} // namespace

// Every reading runs twice where the text is ASCII: from the decoded text and from the bytes.
class TestWerte : public QObject
{
    Q_OBJECT

private slots:
    void readsGermanAmounts_data()
    {
        QTest::addColumn<QString>("text");
        // The amount's digits in hundredths, without a sign. The sign goes to ausgehend, which is
        // true for a leading minus.
        QTest::addColumn<QString>("hundertstel");
        QTest::addColumn<bool>("ausgehend");

        QTest::newRow("debit with decimals") << "-5,00"
                                             << "500" << true;
        QTest::newRow("thousands dots") << "-1.234,56"
                                        << "123456" << true;
        QTest::newRow("two groups") << "1.234.567,89"
                                    << "123456789" << false;
        QTest::newRow("whole number") << "12"
                                      << "1200" << false;
        // A single decimal is padded: "5,5" gives "550".
        QTest::newRow("one decimal is filled") << "5,5"
                                               << "550" << false;
        // The whole part "0" stays, followed by the two decimals, giving "005".
        QTest::newRow("cents only") << "0,05"
                                    << "005" << false;
        // A minus in front of zero still sets ausgehend.
        QTest::newRow("negative zero") << "-0,00"
                                       << "000" << true;
        // Spaces and tabs around the text are trimmed, and the minus still counts.
        QTest::newRow("white space around") << " \t-7 "
                                            << "700" << true;
        // Thousands dots are optional: seven digits without them are read too.
        QTest::newRow("long whole part") << "1234567"
                                         << "123456700" << false;
    }

    void readsGermanAmounts()
    {
        QFETCH(QString, text);
        QFETCH(QString, hundertstel);
        QFETCH(bool, ausgehend);

        QVERIFY(isAmount(text));
        const auto betrag = parseAmount(text);
        QVERIFY(betrag);
        QCOMPARE(betrag->hundertstel, hundertstel);
        QCOMPARE(betrag->ausgehend, ausgehend);

        // Into a Betrag that held a longer amount before, from the bytes.
        Betrag fromBytes{QStringLiteral("12345678901234567890"), !ausgehend};
        const QByteArray ascii = text.toLatin1();
        // The target held a longer digit string and the opposite sign. Both must be fully
        // replaced, with no leftover digits.
        QVERIFY(parseAmount(QLatin1StringView(ascii), fromBytes));
        QCOMPARE(fromBytes.hundertstel, hundertstel);
        QCOMPARE(fromBytes.ausgehend, ausgehend);
    }

    // A check reads amount after amount into one Betrag; nothing of one may show in the next.
    // The value that the sums and the balance check add up: the same reading, as a number.
    void readsTheValueOfAnAmount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("hundertstel");
        // True when the amount does not fit into qint64. The expected value is then 0.
        QTest::addColumn<bool>("zuGross");
        QTest::newRow("debit") << "-1.234,56" << qint64(-123456) << false;
        QTest::newRow("one decimal") << "-79,9" << qint64(-7990) << false;
        QTest::newRow("whole") << "1000" << qint64(100000) << false;
        // As a number, minus zero is plain 0.
        QTest::newRow("minus zero") << "-0,00" << qint64(0) << false;
        // Leading zeros do not count toward the 19 digits: 25 digits here, but the value is 5.
        QTest::newRow("leading zeros do not overflow")
            << "0000000000000000000000000,05" << qint64(5) << false;
        // Up to 18 digits need no check against overflow; from 19 on they are checked.
        QTest::newRow("eighteen digits") << "9.999.999.999.999.999,99" << qint64(999999999999999999)
                                         << false;
        // 10^18 has 19 digits but lies below LLONG_MAX, so the check must not refuse it.
        QTest::newRow("nineteen digits that fit") << "10000000000000000,00"
                                                  << qint64(1000000000000000000) << false;
        // LLONG_MAX is 9223372036854775807, exactly these digits. Ending in 08 is one above it.
        QTest::newRow("the largest") << "92233720368547758,07" << qint64(LLONG_MAX) << false;
        QTest::newRow("one more") << "92233720368547758,08" << qint64(0) << true;
        // A negative amount far beyond the range is flagged the same way.
        QTest::newRow("far too large") << "-123456789012345678901234567890" << qint64(0) << true;
    }

    void readsTheValueOfAnAmount()
    {
        QFETCH(QString, text);
        QFETCH(qint64, hundertstel);
        QFETCH(bool, zuGross);
        const QByteArray ascii = text.toLatin1();
        // Both overloads must agree. An optional is present even on overflow, carrying zuGross
        // instead of a value.
        for (const auto& wert : {amountValue(text), amountValue(QLatin1StringView(ascii))}) {
            QVERIFY(wert);
            QCOMPARE(wert->hundertstel, hundertstel);
            QCOMPARE(wert->zuGross, zuGross);
        }
    }

    void tellsAValueFromNone_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("keinWert");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("white space") << " \t " << true;
        // Only three dots, alone or surrounded by space, stand for no value. Two dots do not.
        QTest::newRow("three dots") << "..." << true;
        QTest::newRow("three dots with space") << " ... " << true;
        QTest::newRow("ellipsis") << "…" << true;
        QTest::newRow("two dots") << ".." << false;
        // Zero is a value, not the absence of one.
        QTest::newRow("zero") << "0,00" << false;
    }

    void tellsAValueFromNone()
    {
        QFETCH(QString, text);
        QFETCH(bool, keinWert);
        QCOMPARE(isNoValue(text), keinWert);
        // The byte form is checked only for pure ASCII text.
        if (const auto ascii = asciiOf(text))
            QCOMPARE(isNoValue(QLatin1StringView(*ascii)), keinWert);
    }

    void readsAmountAfterAmountIntoOneBetrag()
    {
        Betrag betrag;
        QVERIFY(parseAmount(u"-1.234.567,89", betrag));
        QCOMPARE(betrag.hundertstel, "123456789");
        QVERIFY(betrag.ausgehend);
        QVERIFY(!parseAmount(u"-12,3x", betrag));
        // After a refused text, "7" reads as "700" and not outgoing: nothing from the earlier
        // minus carries over.
        QVERIFY(parseAmount(u"7", betrag));
        QCOMPARE(betrag.hundertstel, "700");
        QVERIFY(!betrag.ausgehend);

        // A copy taken before the next reading must keep its old digits.
        const QString kept = betrag.hundertstel;
        QVERIFY(parseAmount(u"0,5", betrag));
        // "0,5" pads to "050".
        QCOMPARE(betrag.hundertstel, "050");
        QCOMPARE(kept, "700");
    }

    void refusesOtherAmounts_data()
    {
        QTest::addColumn<QString>("text");
        // Refused forms include a dot as decimal sign, three decimals, groups of two or four
        // digits, a plus sign, a trailing or spaced minus, a digit outside ASCII and two decimal
        // commas.
        const QStringList refused = {"",      " ",      "-",        "--3",  "5.00",   "1,234",
                                     "1,",    ",5",     "abc",      "+5",   "5 00",   "5,-",
                                     "12.34", "1.2345", "1234.567", ".123", "1.234.", "٣",
                                     "- 5",   "5-",     "1.234,5,6"};
        for (const QString& text : refused)
            QTest::newRow(qPrintable("\"" + text + "\"")) << text;
    }

    void refusesOtherAmounts()
    {
        QFETCH(QString, text);
        QVERIFY(!parseAmount(text));
        QVERIFY(!isAmount(text));
        QVERIFY(!amountValue(text));
        if (const auto ascii = asciiOf(text)) {
            QVERIFY(!amountValue(QLatin1StringView(*ascii)));
            Betrag betrag;
            QVERIFY(!parseAmount(QLatin1StringView(*ascii), betrag));
        }
    }

    void readsDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("formatted");

        QTest::newRow("German") << "01.02.2021"
                                << "01.02.2021";
        // One-digit day and month are accepted and padded to two digits on output.
        QTest::newRow("one-digit day and month") << "1.2.2021"
                                                 << "01.02.2021";
        // The ISO order year-month-day is accepted too, and written in the German order.
        QTest::newRow("ISO") << "2021-02-01"
                             << "01.02.2021";
        QTest::newRow("white space around") << "  31.12.1999 "
                                            << "31.12.1999";
        QTest::newRow("leap day") << "29.02.2024"
                                  << "29.02.2024";
        QTest::newRow("leap day of a four hundredth year") << "29.02.2000"
                                                           << "29.02.2000";
        // Year 1 is written without leading zeros, as "01.01.1".
        QTest::newRow("first day of the calendar") << "0001-01-01"
                                                   << "01.01.1";
        QTest::newRow("last day of four-digit years") << "31.12.9999"
                                                      << "31.12.9999";
        QTest::newRow("early year loses its leading zeros") << "05.06.0999"
                                                            << "05.06.999";
    }

    void readsDates()
    {
        QFETCH(QString, text);
        QFETCH(QString, formatted);
        const auto date = parseDate(text);
        QVERIFY(date);
        QCOMPARE(formatDate(*date), formatted);
        const QByteArray ascii = text.toLatin1();
        // The byte form must give the same QDate as the text form.
        QCOMPARE(parseDate(QLatin1StringView(ascii)), date);

        QVERIFY(isDate(text));
        // Filled beforehand: reformatDate must replace the whole content, not append to it.
        QString rewritten = QStringLiteral("vorher");
        QVERIFY(reformatDate(text, rewritten));
        QCOMPARE(rewritten, formatted);
        QString fromBytes = QStringLiteral("vorher");
        QVERIFY(reformatDate(QLatin1StringView(ascii), fromBytes));
        QCOMPARE(fromBytes, formatted);
    }

    // The reading checks days against the calendar itself and counts their number itself; it
    // must take exactly the days QDate takes, leap years and the missing year 0 included, and
    // give the day QDate gives.
    void acceptsExactlyTheDaysOfTheCalendar()
    {
        // Year 0, which QDate rejects; years 1900 and 2100, which are not leap years; years 4,
        // 400, 2000 and 2024, which are; and the four-digit limits.
        for (const int year : {0, 1, 4, 100, 400, 1582, 1900, 2000, 2023, 2024, 2100, 9999}) {
            // Month 0 and 13, and day 0 and 32, probe just past each bound.
            for (int month = 0; month <= 13; ++month) {
                for (int day = 0; day <= 32; ++day) {
                    // The year is padded to four digits, so year 0 reads "0000".
                    const QString german = QStringLiteral("%1.%2.%3")
                                               .arg(day, 2, 10, QChar(u'0'))
                                               .arg(month, 2, 10, QChar(u'0'))
                                               .arg(year, 4, 10, QChar(u'0'));
                    const QString iso = QStringLiteral("%1-%2-%3")
                                            .arg(year, 4, 10, QChar(u'0'))
                                            .arg(month, 2, 10, QChar(u'0'))
                                            .arg(day, 2, 10, QChar(u'0'));
                    // QDate::isValid is the reference every reading must match.
                    const bool valid = QDate::isValid(year, month, day);
                    QCOMPARE(isDate(german), valid);
                    QCOMPARE(isDate(iso), valid);
                    const QByteArray asciiGerman = german.toLatin1();
                    const std::optional<QDate> date = parseDate(QLatin1StringView(asciiGerman));
                    QCOMPARE(date.has_value(), valid);
                    if (valid)
                        QCOMPARE(*date, QDate(year, month, day));
                }
            }
        }
    }

    void readsTimesOfDay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("sekunden");
        QTest::newRow("midnight") << "00:00:00" << 0;
        // 9·3600 + 12·60 + 40 = 33160 seconds.
        QTest::newRow("one-digit hour") << "9:12:40" << 9 * 3600 + 12 * 60 + 40;
        QTest::newRow("last second") << " 23:59:59 " << 86399;
        // The end of a day, as some exports write midnight: the start of the next.
        QTest::newRow("hour 24") << "24:00:00" << 86400;
        QTest::newRow("hour 24 without seconds") << "24:00" << 86400;
        QTest::newRow("a second past 24") << "24:00:01" << -1;
        QTest::newRow("hour 25") << "25:00:00" << -1;
        QTest::newRow("minute 60") << "10:60:00" << -1;
        QTest::newRow("second 60") << "10:59:60" << -1;
        // A spreadsheet's re-save drops the seconds; some downloads add the zone.
        QTest::newRow("without seconds") << "10:15" << 36900;
        QTest::newRow("with a zone") << "10:15:00 CET" << 36900;
        QTest::newRow("without seconds, with a zone") << "10:15 MESZ" << 36900;
        // A minute needs two digits.
        QTest::newRow("one-digit minute") << "10:5" << -1;
        QTest::newRow("a colon too many") << "10:15:00:00" << -1;
        QTest::newRow("a zone without a time") << " CET" << -1;
        QTest::newRow("empty") << "" << -1;
    }

    void readsTimesOfDay()
    {
        QFETCH(QString, text);
        QFETCH(int, sekunden);
        // value_or(-1) turns a refused time into -1, matching the rows' expectation.
        QCOMPARE(parseTimeOfDay(text).value_or(-1), sekunden);
        const QByteArray ascii = text.toLatin1();
        QCOMPARE(parseTimeOfDay(QLatin1StringView(ascii)).value_or(-1), sekunden);
    }

    void writesDates_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("formatted");
        QTest::newRow("two-digit day and month") << QDate(2021, 12, 31) << "31.12.2021";
        QTest::newRow("leading zeros") << QDate(2024, 1, 3) << "03.01.2024";
        // Years are written without padding, so 999 stays three digits.
        QTest::newRow("year without leading zeros") << QDate(999, 6, 5) << "05.06.999";
        QTest::newRow("five-digit year") << QDate(12345, 6, 5) << "05.06.12345";
        // A negative QDate year is written with its sign.
        QTest::newRow("year before the common era") << QDate(-44, 3, 15) << "15.03.-44";
        // An invalid QDate is written as "00.00.0".
        QTest::newRow("no date") << QDate() << "00.00.0";
    }

    // Written into a fresh text and over one that held something else before: a longer text,
    // and one whose copy is kept elsewhere and must not change.
    void writesDates()
    {
        QFETCH(QDate, date);
        QFETCH(QString, formatted);
        QCOMPARE(formatDate(date), formatted);

        QString text = QStringLiteral("ein viel längerer Text als ein Datum");
        const QString kept = text;
        // The overload writes into an existing text, which must end up holding only the date.
        formatDate(date, text);
        QCOMPARE(text, formatted);
        QCOMPARE(kept, "ein viel längerer Text als ein Datum");
    }

    void refusesOtherDates_data()
    {
        QTest::addColumn<QString>("text");
        const QStringList refused = {"",           "31.02.2021", "29.02.2023",  "00.01.2021",
                                     "01.13.2021", "1.2.21",     "01.02.20211", "001.02.2021",
                                     "2021-2-1",   "2021-02-30", "01/02/2021",  "01.02.2021 10:15",
                                     "heute",      "01.02.",     "0000-01-01",  "1.2.2021x",
                                     "29.02.1900", "31.04.2021", "32.01.2021",  "00.00.0000"};
        for (const QString& text : refused)
            QTest::newRow(qPrintable("\"" + text + "\"")) << text;
    }

    void refusesOtherDates()
    {
        QFETCH(QString, text);
        QVERIFY(!parseDate(text));
        QVERIFY(!isDate(text));
        const QByteArray ascii = text.toLatin1();
        QVERIFY(!parseDate(QLatin1StringView(ascii)));
        QString untouched = QStringLiteral("vorher");
        QVERIFY(!reformatDate(text, untouched));
        // A refused text leaves the target as it was.
        QCOMPARE(untouched, "vorher");
        QVERIFY(!reformatDate(QLatin1StringView(ascii), untouched));
        QCOMPARE(untouched, "vorher");
    }
};

// No QApplication is needed, since nothing here makes a widget.
QTEST_APPLESS_MAIN(TestWerte)
#include "tst_werte.moc"
