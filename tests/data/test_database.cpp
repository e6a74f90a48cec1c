// Round trips through the Database class, on the embedded engine or (KORVINET_ON_SERVER)
// on the Firebird server the test command starts.
#include "data/clientdataset.h"
#include "data/connections.h"
#include "data/format.h"
#include "data/schema.h"
#include "data/statementbatch.h"
#include "tests/support/testdb.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

class TestDatabase_ : public QObject {
    Q_OBJECT

    QString host;

    std::unique_ptr<TestDatabase> fresh()
    {
        return std::make_unique<TestDatabase>(host);
    }

private Q_SLOTS:
    void initTestCase()
    {
#ifdef KORVINET_ON_SERVER
        host = TestServerHost();
        if (host.isEmpty())
            QSKIP("no test server (make test starts one and sets KORVINET_TEST_SERVER)");
#endif
    }

    void roundTripOfTextDatesAndNulls()
    {
        auto t = fresh();
        Database &db = t->db();
        const QString name = QString::fromUtf8("João D'Ávila Conceição");
        db.execute("INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, NOME, DATAPEDIDO, HORAPEDIDO, PRECOFINAL, CONVENIO) "
                   "VALUES ('01', 7, '" + SqlQuote(name) + "', '" + FormatDate("mm/dd/yy", QDate(2024, 12, 31))
                   + "', '08:30', " + FormatFloatSql("0.00", 1234.5) + ", NULL)");
        const Rows rows = db.query("Select NOME, DATAPEDIDO, HORAPEDIDO, PRECOFINAL, CONVENIO, QDEFORMULAS "
                                   "from PEDIDOS where NOME = '" + SqlQuote(name) + "'");
        QCOMPARE(rows.size(), size_t(1));
        const Row &row = rows[0];
        QCOMPARE(row.text("nome"), name);
        QCOMPARE(row.date("DATAPEDIDO"), QDate(2024, 12, 31));
        QCOMPARE(row.time("HORAPEDIDO"), QTime(8, 30));
        QCOMPARE(row.number("PRECOFINAL"), 1234.5);
        QVERIFY(row.isNull("CONVENIO"));
        QCOMPARE(row.text("CONVENIO"), QString());
        QCOMPARE(row.integer("QDEFORMULAS"), 0);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, row.text("NO_SUCH_COLUMN"));

