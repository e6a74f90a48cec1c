/*
 * Checks the text conversions against fixed expectations: number patterns shown with the
 * workstation's separators and written for SQL, date and time masks, short dates and hours typed
 * into edits, and quote doubling for SQL text. Each data-driven slot pairs a _data table with a
 * body that fetches its columns by name. The clock is pinned to one moment before the first slot
 * and released after the last, so every typed two-digit year is read against the same present.
 */
#include "data/format.h"
#include "platform/clock.h"

#include <QTest>

class TestFormat : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before any slot, so every test sees the same fixed moment.
    void initTestCase() { SetFixedClock(QDateTime(QDate(2026, 12, 12), QTime(10, 0))); }
    // Passing nullopt hands the clock back to real time.
    void cleanupTestCase() { SetFixedClock(std::nullopt); }

    // Each row gives the pattern, the value, the text shown with comma decimals and dot grouping,
    // and the SQL form, which uses a dot, drops grouping and keeps literal text such as a prefix
    // or parentheses.
    void numbers_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("sql");
        QTest::newRow("grouped money") << "#,###,##0.00" << 1234567.891 << "1.234.567,89" << "1234567.89";
        QTest::newRow("zero keeps its digits") << "##,###,##0.00" << 0.0 << "0,00" << "0.00";
        QTest::newRow("six decimals") << "0.000000" << 1.5 << "1,500000" << "1.500000";
        QTest::newRow("no grouping") << "##0.00" << 1234.5 << "1234,50" << "1234.50";
        QTest::newRow("short grouping pattern") << "#,,0.00" << 1234.5 << "1.234,50" << "1234.50";
        QTest::newRow("negative") << "#,##0.00" << -1234.5 << "-1.234,50" << "-1234.50";
        // 2.675 has no exact binary form and is stored just below it, yet 2,68 is expected:
        // half-way cases must round up as written in decimal.
        QTest::newRow("half rounds up") << "0.00" << 2.675 << "2,68" << "2.68";
        // Rounding 999999.995 to 1000000.00 adds a digit, and with it a new group.
        QTest::newRow("carry into grouping") << "#,##0.00" << 999999.995 << "1.000.000,00" << "1000000.00";
        QTest::newRow("small fraction") << "0.00" << 0.005 << "0,01" << "0.01";
        // -0.001 rounds to zero and the expected text carries no minus sign.
        QTest::newRow("negative rounding to zero") << "0.00" << -0.001 << "0,00" << "0.00";
        QTest::newRow("integer") << "0" << 2.5 << "3" << "3";
        // A pattern of only optional digits shows zero as empty text.
        QTest::newRow("optional digits") << "#" << 0.0 << "" << "";
        QTest::newRow("optional decimals") << "0.##" << 1.5 << "1,5" << "1.5";
        QTest::newRow("literal prefix") << "R$ #,##0.00" << 1500.0 << "R$ 1.500,00" << "R$ 1500.00";
        // The section after ';' formats negatives and brings its own parentheses in place of the
        // minus sign.
        QTest::newRow("negative section") << "0.00;(0.00)" << -3.0 << "(3,00)" << "(3.00)";
    }
    void numbers()
    {
        QFETCH(QString, pattern);
        QFETCH(double, value);
        QFETCH(QString, shown);
        QFETCH(QString, sql);
        QCOMPARE(FormatFloat(pattern, value), shown);
        QCOMPARE(FormatFloatSql(pattern, value), sql);
    }

    void otherWorkstationSeparators()
    {
        // The pair is decimal then grouping, so swapping it gives 1,234.50; the last step restores
        // the pair the other rows expect.
        SetWorkstationSeparators({u'.', u','});
        QCOMPARE(FormatFloat("#,###,##0.00", 1234.5), QString("1,234.50"));
        SetWorkstationSeparators({u',', u'.'});
    }

    void datesAndHours()
    {
        const QDateTime moment(QDate(2024, 3, 5), QTime(7, 5, 9));
        // mm is the month and nn the minute, and every field is zero-padded: day 5 becomes 05.
        QCOMPARE(FormatDate("dd/mm/yy", moment.date()), QString("05/03/24"));
        QCOMPARE(FormatDate("mm/dd/yy", moment.date()), QString("03/05/24"));
        QCOMPARE(FormatDate("yyyy-mm-dd", moment.date()), QString("2024-03-05"));
        QCOMPARE(FormatTime("hh:nn", moment.time()), QString("07:05"));
        QCOMPARE(FormatDateTime("dd.mm.yy_hh.nn", moment), QString("05.03.24_07.05"));
        QCOMPARE(FormatDateTime("dd/mm/yy hh:nn:ss", moment), QString("05/03/24 07:05:09"));
    }

    void typedDates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::newRow("masked edit") << "05/03/24" << QDate(2024, 3, 5);
        QTest::newRow("four-digit year") << "5/3/2024" << QDate(2024, 3, 5);
        // With the clock fixed, two-digit year 75 lands in 2075 and 77 in 1977.
        QTest::newRow("window: near future") << "31/12/75" << QDate(2075, 12, 31);
        QTest::newRow("window: past") << "01/01/77" << QDate(1977, 1, 1);
        QTest::newRow("leap day") << "29/02/24" << QDate(2024, 2, 29);
    }
    void typedDates()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        QCOMPARE(ParseShortDate(typed), date);
    }

    void invalidDates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty mask") << "  /  /  ";
        QTest::newRow("31 February") << "31/02/24";
        QTest::newRow("month 13") << "12/13/24";
        QTest::newRow("half typed") << "12/0 /  ";
        QTest::newRow("nothing") << "";
        // Digits of another script are refused, not read as 0 to 9.
        QTest::newRow("another script's digits") << QString::fromUtf8("01/01/٢٦");
    }
    void invalidDates()
    {
        QFETCH(QString, typed);
        try {
            ParseShortDate(typed);
            QFAIL("accepted an invalid date");
        } catch (const ConversionError &error) {
            // The message quotes the typed text exactly, mask blanks included.
            QCOMPARE(error.message(), "'" + typed + "' não é uma data válida.");
        }
    }

    void hours()
    {
        QCOMPARE(ParseShortTime("08:30"), QTime(8, 30));
        QVERIFY_THROWS_EXCEPTION(ConversionError, ParseShortTime("  :  "));
        QVERIFY_THROWS_EXCEPTION(ConversionError, ParseShortTime("25:00"));
    }

    void quoting()
    {
        // Each single quote is doubled; text without quotes comes back unchanged.
        QCOMPARE(SqlQuote("D'ÁVILA"), QString("D''ÁVILA"));
        QCOMPARE(SqlQuote("''"), QString("''''"));
        QCOMPARE(SqlQuote("sem aspas"), QString("sem aspas"));
    }
};

QTEST_GUILESS_MAIN(TestFormat)
#include "test_format.moc"
