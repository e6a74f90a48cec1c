// A build that the user (or the end of the session) stops: it stops at the next row, shows
// why, keeps the rows already written, shows no report, and the program ends if asked to.
#include "app/form1.h"
#include "app/widgets.h"
#include "data/datamodule.h"
#include "output/rm.h"
#include "platform/messages.h"
#include "tests/support/scriptedrun.h"
#include "tests/support/testdb.h"
#include "tests/support/users.h"
#include "tests/support/window.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace {

constexpr int Orders = 6000;

} // namespace

class TestBuildStop : public QObject {
    Q_OBJECT

    int staged(TestDatabase &db) { return db.db().query("select count(*) N from RP_LISTPED")[0].integer("N"); }

private Q_SLOTS:
    void stopRequestDuringABuild_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("programEnds");
        QTest::newRow("window closed") << "close" << true;
        QTest::newRow("Sair") << "Sair" << true;
        QTest::newRow("Esc") << "Esc" << false;
    }
    void stopRequestDuringABuild()
    {
        QFETCH(QString, request);
        QFETCH(bool, programEnds);
        WindowFixture window;
        QVERIFY(window.ready());
        Database &db = window.database->db();
        AddUser(db, "GERENTE", "1234");
        AddWorkstation(db, "01", "GERENTE", "12345678000195");
        AddOrders(db, Orders);
        Form1 &form = *window.form;
        form.control<QLineEdit>("EditNome")->setText("GERENTE");
        form.control<QLineEdit>("EditSenhaU")->setText("1234");
        form.control<QPushButton>("BotOkSenha")->click();
        QVERIFY(form.signedIn());
        QStringList shown;
        RM().chooseOutput = [&](const QString &name) {
            shown << name;
            return OutputChoice{OutputChoice::Cancel, QString()};
        };

        form.control<QPushButton>("BitBtn6")->click();
        form.control<MaskEdit>("MaskEdit1")->setText("01/11/26");
        form.control<MaskEdit>("MaskEdit2")->setText("30/11/26");
        // Asked for once the build has written rows: the gauge at the second order means the
        // first one is posted.
        QTimer asker;
        QObject::connect(&asker, &QTimer::timeout, &form, [&] {
            if (form.control<PieGauge>("Termometro")->progress() < 2)
                return;
            asker.stop();
            if (request == "close")
                form.close();
            else if (request == "Sair")
                form.control<QPushButton>("BotSairPainelRel")->click();
            else
                form.Escape();
        });
        asker.start(1);
        form.control<QPushButton>("BitBtn4")->click();

        QCOMPARE(window.messages->messages, QStringList{"Montagem interrompida pelo usuário."});
        QCOMPARE(shown, QStringList());
        const int rows = staged(*window.database);
        QVERIFY2(rows > 0 && rows < Orders, qPrintable(QString::number(rows)));
        QCOMPARE(form.isVisible(), !programEnds);
        QVERIFY(form.control<QWidget>("PainelTermometro")->isHidden());
        QVERIFY(!DM().ListPed.active() && !DM().CDS2.active());
    }

    // The session ends (a logout, `kill`) in the middle of a build: the program ends within
    // two seconds, as "&Sair" would.
    void sigtermDuringABuild()
    {
        TestDatabase fixture;
        AddUser(fixture.db(), "GERENTE", "1234");
        AddWorkstation(fixture.db(), "01", "GERENTE", "12345678000195");
        AddOrders(fixture.db(), 40000);
        ScriptedProgram program(fixture);
        fixture.db().close();
        QFile script(program.folder() + "/script.txt");
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("type EditNome gerente\ntype EditSenhaU 1234\nclick BotOkSenha\nclick BitBtn6\n"
                     "type MaskEdit1 01/11/26\ntype MaskEdit2 30/11/26\ndump MaskEdit2\nclick BitBtn4\n");
        script.close();

        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("KORVINET_DRIVE_C", program.folder());
        process.setProcessEnvironment(env);
        process.start(program.folder() + "/korvinet", {"--script", program.folder() + "/script.txt"});
        // The line before the build's click says the build is about to start.
        QString output;
        while (!output.contains("DUMP MaskEdit2") && process.waitForReadyRead(20000))
            output += QString::fromUtf8(process.readAllStandardOutput());
        QVERIFY2(output.contains("DUMP MaskEdit2"), qPrintable(output));
        QTest::qWait(400);
        QCOMPARE(process.state(), QProcess::Running);
        QElapsedTimer ending;
        ending.start();
        ::kill(process.processId(), SIGTERM);
        QVERIFY(process.waitForFinished(5000));
        QVERIFY2(ending.elapsed() < 2000, qPrintable(QString::number(ending.elapsed())));
        output += QString::fromUtf8(process.readAllStandardOutput());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 4);
        QVERIFY2(output.contains("MESSAGE: Montagem interrompida pelo usuário."), qPrintable(output + QString::number(staged(fixture)) + QString::fromUtf8(process.readAllStandardError())));
        // Stopped before the end (how far it got depends on the machine's speed).
        QVERIFY(staged(fixture) < 40000);
    }
};

QTEST_MAIN(TestBuildStop)
#include "test_buildstop.moc"
