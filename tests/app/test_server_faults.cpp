// The central server stops while the real window builds a report, and cannot be reached at
// sign-in: the user reads what failed, the window stays usable, nothing half-built is shown
// as a report, and once the server is back the same command gives the report a build without
// faults gives, without restarting the program.
#include "app/form1.h"
#include "app/widgets.h"
#include "output/rm.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "tests/support/scriptedrun.h"
#include "tests/support/testdb.h"
#include "tests/support/window.h"
#include "tools/demo_data.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

bool Server(const QString &action)
{
    const QString state = qEnvironmentVariable("KORVINET_TEST_SERVER_STATE");
    const QString port = TestServerHost().section(u'/', 1, 1);
    return QProcess::execute(TEST_SERVER_SCRIPT, {action, state, port}) == 0;
}

// Stops the server just before the program sends the n-th statement that begins with
// `statement`: in the middle of a build, at the same point on every run. With `startAgain`
// the server is back at once, as after a short network failure.
class StopServerAt {
public:
    StopServerAt(const QString &statement, int n, bool startAgain)
    {
        WatchStatements([=, this](const QString &sql) {
            if (!stopped && sql.startsWith(statement, Qt::CaseInsensitive) && ++seen_ == n)
                stopped = Server("stop") && (!startAgain || Server("start"));
        });
    }
    ~StopServerAt() { WatchStatements(nullptr); }
    bool stopped = false;

private:
    int seen_ = 0;
};

} // namespace

class TestServerFaults : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> central;
    std::unique_ptr<CentralWindowFixture> window;
    QString pdf; // where the next report is written
    int reports = 0;

    QStringList &messages() { return window->messages.messages; }
    Form1 &form() { return *window->form; }
    template <typename T> T *control(const char *name) { return form().control<T>(name); }
    void click(const char *name) { control<QPushButton>(name)->click(); }
    void type(const char *name, const QString &text) { control<QLineEdit>(name)->setText(text); }
    int count(const QString &sql) { return central->db().query(sql)[0].integer("N"); }

    void signIn() { window->signIn(DemoManager.name.toLower(), DemoManager.password); }

    // Opens the report's period panel, types the period and builds: each report's own way.
    void build(const QString &report)
    {
        pdf = central->folder() + QString("/relatorio%1.pdf").arg(++reports);
        if (report == "pedidos") {
            click("BitBtn6");
            type("MaskEdit1", "01/11/26");
            type("MaskEdit2", "30/11/26");
            click("BitBtn4");
        } else if (report == "convênio") {
            click("BitBtn7");
            type("MaskEdit1", "01/12/25");
            type("MaskEdit2", "11/12/26");
            click("BitBtn4");
        } else if (report == "curva ABC") {
            click("BitBtn12");
            type("MaskEdit3", "01/12/25");
            type("MaskEdit4", "11/12/26");
            click("BitBtn13");
        } else if (report == "comissões") {
            click("BitBtn27");
            type("MaskEdit3", "01/12/25");
            type("MaskEdit4", "11/12/26");
            click("BitBtn13");
            // The text view is the report; "&Imprimir" prints it through the engine.
            if (control<QPushButton>("Bot_Imprimir")->isVisible())
                click("Bot_Imprimir");
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (TestServerHost().isEmpty())
            QSKIP("no test server (make test starts one and sets KORVINET_TEST_SERVER)");
        if (qEnvironmentVariableIsEmpty("KORVINET_TEST_SERVER_STATE"))
            QSKIP("the test server's state folder is not known (make test sets KORVINET_TEST_SERVER_STATE)");
        central = std::make_unique<TestDatabase>(TestServerHost(), false);
        GenerateDemoDatabase(central->db(), 2500);
        central->db().close();
        SetFixedClock(QDateTime(QDate(2026, 12, 12), QTime(8, 0)));
        window = std::make_unique<CentralWindowFixture>(*central);
        RM().chooseOutput = [this](const QString &) { return OutputChoice{OutputChoice::PdfFile, pdf}; };
    }
    void cleanupTestCase()
    {
        if (!central)
            return;
        Server("start"); // never leave the other server tests without it
        window.reset();
    }

    // The server is not there when the user signs in; he is told, and signs in once it is back.
    void signInWhileTheServerIsDown()
    {
        QVERIFY(Server("stop"));
        signIn();
        QVERIFY(Server("start"));
        QCOMPARE(messages().size(), 1);
        const QString expected = "Não foi possível conectar ao banco de dados " + central->databaseString();
        QVERIFY2(messages()[0].startsWith(expected, Qt::CaseInsensitive), qPrintable(messages()[0]));
        QVERIFY(!form().signedIn());
        QVERIFY(control<QLineEdit>("EditSenhaU")->isVisible());

        messages().clear();
        signIn();
        QCOMPARE(messages(), QStringList());
        QVERIFY(form().signedIn());
    }

    void stoppedInTheMiddleOfABuild_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("statement"); // the server stops before the 20th of these
        QTest::addColumn<bool>("startAgain");
        const QList<QPair<QString, QString>> reports{{"pedidos", "INSERT INTO RP_LISTPED"},
                                                     {"convênio", "INSERT INTO RP_FECONV"},
                                                     {"curva ABC", "UPDATE COMPONEN SET LUCROST"},
                                                     {"comissões", "Insert into RELCOMISSAO"}};
        for (const auto &[report, statement] : reports) {
            QTest::addRow("%s, servidor parado", qPrintable(report)) << report << statement << false;
            QTest::addRow("%s, servidor de volta logo", qPrintable(report)) << report << statement << true;
        }
    }

    void stoppedInTheMiddleOfABuild()
    {
        QFETCH(QString, report);
        QFETCH(QString, statement);
        QFETCH(bool, startAgain);
        QVERIFY(form().signedIn());
        messages().clear();
        build(report);
        QCOMPARE(messages(), QStringList());
        const QStringList expected = PdfLines(pdf);
        QVERIFY(!expected.isEmpty());

        {
            StopServerAt stop(statement, 20, startAgain);
            build(report);
            QVERIFY2(stop.stopped, "the build ended before the server was stopped");
        }
        if (!startAgain)
            QVERIFY(Server("start"));
        QVERIFY2(messages().size() == 1, qPrintable(messages().join("\n---\n")));
        QVERIFY2(messages()[0].startsWith("Não foi possível conectar ao banco de dados " + central->databaseString(),
                                          Qt::CaseInsensitive),
                 qPrintable(messages()[0]));
        QVERIFY2(!QFile::exists(pdf), "a half-built report was shown");
        QVERIFY(!control<QWidget>("PainelTermometro")->isVisible());
        QVERIFY(!control<QWidget>("Bot_Imprimir")->isVisible());
        QVERIFY(!control<QWidget>("Memo5")->isVisible());
        QVERIFY(control<QPushButton>("BitBtn6")->isEnabled());

        messages().clear();
        build(report);
        QCOMPARE(messages(), QStringList());
        QCOMPARE(PdfLines(pdf), expected);
    }
};

QTEST_MAIN(TestServerFaults)
#include "test_server_faults.moc"
