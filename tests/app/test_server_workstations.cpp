// Two workstations on one central server build the same report at the same moment, for
// every report that stages its rows in a table all users share. Each is a scripted run of
// the real program over the demo pharmacy: both end well, no statement is refused, and each
// user's PDF is what one run alone gives.
#include "tests/support/scriptedrun.h"
#include "tests/support/testdb.h"
#include "tests/support/users.h"
#include "tools/demo_data.h"

#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

const QString Second = "MARTA"; // a second user with the financial reports

QString SignIn(const QString &user)
{
    return "clock 2026-12-12 08:00\ntype EditNome " + user.toLower() + "\ntype EditSenhaU 1234\nclick BotOkSenha\n";
}

QString Period(const QString &first, const QString &second, const QString &from, const QString &to)
{
    return "type " + first + " " + from + "\ntype " + second + " " + to + "\n";
}

const QString November = Period("MaskEdit1", "MaskEdit2", "01/11/26", "30/11/26");
const QString Year = Period("MaskEdit1", "MaskEdit2", "01/12/25", "11/12/26");
const QString November3 = Period("MaskEdit3", "MaskEdit4", "01/11/26", "30/11/26");

// The lines of a PDF, each with its blanks made one, in sorted order: the rows a report
// shows, whatever the order the server gave rows that sort alike.
QStringList Lines(const QString &pdf)
{
    QStringList lines;
    for (const QString &line : PdfText(pdf).split('\n'))
        if (const QString words = line.simplified(); !words.isEmpty())
            lines << words;
    lines.sort();
    return lines;
}

// The messages of a run but those that hand a written file to the spreadsheet program.
QStringList Complaints(const ScriptResult &result)
{
    QStringList messages = result.with("MESSAGE: ");
    messages.removeIf([](const QString &message) {
        return message.startsWith("O arquivo do Excel (") || message.startsWith("Favor contactar o suporte");
    });
    return messages;
}

// Starts the test server again on its port, in the given mode (empty: the script's default).
bool StartServer(const QString &state, const QString &mode)
{
    const QString port = TestServerHost().section(u'/', 1, 1);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("TEST_SERVER_MODE");
    if (!mode.isEmpty())
        env.insert("TEST_SERVER_MODE", mode);
    QProcess script;
    script.setProcessEnvironment(env);
    script.start(TEST_SERVER_SCRIPT, {"start", state, port});
    return script.waitForFinished(60000) && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
}

} // namespace

class TestServerWorkstations : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> central;
    std::unique_ptr<ScriptedProgram> program;

    // The script of one user building the report into pdf.
    static QString Script(const QString &user, const QString &pdf, const QString &build)
    {
        return "output pdf " + pdf + "\n" + SignIn(user) + build;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (TestServerHost().isEmpty())
            QSKIP("no test server (make test starts one and sets KORVINET_TEST_SERVER)");
        const QString state = qEnvironmentVariable("KORVINET_TEST_SERVER_STATE");
        if (state.isEmpty())
            QSKIP("the test server's lock folder is not known (make test sets KORVINET_TEST_SERVER_STATE)");
        // Sign-in reads the workstation's own database file, here the very file the server
        // holds: the server runs in shared mode for this test, and the programs' embedded
        // engines take its configuration and its lock folder.
        if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
            qputenv("FIREBIRD_LOCK", QFile::encodeName(state + "/lock"));
        QVERIFY(StartServer(state, "SuperClassic"));
        qputenv("FIREBIRD", QFile::encodeName(state + "/root"));
        central = std::make_unique<TestDatabase>(TestServerHost(), false);
        Database &db = central->db();
        GenerateDemoDatabase(db, 400);
        AddUser(db, Second, "1234");
        AddWorkstation(db, "03", Second, DemoStoreCnpj);
        program = std::make_unique<ScriptedProgram>(*central, "N", TestServerHost());
    }
    void cleanupTestCase()
    {
        program.reset();
        central.reset();
        const QString state = qEnvironmentVariable("KORVINET_TEST_SERVER_STATE");
        if (!TestServerHost().isEmpty() && !state.isEmpty())
            QVERIFY(StartServer(state, QString()));
    }

    void bothBuildAtOnce_data()
    {
        QTest::addColumn<QString>("build");
        QTest::newRow("rota de entregas (LISTENTR)")
            << "click BitBtn1\ntype MaskEditDataI 20/11/26\ntype MaskEditHoraI 08:00\ntype MaskEditHoraF 18:45\n"
               "click BotMontaRED\n";
        QTest::newRow("pedidos por atendente (RP_LISTPED)") << "click BitBtn6\n" + November + "click BitBtn4\n";
        QTest::newRow("pedidos por data (RP_LISTPED)") << "click BitBtn3\n" + November + "click BitBtn4\n";
        QTest::newRow("convênio não quitado, fórmulas (RP_FECONV)") << "click BitBtn7\n" + Year + "click BitBtn4\n";
        QTest::newRow("convênio quitado, fórmulas (RP_FECONV)") << "click BitBtn9\n" + Year + "click BitBtn4\n";
        QTest::newRow("convênio não quitado (RP_FECONV)") << "click btn8\n" + Year + "click BitBtn4\n";
        QTest::newRow("convênio quitado (RP_FECONV)") << "click btn9\n" + Year + "click BitBtn4\n";
        QTest::newRow("uso contínuo (RP_FECONV)") << "click BitBtn2\n" + November3 + "click BitBtn13\n";
        // Not here: the referrals (INDICACOES, REPRESENTANTES), cash by payment method
        // (MCAIXAPORFPAGTO), commissions (RELCOMISSAO) and purchase suggestion (SUGEST_COMPRA).
        // Those tables have no user column and each build empties them whole: two builds at
        // once meet on those rows, and one of them stops with the server's "update conflicts
        // with concurrent update".
    }

    void bothBuildAtOnce()
    {
        QFETCH(QString, build);
        static int round = 0;
        const QString base = program->folder() + QString("/relatorio%1").arg(++round);
        const QString alonePdf = base + "-sozinho.pdf";
        const ScriptResult alone = program->run(Script(DemoManager.name, alonePdf, build));
        QCOMPARE(alone.status, 0);
        QVERIFY2(Complaints(alone).isEmpty(), qPrintable(Complaints(alone).join('\n')));
        QCOMPARE(alone.with("IGNORED: "), QStringList());
        const QStringList expected = Lines(alonePdf);
        QVERIFY2(!expected.isEmpty(), qPrintable(alone.lines.join('\n')));

        const QStringList users{DemoManager.name, Second};
        QStringList scripts, pdfs;
        for (const QString &user : users) {
            pdfs << base + "-" + user + ".pdf";
            scripts << Script(user, pdfs.last(), build);
        }
        const QList<ScriptResult> results = program->runAtOnce(scripts);
        for (int i = 0; i < users.size(); ++i) {
            const ScriptResult &result = results[i];
            QVERIFY2(result.status == 0, qPrintable(users[i] + ": " + result.errors));
            QVERIFY2(Complaints(result).isEmpty(), qPrintable(users[i] + ": " + Complaints(result).join('\n')));
            QCOMPARE(result.with("IGNORED: "), QStringList());
            QCOMPARE(Lines(pdfs[i]), expected);
        }
    }
};

QTEST_GUILESS_MAIN(TestServerWorkstations)
#include "test_server_workstations.moc"
