// The central server stops answering (its process paused) in the middle of a build and while
// signing in: the window keeps answering and says that it waits, Esc gives the command up
// within a few seconds, and once the server answers again the same command works. The end of
// the session ends the real program within two seconds, also while a build waits.
#include "app/form1.h"
#include "app/widgets.h"
#include "platform/messages.h"
#include "tests/support/scriptedrun.h"
#include "tests/support/testdb.h"
#include "tests/support/window.h"
#include "tests/support/users.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace {

const QString WaitText = "Aguardando o servidor de banco de dados... (Esc interrompe)";

// The test server's process, paused on demand and resumed when the guard ends (declared after
// the window, so that the window never waits for a paused server as it closes).
class ServerPause {
public:
    ServerPause()
    {
        QFile file(qEnvironmentVariable("KORVINET_TEST_SERVER_STATE") + "/server.pid");
        if (file.open(QIODevice::ReadOnly))
            pid_ = file.readAll().trimmed().toInt();
    }
    ~ServerPause() { resume(); }
    bool known() const { return pid_ > 0; }
    void pause() { ::kill(pid_, SIGSTOP); }
    void resume()
    {
        if (known())
            ::kill(pid_, SIGCONT);
    }

private:
    pid_t pid_ = 0;
};

// The GERENTE of workstation 01 on the real window, with the central server in ZEPHIRON.INI;
// not signed in yet.
struct CentralWindow : CentralWindowFixture {
    explicit CentralWindow(TestDatabase &central) : CentralWindowFixture(central)
    {
        AddUser(central.db(), "GERENTE", "1234", false);
        AddWorkstation(central.db(), "01", "GERENTE", "12345678000195");
    }
    void signIn() { CentralWindowFixture::signIn("gerente", "1234"); }
    void buildOrderList()
    {
        form->control<QPushButton>("BitBtn6")->click();
        form->control<MaskEdit>("MaskEdit1")->setText("01/11/26");
        form->control<MaskEdit>("MaskEdit2")->setText("30/11/26");
        form->control<QPushButton>("BitBtn4")->click();
    }
};

// Looks at the window while a command waits: counts its own ticks (the window answers) and,
// once the given label shows the waiting text, presses Esc there.
struct EscWhenWaiting {
    EscWhenWaiting(Form1 &form, const QString &label)
    {
        QObject::connect(&timer, &QTimer::timeout, &form, [this, &form, label] {
            ++ticks;
            const auto *shown = form.control<QLabel>(label);
            if (!shown->isVisible() || shown->text() != WaitText)
                return;
            timer.stop();
            escape.start();
            QTest::keyClick(&form, Qt::Key_Escape);
        });
    }
    void start() { timer.start(20); }

    QTimer timer;
    int ticks = 0;
    QElapsedTimer escape; // valid once Esc was pressed
};

} // namespace

class TestServerPause : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> central;

private Q_SLOTS:
    void init()
    {
        if (TestServerHost().isEmpty())
            QSKIP("no test server (make test starts one and sets KORVINET_TEST_SERVER)");
        if (!ServerPause().known())
            QSKIP("the test server's process is not known (make test sets KORVINET_TEST_SERVER_STATE)");
        central = std::make_unique<TestDatabase>(TestServerHost());
    }
    void cleanup() { central.reset(); }

    void escDuringABuildWhileTheServerIsPaused()
    {
        AddOrders(central->db(), 3000);
        central->db().close();
        CentralWindow window(*central);
        Form1 &form = *window.form;
        ServerPause server;
        window.signIn();
        QVERIFY(form.signedIn());

        // Paused between two statements, once the build has written its first order.
        EscWhenWaiting esc(form, "lblStatus");
        bool paused = false;
        QObject::connect(form.control<PieGauge>("Termometro"), &PieGauge::valueChanged, &form, [&](int value) {
            if (paused || value < 2)
                return;
            paused = true;
            server.pause();
            esc.start();
        });
        window.buildOrderList();
        QVERIFY(paused);
        QVERIFY2(esc.escape.isValid(), "the waiting text was never shown");
        QVERIFY2(esc.escape.elapsed() < 5000, qPrintable(QString::number(esc.escape.elapsed())));
        QVERIFY2(esc.ticks >= 20, qPrintable(QString::number(esc.ticks))); // a second of waiting, timers ran
        QCOMPARE(window.messages.messages, QStringList{"Montagem interrompida pelo usuário."});
        QCOMPARE(window.reports, QStringList());
        QVERIFY(form.control<QWidget>("PainelTermometro")->isHidden());
        QVERIFY(form.isVisible());

        server.resume();
        paused = true; // no second pause
        window.messages.messages.clear();
        window.buildOrderList();
        QVERIFY2(window.messages.messages.isEmpty(), qPrintable(window.messages.messages.join("|")));
        QCOMPARE(window.reports.size(), 1);
        QCOMPARE(central->db().query("select count(*) N from RP_LISTPED")[0].integer("N"), 3000);
    }

    void escWhileSigningInToAPausedServer()
    {
        CentralWindow window(*central);
        Form1 &form = *window.form;
        ServerPause server;
        EscWhenWaiting esc(form, "lblAguardeServidor");
        server.pause();
        esc.start();
        window.signIn();
        QVERIFY2(esc.escape.isValid(), "the waiting text was never shown");
        QVERIFY2(esc.escape.elapsed() < 2000, qPrintable(QString::number(esc.escape.elapsed())));
        QCOMPARE(window.messages.messages,
                 QStringList{"Entrada no sistema interrompida: o servidor de banco de dados não respondeu."});
        QVERIFY(!form.signedIn());
        QVERIFY(form.isVisible());
        QVERIFY(form.control<QWidget>("PainelLogin")->isVisible());
        QVERIFY(form.control<QLabel>("lblAguardeServidor")->isHidden());

        server.resume();
        window.messages.messages.clear();
        window.signIn();
        QCOMPARE(window.messages.messages, QStringList());
        QVERIFY(form.signedIn());
    }

    void sessionEndWhileABuildWaitsForThePausedServer()
    {
        AddPharmacy(central->db());
        AddOrders(central->db(), 6000);
        ScriptedProgram program(*central, "N", TestServerHost());
        ServerPause server;
        const auto running = program.start(SignInAsGerente
                                           + "click BitBtn6\ntype MaskEdit1 01/11/26\ntype MaskEdit2 30/11/26\n"
                                             "dump MaskEdit2\nclick BitBtn4\n");
        // The line before the build's click says the build is about to start.
        const QString output = WaitForOutput(*running, "DUMP MaskEdit2");
        QVERIFY2(output.contains("DUMP MaskEdit2"), qPrintable(output + running->readAllStandardError()));
        QTest::qWait(300);
        server.pause();
        QTest::qWait(1000);
        QCOMPARE(running->state(), QProcess::Running);
        const Ending ended = EndWithSignal(*running, SIGTERM);
        server.resume();
        qInfo("ended %lld ms after SIGTERM", ended.ms);
        QVERIFY2(ended.ms >= 0, "still running 10 s after the signal");
        QVERIFY2(ended.ms < 2000, qPrintable(QString::number(ended.ms)));
        QVERIFY(ended.normalExit);
        QVERIFY2(!ended.errors.contains(EndedAsALastResort), qPrintable(ended.errors));
        QVERIFY2(QString::fromUtf8(running->readAllStandardOutput()).contains("MESSAGE: Montagem interrompida pelo usuário."),
                 qPrintable(ended.errors));
    }
};

QTEST_MAIN(TestServerPause)
#include "test_server_pause.moc"
