// The scripted-run mode itself: its commands, what it prints and its exit status.
#include "tests/support/scriptedrun.h"
#include "tests/support/testdb.h"
#include "tests/support/users.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestScript : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> fixture;

    void exec(const QString &sql) { fixture->db().execute(sql); }

private Q_SLOTS:
    void init()
    {
        fixture = std::make_unique<TestDatabase>();
        AddUser(fixture->db(), "GERENTE", "1234", false);
        AddWorkstation(fixture->db(), "01", "GERENTE", "12345678000195");
        exec("INSERT INTO TABVEND (CODIGOVENDEDOR, VENDEDOR) VALUES (1, 'ANA PAULA')");
    }
    void cleanup() { fixture.reset(); }

    void commandsAndWhatTheyPrint()
    {
        ScriptedProgram program(*fixture);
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
        QCOMPARE(result.with("IGNORED: "), QStringList({"BitBtn6", "BitBtn26", "BitBtn29"}));
        QCOMPARE(result.with("MESSAGE: "), QStringList({"Senha incorreta. Tente novamente."}));
        QCOMPARE(result.with("DUMP GroupBox11 "), QStringList{"visible=1 enabled=1 text=Fidelidade  "});
        QCOMPARE(result.with("ITEM: "), QStringList({"", "ANA PAULA"}));
        // The first sign-in stores today's date by the script's clock; the period edits
        // were read before the row existed.
        QCOMPARE(result.with("DUMP MaskEdit1 "), QStringList{"visible=1 enabled=1 text=  /  /  "});
        QCOMPARE(result.with("DUMP MaskEditDataI "), QStringList{"visible=1 enabled=1 text=01/12/26"});
        QCOMPARE(result.with("DUMP PainelPeriodo "), QStringList{"visible=0 enabled=1 text="});
        QCOMPARE(fixture->db().query("select HORAINICIAL from PARAMESP")[0].time("HORAINICIAL"), QTime(8, 30));
    }

    void messagesStayOneLine()
    {
        exec("DELETE FROM ESTACOES");
        ScriptedProgram program(*fixture);
        const ScriptResult result = program.run("type EditNome gerente\ntype EditSenhaU 1234\nclick BotOkSenha\n"
                                                "dump Form1\n");
        QCOMPARE(result.status, 0); // the program ended itself after the two messages
        const QStringList messages = result.with("MESSAGE: ");
        QCOMPARE(messages.size(), 2);
        QVERIFY(messages[0].contains("\\r\\rCausas prováveis: \\r\\r"));
        QVERIFY(result.with("DUMP").isEmpty()); // nothing runs once the program has ended
    }

    void mistakesEndTheScript_data()
    {
        QTest::addColumn<QString>("script");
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

    void cancelaEndsTheProgramWithStatusZero()
    {
        ScriptedProgram program(*fixture);
        const ScriptResult result = program.run("click BotCancSenha\ndump Form1\n");
        QCOMPARE(result.status, 0);
        QVERIFY(result.with("DUMP").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestScript)
#include "test_script.moc"