        // The text is stored in the Windows character set: one byte per accented letter.
        const Rows length = db.query("select OCTET_LENGTH(NOME) N from PEDIDOS");
        QCOMPARE(length[0].integer("N"), int(name.size()));
    }

    void refusedStatementsCarryTheServerMessage()
    {
        auto t = fresh();
        Database &db = t->db();
        db.execute("INSERT INTO TABVEND (CODIGOVENDEDOR, VENDEDOR) VALUES (1, 'ANA')");
        try {
            db.execute("INSERT INTO TABVEND (CODIGOVENDEDOR, VENDEDOR) VALUES (1, 'BRUNO')");
            QFAIL("duplicate key accepted");
        } catch (const DatabaseError &error) {
            QVERIFY2(error.message().contains("violation of PRIMARY or UNIQUE KEY"), qPrintable(error.message()));
            QVERIFY(error.statement().contains("BRUNO"));
        }
        try {
            db.query("select * from NAO_EXISTE");
            QFAIL("unknown table accepted");
        } catch (const DatabaseError &error) {
            QVERIFY2(error.message().contains("Table unknown"), qPrintable(error.message()));
        }
        // The connection stays usable after a refusal.
        QCOMPARE(db.query("select count(*) N from TABVEND")[0].integer("N"), 1);
    }

    void scriptCreatesEveryColumnInOrder()
    {
        auto t = fresh();
        const QStringList tables = {"PEDIDOS", "PEDIFORM", "COMPEDID", "ITENS", "ENTREGAR", "PAGPEDID",
                                    "USUARIOS", "ESTACOES", "DADOSGER", "COMPONEN", "PARAMESP", "RP_LISTPED",
                                    "LISTENTR", "RP_FECONV", "RELCOMISSAO"};
        for (const QString &table : tables) {
            QStringList live;
            for (const Row &r : t->db().query("select trim(RDB$FIELD_NAME) F from RDB$RELATION_FIELDS "
                                              "where RDB$RELATION_NAME = '" + table + "' order by RDB$FIELD_POSITION"))
                live << r.text("F");
            QCOMPARE(live, SchemaColumns(table));
        }
    }

    void preparedInsertsSurviveCommits()
    {
        auto t = fresh();
        Database &db = t->db();
        db.begin();
        PreparedStatement insert = db.prepare("INSERT INTO RP_LISTPED (CODLISTPED, CLIENTE, DATAPEDIDO) VALUES (?, ?, ?)");
        for (int key = 1; key <= 5; ++key) {
            insert.bind(0, key);
            insert.bind(1, QString::fromUtf8("Cliente nº %1").arg(key));
            insert.bind(2, QDate(2026, 1, key));
            insert.execute();
            db.commit();
            db.begin();
        }
        db.commit();
        const Rows rows = db.query("select CODLISTPED, CLIENTE from RP_LISTPED order by CODLISTPED");
        QCOMPARE(rows.size(), size_t(5));
        QCOMPARE(rows[4].text("CLIENTE"), QString::fromUtf8("Cliente nº 5"));
    }

    // Staging rows held back and sent several to a statement: whatever statement comes next
    // sees them, their values arrive intact, and a refused row is found and handled as one
    // posted alone would be.
    void heldInsertsArriveBeforeTheNextStatement()
    {
        auto t = fresh();
        Database &db = t->db();
        ClientDataset staged("ListPed", db, "select * from RP_LISTPED", "RP_LISTPED", {"CODLISTPED"});
        staged.holdInserts(4);
        staged.openForAppend();
        db.begin();
        const auto post = [&](int key, const QVariant &client) {
            staged.append();
            staged.setValue("CODLISTPED", key);
            staged.setValue("CLIENTE", client);
            staged.setValue("PRECO_FINAL", 10.005 * key);
            staged.setValue("DATAPEDIDO", QDate(2026, 2, key));
            staged.post();
        };
        const auto count = [&] { return db.query("select count(*) N from RP_LISTPED")[0].integer("N"); };
        post(1, QString::fromUtf8("Ana D'Ávila"));
        post(2, QVariant());
        QCOMPARE(count(), 2); // a query sends what is held first
        for (int key = 3; key <= 9; ++key)
            post(key, QStringLiteral("Cliente %1").arg(key));
        db.commit(); // the ninth row was still held
        const Rows rows = db.query("select CODLISTPED, CLIENTE, PRECO_FINAL, DATAPEDIDO from RP_LISTPED order by CODLISTPED");
        QCOMPARE(rows.size(), size_t(9));
        QCOMPARE(rows[0].text("CLIENTE"), QString::fromUtf8("Ana D'Ávila"));
        QVERIFY(rows[1].isNull("CLIENTE"));
        QCOMPARE(rows[2].number("PRECO_FINAL"), 30.02);
        QCOMPARE(rows[8].date("DATAPEDIDO"), QDate(2026, 2, 9));

        // Key 12 is taken by someone else: the block with it fails whole, and the handler
        // sees that row as current, as it would without holding.
        db.execute("INSERT INTO RP_LISTPED (CODLISTPED) VALUES (12)");
        QList<int> refused;
        staged.onApplyError = [&](ClientDataset &d, const DatabaseError &) {
            refused << d.integer("CODLISTPED");
            d.setValue("CODLISTPED", 100 + d.integer("CODLISTPED"));
            return ApplyErrorAction::Retry;
        };
        for (int key = 10; key <= 13; ++key)
            post(key, QStringLiteral("Cliente %1").arg(key));
        QCOMPARE(refused, QList<int>{12});
        QCOMPARE(db.query("select count(*) N from RP_LISTPED where CODLISTPED in (10, 11, 13, 112)")[0].integer("N"), 4);

        // Without a handler the refusal is the error of the statement that sent the rows;
        // the rows before the refused one are written, the ones after it are not.
        staged.onApplyError = nullptr;
        post(14, QStringLiteral("Cliente 14"));
        post(12, QStringLiteral("Repetido"));
        post(15, QStringLiteral("Cliente 15"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, db.commit());
        QCOMPARE(db.query("select count(*) N from RP_LISTPED where CODLISTPED in (14, 15)")[0].integer("N"), 1);

        // A rollback drops what is held; closing sends it.
        db.begin();
        post(20, QStringLiteral("Desfeito"));
        db.rollback();
        post(21, QStringLiteral("Fechado"));
        staged.close();
        QCOMPARE(db.query("select count(*) N from RP_LISTPED where CODLISTPED in (20, 21)")[0].integer("N"), 1);
    }

    // Statements sent fifty to a block: the next statement sees them, and a refused one is
    // handed to sendAlone with the others, which still arrive.
    void batchedStatementsKeepTheirOrderAndTheirRefusals()
    {
        auto t = fresh();
        Database &db = t->db();
        QStringList refused;
        StatementBatch batch(db, [&](const QString &statement) {
            try {
                db.execute(statement);
            } catch (const DatabaseError &) {
                refused << statement;
            }
        }, 3);
        const auto insert = [](int key) {
            return QStringLiteral("INSERT INTO RP_LISTPED (CODLISTPED, CLIENTE) VALUES (%1, 'D''Ávila %1')").arg(key);
        };
        batch.add(insert(1));
        batch.add(insert(2));
        QCOMPARE(db.query("select count(*) N from RP_LISTPED")[0].integer("N"), 2);
        batch.add(insert(3));
        batch.add(insert(3)); // taken
        batch.add(insert(4)); // the third of a block: sent now
        QCOMPARE(refused, QStringList{insert(3)});
        QCOMPARE(db.query("select count(*) N from RP_LISTPED")[0].integer("N"), 4);
        QCOMPARE(db.query("select CLIENTE from RP_LISTPED where CODLISTPED = 4")[0].text("CLIENTE"),
                 QString::fromUtf8("D'Ávila 4"));
    }

    void rollbackLeavesNothing()
    {
        auto t = fresh();
        Database &db = t->db();
        db.begin();
        db.execute("INSERT INTO CONVENIO (CONVENIO) VALUES ('Banco do Povo')");
        db.rollback();
        QCOMPARE(db.query("select count(*) N from CONVENIO")[0].integer("N"), 0);
    }

    // A result's columns are described once per statement shape: statements that differ
    // only in their values share them, any other difference does not, and a table changed
    // by another program is described anew once the connection opens again.
    void columnsFollowTheStatementNotItsValues()
    {
        auto t = fresh();
        Database &db = t->db();
        const auto columnsOf = [&db](const QString &sql) { return db.query(sql).columns; };
        QCOMPARE(columnsOf("select 1 as A1, 'x' as B from RDB$DATABASE where 2 = 2"), (QStringList{"A1", "B"}));
        QCOMPARE(columnsOf("select 7 as A1, 'it''s' as B from RDB$DATABASE where 3 = 3"), (QStringList{"A1", "B"}));
        QCOMPARE(columnsOf("select 1 as A2, 'x' as B from RDB$DATABASE where 2 = 2"), (QStringList{"A2", "B"}));
        QCOMPARE(columnsOf("select 1.5 as A1, 'x' as C from RDB$DATABASE where 2 = 2"), (QStringList{"A1", "C"}));
        db.queryEach("select CONVENIO, 10 as N2 from CONVENIO where CONVENIO = 'a'", [](const QList<QVariant> &) {});
        const QStringList seen = db.queryEach("select CONVENIO, 20 as N3 from CONVENIO where CONVENIO = 'b'", [](const QList<QVariant> &) {});
        QCOMPARE(seen, (QStringList{"CONVENIO", "N3"}));

        db.execute("CREATE TABLE SHAPED (K INTEGER, V NUMERIC(15,2))");
        db.commit();
        QCOMPARE(columnsOf("select * from SHAPED where K = 1"), (QStringList{"K", "V"}));
        db.execute("ALTER TABLE SHAPED ADD W VARCHAR(10)");
        db.commit();
        db.close();
        QCOMPARE(columnsOf("select * from SHAPED where K = 2"), (QStringList{"K", "V", "W"}));
    }

    // A cursor hands out only the rows asked for; one opened outside a transaction outlives
    // the transactions of other statements, one opened inside ends with its own and then
    // says so instead of reading on.
    void cursorReadsWhatItIsAskedForWhileItsTransactionLasts()
    {
        auto t = fresh();
        Database &db = t->db();
        for (const char *name : {"A", "B", "C", "D", "E"})
            db.execute(QString("INSERT INTO CONVENIO (CONVENIO) VALUES ('%1')").arg(name));
        QStringList read;
        const auto take = [&read](const QList<QVariant> &row) { read << row[0].toString(); };

        ResultCursor outside(db, "select CONVENIO from CONVENIO order by CONVENIO");
        QCOMPARE(outside.columns(), QStringList{"CONVENIO"});
        QVERIFY(outside.fetch(2, take));
        QCOMPARE(read, (QStringList{"A", "B"}));
        db.begin();
        db.execute("INSERT INTO CONVENIO (CONVENIO) VALUES ('F')");
        db.commit();
        QVERIFY(!outside.fetch(10, take));
        QCOMPARE(read, (QStringList{"A", "B", "C", "D", "E"}));
        QVERIFY(outside.atEnd());

        db.begin();
        ResultCursor inside(db, "select CONVENIO from CONVENIO");
        QVERIFY(inside.fetch(1, take));
        db.commit();
        try {
            inside.fetch(1, take);
            QFAIL("a cursor whose transaction ended read on");
        } catch (const DatabaseError &e) {
            QVERIFY2(e.message().startsWith("A leitura das linhas foi interrompida"), qPrintable(e.message()));
        }
    }

    void rePointingReachesTheOtherDatabase()
    {
        auto first = fresh();
        auto second = fresh();
        second->db().execute("INSERT INTO CONVENIO (CONVENIO) VALUES ('Só no segundo')");
        Database &db = first->db();
        QCOMPARE(db.query("select count(*) N from CONVENIO")[0].integer("N"), 0);
        // The second fixture's drive C is now current: re-point by its own database string.
        db.setDatabaseString(second->databaseString());
        QVERIFY(!db.isOpen());
        QCOMPARE(db.query("select CONVENIO from CONVENIO")[0].text("CONVENIO"), QString::fromUtf8("Só no segundo"));
    }

    void workingCopyHasADatabaseOfItsOwn()
    {
        if (!host.isEmpty())
            QSKIP("the working copy is always embedded");
        auto t = fresh();
        Database sqlcon2("sqlcon2-test");
        sqlcon2.configure(SecondConnectionParams());
        QVERIFY(sqlcon2.target().embedded());
        QVERIFY(sqlcon2.target().file != t->db().target().file);
        PrepareWorkingCopyDatabase(sqlcon2);
        QVERIFY(QFileInfo::exists(sqlcon2.target().file));
        PrepareWorkingCopyDatabase(sqlcon2); // present: left as it is
        sqlcon2.execute("INSERT INTO COMPONEN (CODIGO, COMPONENTE, GRUPO) VALUES ('MP1', 'Cafeína', 'MP')");
        QCOMPARE(sqlcon2.query("select count(*) N from COMPONEN")[0].integer("N"), 1);
        QCOMPARE(t->db().query("select count(*) N from COMPONEN")[0].integer("N"), 0);
    }

    // The technician sets how long a connect may wait for the server, in seconds; a value
    // that is no such number leaves the 15 s.
    void connectTimeoutSetting_data()
    {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<int>("ms");
        QTest::newRow("not set") << QByteArray() << 15000;
        QTest::newRow("30 seconds") << QByteArray("30") << 30000;
        QTest::newRow("blanks around") << QByteArray(" 7 ") << 7000;
        QTest::newRow("one second") << QByteArray("1") << 1000;
        QTest::newRow("ten minutes") << QByteArray("600") << 600000;
        QTest::newRow("zero") << QByteArray("0") << 15000;
        QTest::newRow("too long") << QByteArray("601") << 15000;
        QTest::newRow("not a number") << QByteArray("dez") << 15000;
        QTest::newRow("a fraction") << QByteArray("2.5") << 15000;
    }
    void connectTimeoutSetting()
    {
        QFETCH(QByteArray, setting);
        QFETCH(int, ms);
        if (setting.isNull())
            qunsetenv("KORVINET_CONNECT_TIMEOUT");
        else
            qputenv("KORVINET_CONNECT_TIMEOUT", setting);
        const int read = ConnectTimeoutMs();
        qunsetenv("KORVINET_CONNECT_TIMEOUT");
        QCOMPARE(read, ms);
    }

#ifndef KORVINET_ON_SERVER
    // A central server that never answers (a host gone, a firewall dropping the packets)
    // must not freeze the program for minutes: the connection gives up after 15 s with a
    // message naming the database. Stand-in: a listener whose queue is full, so that new
    // connections are never answered.
    void serverThatNeverAnswersGivesUp()
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QVERIFY(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
        QVERIFY(::listen(listener, 0) == 0);
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
        std::vector<int> queued;
        for (int i = 0; i < 3; ++i) {
            queued.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
            ::connect(queued.back(), reinterpret_cast<sockaddr *>(&address), sizeof address);
        }
        QTest::qWait(200);

        const QString where = QString("127.0.0.1/%1:C:\\zephiron\\DADOS\\zephiron.bd").arg(ntohs(address.sin_port));
        Database db("silent");
        db.configure(MainConnectionParams(where));
        QElapsedTimer waited;
        waited.start();
        QString message;
        try {
            db.open();
        } catch (const DatabaseError &error) {
            message = error.message();
        }
        const qint64 elapsed = waited.elapsed();
        for (int fd : queued)
            ::close(fd);
        ::close(listener);
        QCOMPARE(message, "Não foi possível conectar ao banco de dados " + where
                              + ".\rO servidor não respondeu em 15 segundos.");
        QVERIFY2(elapsed >= 14000 && elapsed < 20000, qPrintable(QString::number(elapsed)));
    }
#endif
};

QTEST_GUILESS_MAIN(TestDatabase_)
#include "test_database.moc"
