// Against the Firebird server the test command starts: sign-in re-pointing the main
// connection at the central server, and two workstations adding staging rows at once.
#include "app/form1.h"
#include "app/session.h"
#include "data/connections.h"
#include "data/datamodule.h"
#include "data/format.h"
#include "platform/messages.h"
#include "reports/orderlists.h"
#include "tests/support/testdb.h"
#include "tests/support/window.h"
#include "tests/support/users.h"

#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>

namespace {

// The GERENTE of workstation 01 signed in on the real window, started as from drive C (its
// own database on the server) with the central server in ZEPHIRON.INI.
struct CentralWindow : CentralWindowFixture {
    explicit CentralWindow(TestDatabase &central) : CentralWindowFixture(central)
    {
        AddUser(central.db(), "GERENTE", "1234", false);
        AddWorkstation(central.db(), "01", "GERENTE", "12345678000195");
        signIn("gerente", "1234");
    }
};

} // namespace

class TestServerSession : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> central;

    void exec(const QString &sql) { central->db().execute(sql); }
    int count(const QString &sql) { return central->db().query(sql)[0].integer("N"); }

private Q_SLOTS:
    void init()
    {
        if (TestServerHost().isEmpty())
            QSKIP("no test server (make test starts one and sets KORVINET_TEST_SERVER)");
        central = std::make_unique<TestDatabase>(TestServerHost());
    }
    void cleanup() { central.reset(); }

    void signInMovesToTheCentralServer()
    {
        exec("INSERT INTO DADOSGER (FARMACIA, CGC) VALUES ('Central', '12345678000195')");
        {
            CentralWindow window(*central);
            QCOMPARE(window.messages.messages.join("|"), QString());
            QCOMPARE(DM().sqlcon1.databaseString(), TestServerHost() + ":C:\\zephiron\\DADOS\\zephiron.bd");
            QCOMPARE(DM().sqlcon1.target().host, TestServerHost());
            QCOMPARE(DM().DadosGer.text("FARMACIA"), QString("Central"));
        }
        QCOMPARE(count("select count(*) N from PARAMESP where USUARIO = 'GERENTE' and CODESPECIFICO = 1"), 1);
    }

    // The central server stops after sign-in: a command says so in Portuguese, naming the
    // server and the database; once the server is back, the same window works again.
    void serverStoppedAndStartedAgain()
    {
        const QString state = qEnvironmentVariable("KORVINET_TEST_SERVER_STATE");
        if (state.isEmpty())
            QSKIP("the test server's state folder is not known (make test sets KORVINET_TEST_SERVER_STATE)");
        // Started again on its own port: the host is "127.0.0.1/PORT".
        const QString port = TestServerHost().section(u'/', 1, 1);
        const auto server = [&](const QString &action) {
            return QProcess::execute(TEST_SERVER_SCRIPT, {action, state, port}) == 0;
        };
        CentralWindow window(*central);
        Form1 &form = *window.form;
        QStringList &messages = window.messages.messages;
        QVERIFY(form.signedIn());
        central->db().close();

        QVERIFY(server("stop"));
        form.control<QPushButton>("BitBtn6")->click();
        QVERIFY(server("start"));
        QCOMPARE(messages.size(), 1);
        const QString expected = "Não foi possível conectar ao banco de dados " + TestServerHost()
                                 + ":C:\\zephiron\\DADOS\\zephiron.bd.\r";
        QVERIFY2(messages[0].startsWith(expected), qPrintable(messages[0]));
        QVERIFY(messages[0].size() > expected.size()); // the server's own text

        form.control<QPushButton>("BitBtn6")->click();
        QCOMPARE(messages.size(), 1);
        QVERIFY(form.control<QWidget>("PainelPeriodo")->isVisible());
        QCOMPARE(form.control<QComboBox>("ComboBox1")->count(), 1); // the empty first item; no attendants here
    }

    // Through the server, a build that stops on a refused row keeps what it wrote before.
    void refusedRowKeepsTheRowsBeforeIt()
    {
        exec("INSERT INTO PARAMESP (CODESPECIFICO, USUARIO, DATAINICIAL, DATAFINAL) VALUES (1, 'GERENTE', '11/01/26', "
             "'11/30/26')");
        for (int n = 1; n <= 5; ++n)
            exec(QString("INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, NOME, RECEBIDOPOR, DATAPEDIDO, TIPOPEDIDO, "
                         "QDEFORMULAS, PRECOTOTAL, DESCONTO, PRECOFINAL) VALUES ('01', %1, 'Cliente %1', 'ANA', "
                         "'11/0%1/26', 'Pedido', 1, 10, 0, 10)").arg(n));
        exec("CREATE EXCEPTION RECUSADO 'Recusado'");
        exec("CREATE TRIGGER RECUSA FOR RP_LISTPED BEFORE INSERT AS BEGIN IF (NEW.NPEDIDO = 4) THEN "
             "EXCEPTION RECUSADO; END");
        DataModule dm;
        ConnectTo(dm, *central);
        ProgressRecorder progress;
        ReportWorkflow workflow;
        workflow.setReportTitle("Data Pedido");
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 BuildOrderListByAttendant(dm, progress, workflow, {"GERENTE", "N", QString()}));
        dm.sqlcon1.close();
        QCOMPARE(count("select count(*) N from RP_LISTPED where NPEDIDO in (1, 2, 3)"), 3);
        QCOMPARE(count("select count(*) N from RP_LISTPED"), 3);
    }

    // Two workstations build their order lists at the same moment: no key is taken twice,
    // and neither build removes the other's rows.
    void twoWorkstationsBuildingAtOnce()
    {
        constexpr int Orders = 4000;
        AddOrders(central->db(), Orders);
        exec("INSERT INTO PARAMESP (CODESPECIFICO, USUARIO, DATAINICIAL, DATAFINAL) VALUES (1, 'ANA', '11/01/26', "
             "'11/30/26')");
        exec("INSERT INTO PARAMESP (CODESPECIFICO, USUARIO, DATAINICIAL, DATAFINAL) VALUES (2, 'BRUNO', '11/01/26', "
             "'11/30/26')");
        central->db().close();
        QProcess ana, bruno;
        ana.start(STAGE_ORDERLIST, {central->databaseString(), "ANA"});
        bruno.start(STAGE_ORDERLIST, {central->databaseString(), "BRUNO"});
        QVERIFY(ana.waitForFinished(120000) && bruno.waitForFinished(120000));
        QVERIFY2(ana.exitCode() == 0, ana.readAllStandardError().constData());
        QVERIFY2(bruno.exitCode() == 0, bruno.readAllStandardError().constData());
        QCOMPARE(count("select count(*) N from RP_LISTPED where USUARIO = 'ANA'"), Orders);
        QCOMPARE(count("select count(*) N from RP_LISTPED where USUARIO = 'BRUNO'"), Orders);
        QCOMPARE(count("select count(distinct CODLISTPED) N from RP_LISTPED"), 2 * Orders);
    }

    void twoWorkstationsNeverShareAKey()
    {
        DataModule first, second;
        for (DataModule *dm : {&first, &second}) {
            ConnectTo(*dm, *central);
            dm->ListPed.open();
        }
        // Each counts its keys locally; the second one's count soon meets the first one's rows.
        for (int round = 0; round < 3; ++round)
            for (DataModule *dm : {&first, &second}) {
                dm->ListPed.append();
                dm->ListPed.setValue("USUARIO", dm == &first ? "ANA" : "BRUNO");
                dm->ListPed.post();
            }
        // The rows held back go to the server: the second's keys meet the first's there.
        for (DataModule *dm : {&first, &second})
            dm->sqlcon1.commit();
        QCOMPARE(count("select count(*) N from RP_LISTPED"), 6);
        QCOMPARE(count("select count(distinct CODLISTPED) N from RP_LISTPED"), 6);
        QCOMPARE(count("select count(*) N from RP_LISTPED where USUARIO = 'ANA'"), 3);
    }
};

QTEST_MAIN(TestServerSession)
#include "test_server_session.moc"
