// The financial reports (cash movement by payment method, average ticket) are for users
// with the financial letter only, whatever way they are asked for: the button, Enter on
// it, a scripted run, a click that reaches the disabled button, a period panel left with
// a financial report's code.
#include "app/form1.h"
#include "app/session.h"
#include "app/widgets.h"
#include "data/datamodule.h"
#include "platform/messages.h"
#include "tests/support/scriptedrun.h"
#include "tests/support/testdb.h"
#include "tests/support/users.h"
#include "tests/support/window.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

const QString Refusal = QStringLiteral("O usuário CAIXA não tem acesso aos relatórios financeiros.");

// GERENTE (1234, financial letter) on workstation 01 and CAIXA (4321, none) on 02, with
// November's cash and orders for both reports to show.
void AddCashierAndCash(Database &db)
{
    AddUser(db, "CAIXA", "4321", false);
    AddWorkstation(db, "02", "CAIXA", "12345678000195");
    db.execute("INSERT INTO PARAMESP (CODESPECIFICO, USUARIO) VALUES (2, 'CAIXA')");
    db.execute("INSERT INTO PERIODO (DATAINICIAL, DATAFINAL) VALUES ('01/01/26', '01/31/26')");
    db.execute("INSERT INTO MOVCAIXA (DATAMOV, ENTRADASAIDA, FORMAPAG, VALOR) VALUES ('11/05/26', 'Entrada', "
               "'Dinheiro', 100)");
    db.execute("INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, RECEBIDOPOR, PRECOFINAL, DATAPEDIDO, DATAPAGAMENTO, IMPORTADO, "
               "TIPOPEDIDO) VALUES ('01', 1, 'ANA', 10, '11/15/26', '11/15/26', 'M', 'Pedido')");
    db.execute("INSERT INTO PEDIFORM (ESTACAO, NPEDIDO, NFORMULA) VALUES ('01', 1, 1)");
}

int StagedCash(Database &db)
{
    return db.query("select count(*) N from MCAIXAPORFPAGTO")[0].integer("N");
}

} // namespace

class TestAccess : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void byScriptedRun_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("opener");
        QTest::addColumn<bool>("financial");
        for (const char *button : {"BitBtn25", "BitBtn26"}) {
            const QString name = button;
            for (const auto &[user, password, financial] :
                 {std::tuple{"GERENTE", "1234", true}, std::tuple{"CAIXA", "4321", false}}) {
                QTest::addRow("%s click %s", user, button) << user << password << "click " + name << financial;
                QTest::addRow("%s Enter %s", user, button) << user << password << "key " + name + " Enter" << financial;
            }
        }
    }
    // The same script for both users: GERENTE gets the report (the cash PDF, the ticket's
    // text), CAIXA gets nothing and nothing is staged.
    void byScriptedRun()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, opener);
        QFETCH(bool, financial);
        TestDatabase fixture;
        AddPharmacy(fixture.db());
        AddCashierAndCash(fixture.db());
        ScriptedProgram program(fixture);
        const QString pdf = program.folder() + "/caixa.pdf";
        const ScriptResult result = program.run(
            "clock 2026-12-01 10:00\noutput pdf " + pdf + "\ntype EditNome " + user + "\ntype EditSenhaU " + password
            + "\nclick BotOkSenha\n" + opener + "\ntype MaskEdit3 01/11/26\ntype MaskEdit4 30/11/26\nclick BitBtn13\n"
            + "dump Memo5\n");
        const bool cash = opener.contains("BitBtn25");
        // The PDF asked for is written only by the cash report, and only for GERENTE.
        QCOMPARE(result.status, cash && financial ? 0 : 5);
        const bool shown = cash ? QFile::exists(pdf) : result.with("DUMP Memo5 ").value(0).startsWith("visible=1");
        QVERIFY2(shown == financial, qPrintable(result.lines.join('\n')));
        QCOMPARE(StagedCash(fixture.db()) > 0, cash && financial);
        if (!financial)
            QVERIFY(result.with("IGNORED: ").contains(opener.section(' ', 1, 1)));
    }

    // A user with the financial letter but not the one to use the program is refused, and
    // then reaches no report: not the financial ones, not any other.
    void refusedUserReachesNoReport()
    {
        TestDatabase fixture;
        AddPharmacy(fixture.db());
        AddCashierAndCash(fixture.db());
        QString access = AccessLettersFor("FINX", true);
        access[5] = u'#'; // not the use letter
        AddUser(fixture.db(), "FINX", "1111", access);
        AddWorkstation(fixture.db(), "03", "FINX", "12345678000195");
        ScriptedProgram program(fixture);
        const QString period = "\ntype MaskEdit3 01/11/26\ntype MaskEdit4 30/11/26\nclick BitBtn13\n";
        const ScriptResult result = program.run(
            "clock 2026-12-01 10:00\noutput preview\ntype EditNome finx\ntype EditSenhaU 1111\nclick BotOkSenha\n"
            "click BitBtn25" + period + "key BitBtn26 Enter" + period + "click BitBtn6\ndump Memo5\ndump Form1\n");
        QCOMPARE(result.with("MESSAGE: "), QStringList{"Usuário FINX não autorizado"});
        QCOMPARE(result.with("IGNORED: "), QStringList({"BitBtn25", "MaskEdit3", "MaskEdit4", "BitBtn13", "BitBtn26",
                                                        "MaskEdit3", "MaskEdit4", "BitBtn13", "BitBtn6"}));
        QVERIFY(result.with("DUMP Memo5 ").value(0).startsWith("visible=0"));
        QCOMPARE(result.with("PREVIEW: "), QStringList());
        QCOMPARE(StagedCash(fixture.db()), 0);
        QCOMPARE(result.status, 3);
    }

    void aroundTheDisabledButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("code");
        QTest::newRow("cash movement") << "BitBtn25" << 2;
        QTest::newRow("average ticket") << "BitBtn26" << 3;
    }
    // Paths the window itself does not offer (a click signal that reaches the disabled
    // button, the period panel left with the report's code) are refused where the build
    // starts.
    void aroundTheDisabledButton()
    {
        QFETCH(QString, button);
        QFETCH(int, code);
        WindowFixture window;
        QVERIFY(window.ready());
        Form1 &form = *window.form;
        Database &db = window.database->db();
        AddPharmacy(db);
        AddCashierAndCash(db);
        form.control<QLineEdit>("EditNome")->setText("caixa");
        form.control<QLineEdit>("EditSenhaU")->setText("4321");
        form.control<QPushButton>("BotOkSenha")->click();
        QVERIFY(form.signedIn());
        QStringList &messages = window.messages->messages;
        QCOMPARE(messages, QStringList());

        auto *financial = form.control<QPushButton>(button);
        QVERIFY(!financial->isEnabled());
        Q_EMIT financial->clicked();
        QCOMPARE(messages, QStringList{Refusal});
        QWidget *panel = form.control<QWidget>("PainelPeriodo3");
        QVERIFY(!panel->isVisible());

        panel->setProperty("Tag", code);
        panel->show();
        form.control<MaskEdit>("MaskEdit3")->setText("01/11/26");
        form.control<MaskEdit>("MaskEdit4")->setText("30/11/26");
        form.control<QPushButton>("BitBtn13")->click();
        QCOMPARE(messages, QStringList({Refusal, Refusal}));
        QVERIFY(!form.control<QWidget>("Memo5")->isVisible());
        QCOMPARE(StagedCash(db), 0);
    }
};

QTEST_MAIN(TestAccess)
#include "test_access.moc"
