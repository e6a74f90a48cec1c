// The compact row store behind every dataset: what goes in comes back, whether the rows
// stayed in memory or went to the store's file.
#include "data/rowstore.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>
#include <QtTest>

namespace {

QList<QVariant> SampleRow(int n)
{
    return {n,
            QStringLiteral("Cliente %1 São João d'Ávila").arg(n),
            qlonglong(n) * 1000000007LL,
            n / 7.0,
            QDate(2026, 1, 1).addDays(n % 400),
            QVariant(QMetaType(QMetaType::QString)),
            QDateTime(QDate(2025, 3, 1), QTime(8, 30).addSecs(n))};
}

} // namespace

class TestRowStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { RowStore::setMemoryBudget(RowStore::DefaultMemoryBudget); }

    void valuesComeBackAsTheyWent_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("invalid") << QVariant();
        QTest::newRow("null text") << QVariant(QMetaType(QMetaType::QString));
        QTest::newRow("null date") << QVariant(QMetaType(QMetaType::QDate));
        QTest::newRow("null double") << QVariant(QMetaType(QMetaType::Double));
        QTest::newRow("empty text") << QVariant(QString(""));
        QTest::newRow("accented text") << QVariant(QStringLiteral("Ação – “fórmula” ½"));
        QTest::newRow("long text") << QVariant(QString(5000, u'x'));
        QTest::newRow("negative int") << QVariant(-123456);
        QTest::newRow("int64") << QVariant(qlonglong(-9007199254740993LL));
        QTest::newRow("double") << QVariant(0.1 + 0.2);
        QTest::newRow("date") << QVariant(QDate(1899, 12, 30));
        QTest::newRow("time") << QVariant(QTime(23, 59, 59, 999));
        QTest::newRow("local timestamp") << QVariant(QDateTime(QDate(2026, 12, 13), QTime(10, 0, 1, 5)));
        QTest::newRow("utc timestamp") << QVariant(QDateTime(QDate(2026, 12, 13), QTime(10, 0), Qt::UTC));
        QTest::newRow("bytes") << QVariant(QByteArray("\0\x01\xff", 3));
        QTest::newRow("bool") << QVariant(true);
        QTest::newRow("float") << QVariant(1.5f);
    }

    void valuesComeBackAsTheyWent()
    {
        QFETCH(QVariant, value);
        for (const qint64 budget : {RowStore::DefaultMemoryBudget, qint64(1)}) {
            RowStore::setMemoryBudget(budget);
            RowStore store;
            store.append({value, 7});
            store.append({7, value}); // a second row, so the first is read back from the file
            for (int place : {0, 1}) {
                const QVariant back = store.at(place)[place];
                QCOMPARE(back.typeId(), value.typeId());
                QCOMPARE(back.isNull(), value.isNull());
                QCOMPARE(back, value);
            }
        }
    }

    // Many rows through a small budget: read forwards, backwards and at random, rewritten
    // and erased, they stay the rows that were written.
    void manyRowsThroughTheFile()
    {
        RowStore::setMemoryBudget(4096);
        RowStore store;
        const int rows = 20000;
        for (int n = 0; n < rows; ++n)
            store.append(SampleRow(n));
        QCOMPARE(store.size(), rows);
        for (int n = 0; n < rows; ++n)
            QCOMPARE(store.at(n), SampleRow(n));
        for (int n = rows - 1; n >= 0; n -= 97)
            QCOMPARE(store.at(n), SampleRow(n));
        quint32 seed = 17;
        for (int i = 0; i < 2000; ++i) {
            seed = seed * 1103515245u + 12345u;
            const int n = int(seed % rows);
            QCOMPARE(store.at(n), SampleRow(n));
        }

        store.set(5, SampleRow(99999));
        QCOMPARE(store.at(5), SampleRow(99999));
        store.erase(3);
        QCOMPARE(store.size(), rows - 1);
        QCOMPARE(store.at(3), SampleRow(4));
        QCOMPARE(store.at(4), SampleRow(99999));
        QCOMPARE(store.at(rows - 2), SampleRow(rows - 1));

        // A reference holds while fewer than RecentRows other rows are read, also the
        // reference to a row read before (the oldest one the store remembers).
        const QList<QVariant> &kept = store.at(100);
        for (int n = 200; n < 200 + RowStore::RecentRows - 1; ++n)
            store.at(n);
        QCOMPARE(kept, SampleRow(101));
        const QList<QVariant> &again = store.at(200);
        const QList<QVariant> &other = store.at(1000);
        for (int n = 2000; n < 2000 + RowStore::RecentRows - 2; ++n)
            store.at(n);
        QCOMPARE(again, SampleRow(201));
        QCOMPARE(other, SampleRow(1001));

        store.clear();
        QVERIFY(store.empty());
        store.append(SampleRow(1));
        QCOMPARE(store.at(0), SampleRow(1));
    }
};

QTEST_GUILESS_MAIN(TestRowStore)
#include "test_rowstore.moc"
