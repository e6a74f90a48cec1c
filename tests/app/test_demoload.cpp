// The demo generator loads fast (indexes built after the rows, forced writes off during the
// load): what it leaves must be the database the program expects all the same.
#include "data/connections.h"
#include "data/schema.h"
#include "tests/support/testdb.h"
#include "tools/demo_data.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestDemoLoad : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every index of the schema is there and active, the one built after the load as well.
    void everySchemaIndexIsThere()
    {
        TestDatabase demo(QString(), false);
        GenerateDemoDatabase(demo.db(), 300);
        QStringList expected;
        for (const QString &statement : SplitSqlScript(SchemaScript()))
            if (statement.startsWith("CREATE INDEX", Qt::CaseInsensitive))
                expected << statement.section(' ', 2, 2).toUpper();
        QVERIFY(!expected.isEmpty());
        for (const QString &index : expected) {
            const Rows rows = demo.db().query("select coalesce(RDB$INDEX_INACTIVE, 0) OFF from RDB$INDICES "
                                              "where RDB$INDEX_NAME = '" + index + "'");
            QVERIFY2(rows.size() == 1, qPrintable(index));
            QCOMPARE(rows[0].integer("OFF"), 0);
        }
    }

    // The tool's database writes to disk at once again, as every database of the program does,
    // and its phases are told when asked.
    void toolLeavesForcedWritesOn()
    {
        QTemporaryDir drive;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KORVINET_DRIVE_C", drive.path());
        const QString database = drive.path() + "/demo.bd";
        QProcess tool;
        tool.setProcessEnvironment(env);
        tool.start(DEMO_TOOL, {"--orders", "50", "--database", database, "--phases"});
        QVERIFY(tool.waitForFinished(120000));
        const QString said = QString::fromLocal8Bit(tool.readAllStandardOutput());
        QCOMPARE(tool.exitCode(), 0);
        QVERIFY2(said.contains("  pedidos: ") && said.contains("  índices: "), qPrintable(said));

        Database db("check");
        db.configure(MainConnectionParams(database));
        QCOMPARE(db.query("select MON$FORCED_WRITES W from MON$DATABASE")[0].integer("W"), 1);
    }
};

QTEST_GUILESS_MAIN(TestDemoLoad)
#include "test_demoload.moc"
