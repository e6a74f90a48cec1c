// The end of the session (SIGTERM from a logout or `kill`, SIGINT, SIGHUP) ends the real
// program within two seconds whatever it is doing: showing a report's preview on a desktop,
// a message of its start-up, or signing in to a server that takes the connection and never
// answers. It ends by itself,
// not by the last resort that ends a program still running 1.5 s after the signal.
#include "tests/support/scriptedrun.h"
#include "tests/support/testdb.h"
#include "tests/support/users.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

#include <csignal>

namespace {

// An X server of the test's own: the program's window then lives on a display as on a
// desktop, with the threads the toolkit starts there (the offscreen platform starts fewer).
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty())
            return;
        // -displayfd 1: the server picks a free display and writes its number when it is ready.
        server_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
        if (server_.waitForReadyRead(10000))
            display_ = ':' + QString::fromLatin1(server_.readLine().trimmed());
    }
    ~VirtualDisplay()
    {
        server_.terminate();
        server_.waitForFinished(5000);
    }
    QString name() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

} // namespace

class TestSessionEnd : public QObject {
    Q_OBJECT

    void signals_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void checkEnded(const Ending &ended)
    {
        qInfo("ended %lld ms after the signal", ended.ms);
        QVERIFY2(ended.ms >= 0, "still running 10 s after the signal");
        QVERIFY2(ended.ms < 2000, qPrintable(QString::number(ended.ms)));
        QVERIFY2(ended.normalExit, "killed by the signal itself");
        QVERIFY2(!ended.errors.contains(EndedAsALastResort), qPrintable(ended.errors));
    }

private Q_SLOTS:
    void whileThePreviewIsOpen_data() { signals_data(); }
    void whileThePreviewIsOpen()
    {
        QFETCH(int, signal);
        VirtualDisplay display;
        if (display.name().isEmpty())
            QSKIP("Xvfb is not installed or did not start");
        TestDatabase fixture;
        AddPharmacy(fixture.db());
        AddOrders(fixture.db(), 40);
        ScriptedProgram program(fixture);
        QProcessEnvironment env;
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", display.name());
        const auto running = program.start("output window\n" + SignInAsGerente
                                           + "click BitBtn6\ntype MaskEdit1 01/11/26\ntype MaskEdit2 30/11/26\n"
                                             "click BitBtn4\n",
                                           env);
        const QString output = WaitForOutput(*running, "PREVIEW: ListPed");
        QVERIFY2(output.contains("PREVIEW: ListPed"), qPrintable(output + running->readAllStandardError()));
        QTest::qWait(1000); // the preview's window is up and painted
        QCOMPARE(running->state(), QProcess::Running);
        checkEnded(EndWithSignal(*running, signal));
    }

    // The message that ZEPHIRON.INI is missing waits for a person before any window is up.
    void whileTheStartUpMessageWaits()
    {
        TestDatabase fixture;
        ScriptedProgram program(fixture);
        QVERIFY(QFile::remove(program.folder() + "/ZEPHIRON.INI"));
        const auto running = program.start(QString());
        QVERIFY(running->waitForStarted());
        QTest::qWait(1500);
        QCOMPARE(running->state(), QProcess::Running);
        const Ending ended = EndWithSignal(*running, SIGTERM);
        checkEnded(ended);
        QCOMPARE(running->exitCode(), 1); // the program did not start
    }

    void whileSigningInToAServerThatNeverAnswers_data() { signals_data(); }
    void whileSigningInToAServerThatNeverAnswers()
    {
        QFETCH(int, signal);
        // Takes connections (the system completes them) and never says a word.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        int connections = 0;
        connect(&silent, &QTcpServer::newConnection, &silent, [&] {
            while (silent.hasPendingConnections()) {
                silent.nextPendingConnection();
                ++connections;
            }
        });
        TestDatabase fixture;
        AddPharmacy(fixture.db());
        ScriptedProgram program(fixture, "N", QString("127.0.0.1/%1").arg(silent.serverPort()));
        const auto running = program.start(SignInAsGerente);
        // The port is tried first, then the database client connects and waits for an answer.
        QVERIFY(QTest::qWaitFor([&] { return connections >= 2; }, 20000));
        QTest::qWait(500);
        QCOMPARE(running->state(), QProcess::Running);
        checkEnded(EndWithSignal(*running, signal));
    }
};

QTEST_GUILESS_MAIN(TestSessionEnd)
#include "test_sessionend.moc"
