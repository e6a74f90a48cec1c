// The scripted-run mode itself: its commands, what it prints and its exit status.
#include "tests/support/scriptedrun.h"
#include "tests/support/testdb.h"
#include "tests/support/users.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

// Each test signs in to a fresh database through a scripted run of the program, then checks the
// printed lines, picked out by prefix with ScriptResult::with, together with the exit status.
class TestScript : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> fixture;

    // Runs raw SQL on the current fixture, so it must only be called after init has created it.
    void exec(const QString &sql) { fixture->db().execute(sql); }

private Q_SLOTS:
    void init()
    {
        // Every test starts with user GERENTE (password 1234), workstation 01 and one seller; that
        // seller is the second ITEM line expected in commandsAndWhatTheyPrint, after an empty
        // entry.
        fixture = std::make_unique<TestDatabase>();
        AddUser(fixture->db(), "GERENTE", "1234", false);
        AddWorkstation(fixture->db(), "01", "GERENTE", "12345678000195");
        exec("INSERT INTO TABVEND (CODIGOVENDEDOR, VENDEDOR) VALUES (1, 'ANA PAULA')");
    }
    // Dropping the database here lets the next init start from an empty one.
    void cleanup() { fixture.reset(); }

    void commandsAndWhatTheyPrint()
    {
        ScriptedProgram program(*fixture);
        // The script covers comments, a fixed clock, clicks that must be ignored before sign-in, a
        // wrong and then a right password sent with Enter, tab changes and dumps; the 08:30 clock
        // is what PARAMESP.HORAINICIAL must hold at the end.
        const ScriptResult result = program.run(
            "# comentário\n"
            "clock 2026-12-01 08:30\n"
            "click BitBtn6\n"              // no report before sign-in
            "click BitBtn26\n"             // disabled before sign-in
            "click BitBtn29\n"             // on the tab page behind
            "type EditNome gerente\n"
            "type EditSenhaU errada\n"
            "key EditSenhaU Enter\n"
            "type EditSenhaU 1234\n"
            "key EditSenhaU Enter\n"
            "tab Clientes\n"
            "dump GroupBox11\n"
            "tab Pedidos\n"
            "click BitBtn6\n"
            "dump ComboBox1\n"
            "dump MaskEdit1\n"
            "dump MaskEditDataI\n"
            "key MaskEdit1 Enter\n"
            "key Form1 Esc\n"
            "dump PainelPeriodo\n");
        QCOMPARE(result.status, 0);
        // Ignored clicks are reported in script order: a report button before sign-in, a disabled
        // button and one on a tab page behind.
        QCOMPARE(result.with("IGNORED: "), QStringList({"BitBtn6", "BitBtn26", "BitBtn29"}));
        QCOMPARE(result.with("MESSAGE: "), QStringList({"Senha incorreta. Tente novamente."}));
        QCOMPARE(result.with("DUMP GroupBox11 "), QStringList{"visible=1 enabled=1 text=Fidelidade  "});
        // These lines come from dump ComboBox1: an empty first entry, then the seller inserted in
        // init.
        QCOMPARE(result.with("ITEM: "), QStringList({"", "ANA PAULA"}));
        // The first sign-in stores today's date by the script's clock; the period edits
        // were read before the row existed.
        QCOMPARE(result.with("DUMP MaskEdit1 "), QStringList{"visible=1 enabled=1 text=  /  /  "});
        // 01/12/26 is the script clock's 2026-12-01 written as dd/mm/yy.
        QCOMPARE(result.with("DUMP MaskEditDataI "), QStringList{"visible=1 enabled=1 text=01/12/26"});
        // After Esc on Form1 the period panel is no longer visible but stays enabled.
        QCOMPARE(result.with("DUMP PainelPeriodo "), QStringList{"visible=0 enabled=1 text="});
        QCOMPARE(fixture->db().query("select HORAINICIAL from PARAMESP")[0].time("HORAINICIAL"), QTime(8, 30));
    }

    void messagesStayOneLine()
    {
        // With no workstation rows the sign-in fails, which gives status 3, the sign-in kind of
        // exitStatusTellsWhatFailed.
        exec("DELETE FROM ESTACOES");
        ScriptedProgram program(*fixture);
        const ScriptResult result = program.run("type EditNome gerente\ntype EditSenhaU 1234\nclick BotOkSenha\n"
                                                "dump Form1\n");
        QCOMPARE(result.status, 3); // sign-in failed; the program ended itself after the two messages
        const QStringList messages = result.with("MESSAGE: ");
        QCOMPARE(messages.size(), 2);
        // A line break inside a message is printed as the two characters backslash and r, so each
        // message takes one output line.
        QVERIFY(messages[0].contains("\\r\\rCausas prováveis: \\r\\r"));
        QVERIFY(result.with("DUMP").isEmpty()); // nothing runs once the program has ended
    }

    void mistakesEndTheScript_data()
    {
        QTest::addColumn<QString>("script");
        // Each mistake is a different way the script can be wrong: a command, a control name, or a
        // command used on the wrong kind of control.
        QTest::newRow("unknown command") << "pular BitBtn6\n";
        QTest::newRow("unknown control") << "click BitBtn999\n";
        QTest::newRow("not a list") << "choose EditNome GERENTE\n";
    }
    void mistakesEndTheScript()
    {
        QFETCH(QString, script);
        ScriptedProgram program(*fixture);
        const ScriptResult result = program.run("dump Form1\n" + script + "dump Form1\n");
        QCOMPARE(result.status, 2);
        QVERIFY(result.errors.contains("linha 2"));
        QCOMPARE(result.with("DUMP Form1 ").size(), 1);
    }

    void missingConfigurationKeepsItsStatus()
    {
        ScriptedProgram program(*fixture);
        // Removing the file before the run means the program ends before any script line runs,
        // hence no DUMP output.
        QFile::remove(program.folder() + "/ZEPHIRON.INI");
        const ScriptResult result = program.run("dump Form1\n");
        QCOMPARE(result.status, 1);
        QCOMPARE(result.with("MESSAGE: "), QStringList{"Arquivo ZEPHIRON.INI não encontrado. Execute o programa "
                                                       "Solvatix.exe para criá-lo."});
        QVERIFY(result.with("DUMP").isEmpty());
    }

    // A configuration file that exists but cannot be read ends the program with a message
    // naming it, a failure status and an entry in the error log.
    void unreadableConfigurationEndsWithItsReason()
    {
        ScriptedProgram program(*fixture);
        const QString ini = program.folder() + "/ZEPHIRON.INI";
        QFile::remove(ini);
        // A folder at the file's path exists but cannot be read as a file, which is the reason the
        // message gives after the path.
        QVERIFY(QDir().mkdir(ini));
        const ScriptResult result = program.run("dump Form1\n");
        QCOMPARE(result.status, 1);
        QCOMPARE(result.with("MESSAGE: "),
                 QStringList{"Não foi possível ler o arquivo " + ini + "\\rÉ uma pasta, não um arquivo."});
        QVERIFY(result.with("DUMP").isEmpty());
        QFile log(program.folder() + "/LOG/erros.txt");
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll()).contains("Não foi possível ler o arquivo " + ini));
    }

    // Cron learns from the status whether the month's files are there, and what went wrong:
    // 3 sign-in, 4 a report command, 5 a file asked for and not written. The first kind
    // in that order wins: a failed sign-in explains the rest.
    void exitStatusTellsWhatFailed_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("notWritten");
        // Shared by the rows: opens the report, enters November 2026 as the period and confirms.
        const QString list = "click BitBtn6\ntype MaskEdit1 01/11/26\ntype MaskEdit2 30/11/26\nclick BitBtn4\n";
        // {dir} is replaced by the program folder both in the script and in the expected NOT
        // WRITTEN path; only the unreachable-server row fills the server column.
        QTest::newRow("PDF into a new folder") << "" << "output pdf {dir}/nova/lista.pdf\n" + SignInAsGerente + list
                                               << 0 << "";
        QTest::newRow("workbook into a new folder")
            << "" << "spreadsheet {dir}/nova/lista.xlsx\n" + SignInAsGerente + list + "click BitBtn6\nclick btn_Excel\n"
            << 0 << "";
        QTest::newRow("wrong password") << "" << "output pdf {dir}/lista.pdf\ntype EditNome gerente\n"
                                                 "type EditSenhaU 9999\nclick BotOkSenha\n" + list
                                        << 3 << "{dir}/lista.pdf";
        // Port 1 on the loopback address is the unreachable server; the sign-in fails, so status 3
        // wins over the PDF that was never written.
        QTest::newRow("server unreachable") << "127.0.0.1/1" << "output pdf {dir}/lista.pdf\n" + SignInAsGerente + list
                                            << 3 << "{dir}/lista.pdf";
        QTest::newRow("period refused")
            << "" << SignInAsGerente + "click BitBtn27\ntype MaskEdit3 01/12/26\ntype MaskEdit4 31/12/26\nclick BitBtn13\n"
            << 4 << "";
        // ZEPHIRON.INI is a file in the program folder, so no folder can be made under it: status
        // 5 with one NOT WRITTEN line.
        QTest::newRow("PDF into a folder that is a file")
            << "" << "output pdf {dir}/ZEPHIRON.INI/lista.pdf\n" + SignInAsGerente + list << 5
            << "{dir}/ZEPHIRON.INI/lista.pdf";
        // Asking for a PDF without opening any report also ends with 5.
        QTest::newRow("PDF asked, no report") << "" << "output pdf {dir}/lista.pdf\n" + SignInAsGerente << 5
                                              << "{dir}/lista.pdf";
    }
    void exitStatusTellsWhatFailed()
    {
        QFETCH(QString, server);
        QFETCH(QString, script);
        QFETCH(int, status);
        QFETCH(QString, notWritten);
        // The pharmacy's CGC matches workstation 01's; with the PARAMESP row and three orders the
        // report has something to list.
        exec("INSERT INTO DADOSGER (FARMACIA, CGC) VALUES ('Farmácia Teste', '12345678000195')");
        exec("INSERT INTO PARAMESP (CODESPECIFICO, USUARIO) VALUES (1, 'GERENTE')");
        AddOrders(fixture->db(), 3);
        ScriptedProgram program(*fixture, "N", server);
        const QString dir = program.folder();
        // The clock line goes first, so every row's script runs on the same date.
        const ScriptResult result = program.run("clock 2026-12-01 09:00\n" + QString(script).replace("{dir}", dir));
        QCOMPARE(result.status, status);
        // Exactly one NOT WRITTEN line when the row names a file, none otherwise.
        QCOMPARE(result.with("NOT WRITTEN: "),
                 notWritten.isEmpty() ? QStringList() : QStringList{QString(notWritten).replace("{dir}", dir)});
        // On success each file under nova must be non-empty unless the row's script does not name
        // it; for example, mid strips "dir/" to give "nova/lista.pdf", and the PDF row never names
        // lista.xlsx.
        if (status == 0)
            for (const QString &file : {dir + "/nova/lista.pdf", dir + "/nova/lista.xlsx"})
                QVERIFY(QFileInfo(file).size() > 0 || !script.contains(file.mid(dir.size() + 1)));
    }

    // Two programs of one account started at the same moment on the local database (two
    // windows, a window and a cron job), building the same list for the same user: both
    // sign in, and each list holds every order once, the second build waiting for the first.
    void twoAtOnceOnTheLocalDatabase()
    {
        exec("INSERT INTO DADOSGER (FARMACIA, CGC) VALUES ('Farmácia Teste', '12345678000195')");
        exec("INSERT INTO PARAMESP (CODESPECIFICO, USUARIO) VALUES (1, 'GERENTE')");
        // The total line must read 1500, so a list that lost or repeated rows while the other run
        // was building would fail the check.
        AddOrders(fixture->db(), 1500);
        ScriptedProgram program(*fixture);
        // Two pairs run one after the other in the same folder and on the same database.
        for (int pair = 0; pair < 2; ++pair) {
            QStringList scripts, pdfs;
            for (int i = 0; i < 2; ++i) {
                // Names carry pair and index, such as lista1-0.pdf, so no two runs write one file.
                pdfs << program.folder() + QString("/lista%1-%2.pdf").arg(pair).arg(i);
                scripts << "output pdf " + pdfs.last() + "\n" + SignInAsGerente +
                               "click BitBtn6\ntype MaskEdit1 01/11/26\ntype MaskEdit2 30/11/26\nclick BitBtn4\n";
            }
            // Both scripts start together; results come back in script order, matching pdfs by
            // index.
            const QList<ScriptResult> results = program.runAtOnce(scripts);
            for (int i = 0; i < 2; ++i) {
                QCOMPARE(results[i].with("MESSAGE: "), QStringList());
                QCOMPARE(results[i].status, 0);
                QVERIFY2(PdfWords(pdfs[i]).contains("Total geral: 1500 pedido(s)"), qPrintable(pdfs[i]));
            }
        }
    }

    void cancelaEndsTheProgramWithStatusZero()
    {
        ScriptedProgram program(*fixture);
        // Cancelling the sign-in ends the program with status 0, so the dump that follows never
        // runs.
        const ScriptResult result = program.run("click BotCancSenha\ndump Form1\n");
        QCOMPARE(result.status, 0);
        QVERIFY(result.with("DUMP").isEmpty());
    }
};

// The tests drive the program through scripted runs and need no GUI event loop of their own.
QTEST_GUILESS_MAIN(TestScript)
#include "test_script.moc"
