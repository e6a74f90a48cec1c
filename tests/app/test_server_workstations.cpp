// Two workstations on one central server build the same report at the same moment, for
// every report that stages its rows in a table all users share. Each is a scripted run of
// the real program over the demo pharmacy: both end well, no statement is refused, and each
// user's PDF (and the file the run writes, where it writes one) is what one run alone gives.
#include "platform/buildlock.h"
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
const QString Year3 = Period("MaskEdit3", "MaskEdit4", "01/12/25", "11/12/26");

// The lines of a file a run wrote, sorted, as PdfLines; none when it was not written.
QStringList FileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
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
// Empty when it started; else what the script said.
QString StartServer(const QString &state, const QString &mode)
{
    const QString port = TestServerHost().section(u'/', 1, 1);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("TEST_SERVER_MODE");
    if (!mode.isEmpty())
        env.insert("TEST_SERVER_MODE", mode);
    QProcess script;
    script.setProcessEnvironment(env);
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(TEST_SERVER_SCRIPT, {"start", state, port});
    if (script.waitForFinished(60000) && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0)
        return QString();
    return "test-server.sh start: " + QString::fromLocal8Bit(script.readAll()) + " (saída "
           + QString::number(script.exitCode()) + ")";
}

} // namespace

class TestServerWorkstations : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> central;
    std::unique_ptr<ScriptedProgram> program;

    // The script of one user building the report into pdf; a clock the build sets takes the
    // run's minute, so that files named by the hour are each run's own.
    static QString Script(const QString &user, const QString &pdf, QString build, int minute)
    {
        return "output pdf " + pdf + "\n" + SignIn(user) + build.replace("{minuto}", QString::number(minute));
    }

    // What one run gives: its PDF's lines and those of the file it writes (written, with its
    // minute, under the program's folder), each sorted.
    struct Output {
        QStringList pdf;
        QStringList file;
    };
    Output OutputOf(const QString &pdf, QString written, int minute) const
    {
        Output output{PdfLines(pdf), {}};
        if (!written.isEmpty())
            output.file = FileLines(program->folder() + "/" + written.replace("{minuto}", QString::number(minute)));
        return output;
    }

    // One run alone, as GERENTE, of the build.
    Output Alone(const QString &base, const QString &build, const QString &written, int minute)
    {
        const QString pdf = base + QString("-sozinho%1.pdf").arg(minute);
        const ScriptResult alone = program->run(Script(DemoManager.name, pdf, build, minute));
        [&] {
            QCOMPARE(alone.status, 0);
            QVERIFY2(Complaints(alone).isEmpty(), qPrintable(Complaints(alone).join('\n')));
            QCOMPARE(alone.with("IGNORED: "), QStringList());
        }();
        return OutputOf(pdf, written, minute);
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
        const QString refusal = StartServer(state, "SuperClassic");
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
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
        if (TestServerHost().isEmpty() || state.isEmpty())
            return;
        const QString refusal = StartServer(state, QString());
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
    }

    void bothBuildAtOnce_data()
    {
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("secondBuild"); // MARTA's, when not the same as GERENTE's
        QTest::addColumn<QString>("written");     // a file each run writes besides the PDF
        QTest::newRow("rota de entregas (LISTENTR)")
            << "click BitBtn1\ntype MaskEditDataI 20/11/26\ntype MaskEditHoraI 08:00\ntype MaskEditHoraF 18:45\n"
               "click BotMontaRED\n"
            << "" << "";
        QTest::newRow("pedidos por atendente (RP_LISTPED)") << "click BitBtn6\n" + November + "click BitBtn4\n" << ""
                                                            << "";
        QTest::newRow("pedidos por data (RP_LISTPED)") << "click BitBtn3\n" + November + "click BitBtn4\n" << "" << "";
        QTest::newRow("convênio não quitado, fórmulas (RP_FECONV)") << "click BitBtn7\n" + Year + "click BitBtn4\n"
                                                                    << "" << "";
        QTest::newRow("convênio quitado, fórmulas (RP_FECONV)") << "click BitBtn9\n" + Year + "click BitBtn4\n" << ""
                                                                << "";
        QTest::newRow("convênio não quitado (RP_FECONV)") << "click btn8\n" + Year + "click BitBtn4\n" << "" << "";
        QTest::newRow("convênio quitado (RP_FECONV)") << "click btn9\n" + Year + "click BitBtn4\n" << "" << "";
        QTest::newRow("uso contínuo (RP_FECONV)") << "click BitBtn2\n" + November3 + "click BitBtn13\n" << "" << "";
        // The tables below share their rows among users through USUARIO; the two users ask
        // for different periods, so that one user's rows or totals in the other's report show.
        QTest::newRow("indicações (INDICACOES, REPRESENTANTES)")
            << "click BitBtn19\n" + November3 + "click BitBtn13\n" << "click BitBtn19\n" + Year3 + "click BitBtn13\n"
            << "";
        QTest::newRow("caixa por forma de pagamento (MCAIXAPORFPAGTO)")
            << "click BitBtn25\n" + November3 + "click BitBtn13\n" << "click BitBtn25\n" + Year3 + "click BitBtn13\n"
            << "";
        QTest::newRow("comissões (RELCOMISSAO, TABVEND)")
            << "click BitBtn27\n" + November3 + "click BitBtn13\nclick Bot_Imprimir\n"
            << "click BitBtn27\n" + Year3 + "click BitBtn13\nclick Bot_Imprimir\n" << "";
        // The marks of CLIENTES.STATUS are every user's; each user prints his own list.
        QTest::newRow("clientes inativos (CLIENTES.STATUS)")
            << "tab Clientes\nclick BitBtn29\ntype MaskEdit7 01/06/26\ntype MaskEdit9 31/10/26\nclick BitBtn30\n"
               "click BitBtn33\n"
            << "" << "";
        const QString suggestion = "click BitBtn20\ntype MaskEdit6 31/01/27\ntype MaskEdit5 %1\ntype MaskEdit8 "
                                   "30/11/26\nkey MaskEdit8 Enter\nkey Form1 Enter\nclock 2026-12-12 08:{minuto}\n"
                                   "click BitBtn24\n";
        QTest::newRow("sugestão de compra e seu arquivo (SUGEST_COMPRA)")
            << suggestion.arg("01/11/26") << suggestion.arg("01/12/25")
            << "zephiron/sugest_compra_12.12.26_08.{minuto}.csv";
    }

    void bothBuildAtOnce()
    {
        QFETCH(QString, build);
        QFETCH(QString, secondBuild);
        QFETCH(QString, written);
        static int round = 0;
        const QString base = program->folder() + QString("/relatorio%1").arg(++round);
        const QStringList builds{build, secondBuild.isEmpty() ? build : secondBuild};
        QList<Output> expected{Alone(base, builds[0], written, 10)};
        if (QTest::currentTestFailed())
            return;
        expected << (builds[1] == builds[0] ? expected[0] : Alone(base, builds[1], written, 11));
        if (QTest::currentTestFailed())
            return;
        for (const Output &output : expected) {
            QVERIFY(!output.pdf.isEmpty());
            QVERIFY(written.isEmpty() || output.file.size() > 1);
        }

        const QStringList users{DemoManager.name, Second};
        QStringList scripts, pdfs;
        for (int i = 0; i < users.size(); ++i) {
            pdfs << base + "-" + users[i] + ".pdf";
            scripts << Script(users[i], pdfs.last(), builds[i], 20 + i);
        }
        const QList<ScriptResult> results = program->runAtOnce(scripts);
        for (int i = 0; i < users.size(); ++i) {
            const ScriptResult &result = results[i];
            QVERIFY2(result.status == 0, qPrintable(users[i] + ": " + result.errors));
            QVERIFY2(Complaints(result).isEmpty(), qPrintable(users[i] + ": " + Complaints(result).join('\n')));
            QCOMPARE(result.with("IGNORED: "), QStringList());
            const Output output = OutputOf(pdfs[i], written, 20 + i);
            QCOMPARE(output.pdf, expected[i].pdf);
            QCOMPARE(output.file, expected[i].file);
        }
    }

    // One user in two programs at once (two windows, a window and a cron job): the second
    // build waits for the first, or says so; a report never holds both builds' rows.
    void sameUserTwiceAtOnce()
    {
        const QString build = "click BitBtn6\n" + Year + "click BitBtn4\n";
        const QString base = program->folder() + "/mesmo-usuario";
        const Output expected = Alone(base, build, QString(), 10);
        if (QTest::currentTestFailed())
            return;
        for (int round = 0; round < 3; ++round) {
            const QStringList pdfs{base + QString("-%1a.pdf").arg(round), base + QString("-%1b.pdf").arg(round)};
            const QList<ScriptResult> results = program->runAtOnce(
                {Script(DemoManager.name, pdfs[0], build, 20), Script(DemoManager.name, pdfs[1], build, 21)});
            int built = 0;
            for (int i = 0; i < 2; ++i) {
                if (results[i].status == 0) {
                    ++built;
                    QCOMPARE(PdfLines(pdfs[i]), expected.pdf);
                } else {
                    QCOMPARE(results[i].status, 4);
                    QCOMPARE(results[i].with("MESSAGE: "),
                             QStringList{BuildLockedMessage(DemoManager.name).replace("\r", "\\r")});
                }
            }
            QVERIFY(built >= 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestServerWorkstations)
#include "test_server_workstations.moc"
