// The demo database: coherent enough that the reports and sign-in work on it.
#include "app/credential.h"
#include "data/connections.h"
#include "data/datamodule.h"
#include "platform/messages.h"
#include "reports/abccurve.h"
#include "tests/support/testdb.h"
#include "tools/demo_data.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The demo database is generated once in initTestCase and shared by the tests, which run in
// declaration order. Changes one test writes into it, such as the PARAMESP row and the curve
// groups, are still there for the tests after it.
class TestDemo : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> demo;

    // Reads column N of the first row, so every query passed in must name its count N.
    int count(const QString &sql) { return demo->db().query(sql)[0].integer("N"); }

private Q_SLOTS:
    void initTestCase()
    {
        demo = std::make_unique<TestDatabase>(QString(), false);
        // 400 is the order count that ordersAreCoherent and sameSeedSamePharmacy rely on.
        GenerateDemoDatabase(demo->db(), 400);
    }

    void demoUserCanSignIn()
    {
        const Rows users = demo->db().query("select SENHA, ACESSO from USUARIOS where USUARIO = '"
                                            + EncodeCredential(DemoManager.name) + "'");
        QCOMPARE(users.size(), size_t(1));
        QCOMPARE(users[0].text("SENHA"), EncodeCredential(DemoManager.password));
        const QString access = users[0].text("ACESSO");
        // The character at a 1-based position of ACESSO, minus an offset and taken modulo 256,
        // must equal the first character of the manager's name. For a name starting with A (65),
        // position 6 must hold code 72 and position 24 code 90.
        const auto passes = [&](int position, int offset) {
            return (access.at(position - 1).unicode() - offset + 256) % 256 == DemoManager.name.at(0).unicode();
        };
        QVERIFY(passes(6, 7));
        QVERIFY(passes(24, 25));
        QCOMPARE(count("select count(*) N from ESTACOES where upper(USUARIO) = '" + DemoManager.name
                       + "' and CNPJ = '" + DemoStoreCnpj + "'"), 1);
        QCOMPARE(count("select count(*) N from DADOSGER where CGC = '" + DemoStoreCnpj + "'"), 1);
    }

    void ordersAreCoherent()
    {
        // Besides the 400 orders requested, the generator adds its route-day and lapsed orders.
        QCOMPARE(count("select count(*) N from PEDIDOS"), 400 + DemoRouteDayOrders + DemoLapsedOrders);
        // Every order of compounded formulas has them, with components.
        QCOMPARE(count("select count(*) N from PEDIDOS p where upper(p.IMPORTADO) = 'M' and p.QDEFORMULAS <> "
                       "(select count(*) from PEDIFORM f where f.ESTACAO = p.ESTACAO and f.NPEDIDO = p.NPEDIDO)"),
                 0);
        QCOMPARE(count("select count(*) N from PEDIFORM f where not exists (select 1 from COMPEDID c where "
                       "c.ESTACAO = f.ESTACAO and c.NPEDIDO = f.NPEDIDO and c.NFORMULA = f.NFORMULA)"),
                 0);
        // Paid orders carry their payment date and payments that add up to the final price.
        QCOMPARE(count("select count(*) N from PEDIDOS p where p.DATAPAGAMENTO is not null and p.PRECOFINAL <> "
                       "(select sum(g.VALOR) from PAGPEDID g where g.ESTACAO = p.ESTACAO and g.NPEDIDO = p.NPEDIDO)"),
                 0);
        // Each kind of order must appear at least once, so the reports have every case to show.
        for (const QString kind : {"Pedido", "Orçam", "Repos", "Próprio"})
            QVERIFY2(count("select count(*) N from PEDIDOS where TIPOPEDIDO = '" + kind + "'") > 0, qPrintable(kind));
        QVERIFY(count("select count(*) N from PEDIDOS where DATAPAGAMENTO is null") > 0);
        QVERIFY(count("select count(*) N from PEDIFORM where DATAPROXPED is not null") > 0);
        QVERIFY(count("select count(*) N from PEDIFORM where TAMROTULO = 'ALO'") > 0);
        QVERIFY(count("select count(*) N from ENTREGAR where SEDEX_DOMICILIO = 'D'") > 0);
        // containing '''' matches names that hold an apostrophe, which tests quoting in the
        // generated SQL.
        QVERIFY(count("select count(*) N from PEDIDOS where NOME containing ''''") > 0);
        QCOMPARE(count("select count(*) N from CURVABC where GRUPOA = 70 and GRUPOB = 90 and GRUPOC = 100"), 1);
        QCOMPARE(count("select count(*) N from PERIODO"), 1);
    }

    // The purchase suggestion has something to say: what each formula took from stock, and
    // lots that leave some materials short of a month's consumption and others not.
    void rawMaterialsAreConsumedAndStocked()
    {
        QCOMPARE(count("select count(*) N from COMPEDID where QDEESTOQUE is null or QDEESTOQUE <= 0"), 0);
        // %1 takes the comparison operator. A material counts when the stock in its lots still
        // valid on that date, or zero when it has none, stands in that relation to its total
        // consumption times 29/729.
        const QString shortOfAMonth =
            "select count(*) N from COMPONEN m where m.GRUPO = 'MP' and (select coalesce(sum(l.SALDOCORRENTE), 0) "
            "from ESTLOTE l where l.CODIGO = m.CODIGO and l.VALIDADE >= '12/12/26') %1 (select sum(c.QDEESTOQUE) "
            "from COMPEDID c where c.COMPONENTE = m.COMPONENTE) / 729 * 29";
        const int materials = count("select count(*) N from COMPONEN where GRUPO = 'MP'");
        const int toBuy = count(shortOfAMonth.arg("<"));
        // Bounds are excluded and use integer division: with 50 materials, toBuy must be from 11
        // to 39.
        QVERIFY2(toBuy > materials / 5 && toBuy < materials * 4 / 5, qPrintable(QString::number(toBuy)));
        // Some lots expire before that date, so the validity filter has something to leave out.
        QVERIFY(count("select count(*) N from ESTLOTE where VALIDADE < '12/12/26'") > 0);
    }

    // Over the demo's months the ABC curve has materials in each of its three groups.
    void abcCurveHasAllThreeGroups()
    {
        demo->db().execute("INSERT INTO PARAMESP (CODESPECIFICO, USUARIO, DATAINICIAL, DATAFINAL) VALUES (1, 'DEMO', "
                           "'12/01/25', '12/11/26')");
        DataModule dm;
        // A DataModule of its own, pointed at the demo database, so the curve is built on the demo
        // data.
        dm.sqlcon1.configure(MainConnectionParams(demo->databaseString()));
        ProgressRecorder progress;
        MessageRecorder messages;
        // The first field matches the user of the PARAMESP row inserted above.
        QCOMPARE(BuildAbcCurve(dm, progress, {"DEMO", "50", {}}), AbcCurveOutcome::Built);
        QStringList groups;
        // One row per distinct GRUPOF, so getting exactly A, B and C, in that order, also means no
        // material has a null or other group.
        for (const Row &row : dm.sqlcon2.query("select GRUPOF from COMPONEN group by GRUPOF"))
            groups << row.text("GRUPOF");
        QCOMPARE(groups, QStringList({"A", "B", "C"}));
    }

    // --if-missing makes the demo again only when this tool made it with another generator
    // or size; a database it did not make is kept.
    void demoIsMadeAgainOnlyWhenItsOwnIsOld()
    {
        QTemporaryDir drive;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KORVINET_DRIVE_C", drive.path());
        // Runs the tool on the same temporary drive each time, with 20 orders and --if-missing,
        // and returns what it printed minus the lines starting "Criado ".
        const auto run = [&] {
            QProcess tool;
            tool.setProcessEnvironment(env);
            tool.start(DEMO_TOOL, {"--orders", "20", "--if-missing"});
            tool.waitForFinished(120000);
            // The settlement-history files it writes on first use are told first.
            QStringList said = QString::fromLocal8Bit(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
            said.removeIf([](const QString &line) { return line.startsWith("Criado "); });
            return said.join('\n');
        };
        const QString database = drive.path() + "/zephiron/dados/zephiron.bd";
        // The first run creates the database. The second finds its own marker and prints nothing.
        // A rewritten marker makes it build again. With no marker at all, the database is treated
        // as not the tool's own and kept.
        QVERIFY(run().startsWith("Banco de demonstração criado"));
        QCOMPARE(run(), QString());
        QFile marker(database + ".demo");
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.write("korvinet-demo 1 20\n");
        marker.close();
        QVERIFY(run().startsWith("Banco de demonstração criado"));
        QVERIFY(QFile::remove(database + ".demo"));
        QVERIFY(run().startsWith("Mantido o banco existente"));
        QVERIFY(QFile::exists(database));
    }

    void sameSeedSamePharmacy()
    {
        // A second database generated with the same order count must give the same total price and
        // the same greatest name, so the test expects generation to be repeatable.
        TestDatabase other(QString(), false);
        GenerateDemoDatabase(other.db(), 400);
        const QString sql = "select sum(PRECOFINAL) S, max(NOME) M from PEDIDOS";
        QCOMPARE(other.db().query(sql)[0].values(), demo->db().query(sql)[0].values());
    }
};

QTEST_GUILESS_MAIN(TestDemo)
#include "test_demo.moc"
