// Sign-in on the real window, offscreen, driven by the controls' names.
#include "app/credential.h"
#include "app/form1.h"
#include "app/session.h"
#include "app/settings.h"
#include "app/widgets.h"
#include "data/datamodule.h"
#include "data/format.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "tests/support/scriptedrun.h"
#include "tests/support/testdb.h"
#include "tests/support/users.h"
#include "tests/support/window.h"
#include "tools/demo_data.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

namespace {

// Cutting the letters to a length gives users with too few letters: 5 is refused at sign-in, 23
// signs in without the financial group.
QString Access(const QString &name, bool financial, int length = 40)
{
    return AccessLettersFor(name, financial).left(length);
}

} // namespace

// init builds a fresh WindowFixture for each test; fixture, messages and form point into it and
// stay valid only until cleanup resets it.
class TestSignIn : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> window;
    TestDatabase *fixture = nullptr;
    MessageRecorder *messages = nullptr;
    Form1 *form = nullptr;

    void exec(const QString &sql) { fixture->db().execute(sql); }
    // The query must name its count column N; the first row's N is returned.
    int count(const QString &sql) { return fixture->db().query(sql)[0].integer("N"); }

    void addUser(const QString &name, const QString &password, const QString &access)
    {
        AddUser(fixture->db(), name, password, access);
    }
    void addWorkstation(const QString &code, const QString &user, const QString &cnpj)
    {
        AddWorkstation(fixture->db(), code, user, cnpj);
    }

    // Finds a control on the form by its object name and the type the test expects.
    template <typename T> T *ctl(const char *name) { return form->control<T>(QString::fromLatin1(name)); }

    // Sets both fields and clicks OK directly, with no key presses, so focus and Enter handling
    // play no part.
    void signIn(const QString &name, const QString &password)
    {
        ctl<QLineEdit>("EditNome")->setText(name);
        ctl<QLineEdit>("EditSenhaU")->setText(password);
        ctl<QPushButton>("BotOkSenha")->click();
    }

    // What a message box does to the window: another window is active while it shows, and
    // closing it makes the main window active again.
    bool MessageBoxClosed()
    {
        // An ordinary top-level widget takes the activation, then closing it and activating the
        // form gives the form the same activation a closed message box would. It returns false if
        // either activation does not arrive within the default wait.
        QWidget box;
        box.show();
        box.activateWindow();
        if (!QTest::qWaitForWindowActive(&box))
            return false;
        box.close();
        form->activateWindow();
        return QTest::qWaitForWindowActive(form);
    }

private Q_SLOTS:
    void init()
    {
        // A fixed clock makes the date and time written to PARAMESP and shown in the masks known
        // in advance.
        SetFixedClock(QDateTime(QDate(2026, 12, 12), QTime(9, 45)));
        window = std::make_unique<WindowFixture>();
        QVERIFY(window->ready());
        fixture = window->database.get();
        messages = window->messages.get();
        form = window->form.get();
        // The store's CNPJ matches workstation 01's, so the title shows it formatted.
        exec("INSERT INTO DADOSGER (FARMACIA, CGC) VALUES ('Farmácia Teste', '12345678000195')");
        // GERENTE gets all 40 access letters, with the financial ones.
        addUser("GERENTE", "1234", Access("GERENTE", true));
        addWorkstation("01", "gerente", "12345678000195");
    }
    void cleanup()
    {
        // The window and its database go first; the fixed clock is cleared after that, before the
        // next test's init.
        window.reset();
        SetFixedClock(std::nullopt);
    }

    void lowerCaseNameSignsIn()
    {
        // A row with key 7 for another user is already there, so the new row must take key 8.
        exec("INSERT INTO PARAMESP (CODESPECIFICO, USUARIO) VALUES (7, 'OUTRO')");
        QVERIFY(ctl<QWidget>("PainelLogin")->isVisible());
        QVERIFY(!ctl<QGroupBox>("GroupBox9")->isEnabled());
        // Nothing builds or exports before sign-in: it would run as the system's logon user.
        const char *const continuousUse[] = {"BitBtn2", "BitBtn34", "BitBtn35"};
        for (const char *name : continuousUse)
            QVERIFY2(!ctl<QPushButton>(name)->isEnabled(), name);
        // Typed in lower case; the form upper-cases the name.
        signIn("gerente", "1234");
        QCOMPARE(messages->messages, QStringList());
        for (const char *name : continuousUse)
            QVERIFY2(ctl<QPushButton>(name)->isEnabled(), name);
        QVERIFY(form->signedIn());
        QVERIFY(!ctl<QWidget>("PainelLogin")->isVisible());
        QCOMPARE(form->windowTitle(),
                 QString("  Relatório Padrão  -  Usuário: \"GERENTE\"   Estação: 01  Loja: 12.345.678/0001-95"));
        QCOMPARE(AppSession().SessionUser, QString("GERENTE"));
        QVERIFY(ctl<QGroupBox>("GroupBox9")->isEnabled());
        QVERIFY(ctl<QPushButton>("BitBtn26")->isEnabled());
        // isHidden checks only the widget's own flag, so these pass for controls whose parents are
        // hidden.
        QVERIFY(!ctl<QWidget>("GroupBox11")->isHidden()); // on the tab page behind
        QVERIFY(!ctl<QWidget>("Memo1")->isHidden()); // inside the hidden progress panel
        // The first sign-in creates the user's row with the next key and today's period.
        QCOMPARE(count("select count(*) N from PARAMESP where CODESPECIFICO = 8 and USUARIO = 'GERENTE' and "
                       "ESTACAO = '01' and DATAINICIAL = '12/12/26' and HORAINICIAL = '09:45'"),
                 1);
        QCOMPARE(ctl<MaskEdit>("MaskEditDataI")->maskedText(), QString("12/12/26"));
        QCOMPARE(ctl<MaskEdit>("MaskEditHoraI")->maskedText(), QString("09:45"));
        // The LOG folder is created in the fixture's folder at sign-in.
        QVERIFY(QDir(fixture->folder() + "/LOG").exists());
        QCOMPARE(DM().DadosGer.text("FARMACIA"), QString("Farmácia Teste"));
        // The main connection now points at the central server's database.
        QCOMPARE(DM().sqlcon1.databaseString(), QString(":C:\\zephiron\\DADOS\\zephiron.bd"));
    }

    void wrongPasswordThenTheRightOne()
    {
        signIn("GERENTE", "9999");
        // A wrong password gives one message; the panel stays and the typed name is kept.
        QCOMPARE(messages->messages, QStringList{"Senha incorreta. Tente novamente."});
        QVERIFY(ctl<QWidget>("PainelLogin")->isVisible());
        QCOMPARE(ctl<QLineEdit>("EditNome")->text(), QString("GERENTE"));
        ctl<QLineEdit>("EditSenhaU")->setText("1234");
        ctl<QPushButton>("BotOkSenha")->click();
        QVERIFY(form->signedIn());
        // Only one PARAMESP row exists after the second try: the failed one wrote none.
        QCOMPARE(count("select count(*) N from PARAMESP"), 1);
    }

    // Closing the message box re-activates the window; the name the user typed must stay,
    // not become the logon name.
    void reactivationAfterTheWrongPasswordKeepsTheTypedName()
    {
        // Another name is set as the session user first; reactivation must not copy it into
        // EditNome.
        AppSession().SessionUser = "ROOT";
        signIn("gerente", "9999");
        QVERIFY(MessageBoxClosed());
        QCOMPARE(ctl<QLineEdit>("EditNome")->text(), QString("GERENTE")); // upper-cased on leaving
        ctl<QLineEdit>("EditSenhaU")->setText("1234");
        // Enter in the password field signs in without a click.
        QTest::keyClick(ctl<QLineEdit>("EditSenhaU"), Qt::Key_Return);
        // Still only the one message, from the wrong try.
        QCOMPARE(messages->messages, QStringList{"Senha incorreta. Tente novamente."});
        QVERIFY(form->signedIn());
    }

    // As the user types it: the name, a wrong password, Enter, the message box closed (the
    // window active again), then the right password, typed where the focus is.
    void afterAWrongPasswordTheNextKeysGoToThePassword()
    {
        auto *name = ctl<QLineEdit>("EditNome");
        auto *password = ctl<QLineEdit>("EditSenhaU");
        QCOMPARE(QApplication::focusWidget(), name); // where the window's activation puts it
        name->clear();
        QTest::keyClicks(name, "gerente");
        // Enter on the name moves the focus to the password, so the next keys go there through
        // focusWidget.
        QTest::keyClick(name, Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), "9999");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(messages->messages, QStringList{"Senha incorreta. Tente novamente."});
        QVERIFY(MessageBoxClosed());
        // After the box closes the focus comes back to the password, whose text is selected.
        QCOMPARE(QApplication::focusWidget(), password);
        QTest::keyClicks(QApplication::focusWidget(), "4321");
        QCOMPARE(name->text(), QString("GERENTE"));
        // The wrong password is selected: what is typed replaces it.
        QCOMPARE(password->text(), QString("4321"));
    }

    void keyboardAfterSignIn()
    {
        // Enter on a focused button clicks it, as on Windows.
        ctl<QLineEdit>("EditNome")->setText("gerente");
        ctl<QLineEdit>("EditSenhaU")->setText("1234");
        ctl<QPushButton>("BotOkSenha")->setFocus();
        // The key goes to the focused button itself, not to the password field.
        QTest::keyClick(ctl<QPushButton>("BotOkSenha"), Qt::Key_Return);
        QVERIFY(form->signedIn());
        // The focus is on the first report, never on "&Sair".
        QCOMPARE(QApplication::focusWidget(), ctl<QWidget>("BitBtn1"));
        // "&Sair" stays above the progress panel, where it can stop a build.
        form->BeginProgress();
        // While the progress panel shows, the widget at the Sair button's centre must be that
        // button, so nothing covers it.
        const QPoint sair = ctl<QWidget>("BotSairPainelRel")->geometry().center();
        QCOMPARE(form->childAt(sair), ctl<QWidget>("BotSairPainelRel"));
        form->EndProgress();
    }

    void namesOutsideTheWindowsCharacterSetAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::newRow("name") << "Дмитрий" << "1234";
        // One character outside the set is enough to refuse a password whose other characters are
        // inside it.
        QTest::newRow("password") << "GERENTE" << "12€4✓";
    }
    void namesOutsideTheWindowsCharacterSetAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        signIn(name, password);
        QCOMPARE(messages->messages, QStringList{"O nome e a senha só podem ter caracteres do alfabeto latino."});
        QVERIFY(!form->signedIn());
        QVERIFY(ctl<QWidget>("PainelLogin")->isVisible());
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("access");
        QTest::addColumn<QString>("message");
        // An empty name is refused before any user is looked up; a user with only five access
        // letters gets the same message as an unknown one.
        QTest::newRow("empty name") << "" << "" << "Não foi informado o Nome do Usuário.";
        QTest::newRow("unknown user") << "Fulano" << "" << "Usuário Fulano não autorizado";
        QTest::newRow("access shorter than 6") << "BRUNO" << Access("BRUNO", true, 5) << "Usuário BRUNO não autorizado";
    }
    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, access);
        QFETCH(QString, message);
        // Only rows with access letters add a user, always with password "1".
        if (!access.isEmpty())
            addUser(name, "1", access);
        signIn(name, "1");
        QCOMPARE(messages->messages, QStringList{message});
        QVERIFY(!form->signedIn());
        QVERIFY(ctl<QWidget>("PainelLogin")->isVisible());
        // A refused sign-in writes no PARAMESP row.
        QCOMPARE(count("select count(*) N from PARAMESP"), 0);
    }

    void shortAccessLeavesFinancialReportsOff()
    {
        // Twenty-three letters and an empty password: the sign-in succeeds, but GroupBox9 stays
        // off while BitBtn1 is on.
        addUser("CARLA", "", Access("CARLA", true, 23));
        addWorkstation("02", "CARLA", "12345678000195");
        signIn("carla", "");
        QVERIFY(form->signedIn());
        QVERIFY(!ctl<QGroupBox>("GroupBox9")->isEnabled());
        QVERIFY(ctl<QPushButton>("BitBtn1")->isEnabled());
    }

    void noWorkstationEndsTheProgram()
    {
        // DANI has no workstation row: two messages, then the form closes.
        addUser("DANI", "1", Access("DANI", false));
        signIn("dani", "1");
        QCOMPARE(messages->messages.size(), 2);
        QCOMPARE(messages->messages[0],
                 QString("Não foi possível selecionar uma área de trabalho para o usuário \"DANI\". \r\rCausas "
                         "prováveis: \r\r  1) Na tabela \"Estacoes.db\" não foi incluída uma estação para o usuário "
                         "\"DANI\".\r     Obs: Criar também a área de trabalho física (pasta C:\\Zephiron\\InterfacXX) "
                         "para este usuário.\r  --> Favor contactar o suporte técnico da QVR SISTEMAS <--"));
        QCOMPARE(messages->messages[1], QString("Não foi identificada uma área de trabalho para o usuáro DANI"));
        QVERIFY(!form->isVisible());
    }

    void workstationWithoutStoreNumber()
    {
        addUser("EDU", "1", Access("EDU", false));
        // An empty CNPJ gives one message but still signs in; the title then shows only the mask
        // "../-" and DadosGer stays empty.
        addWorkstation("03", "EDU", "");
        signIn("EDU", "1");
        QCOMPARE(messages->messages, QStringList{"Erro na configuração da tabela ESTACOES:\rO campo CNPJ tabela "
                                                 "ESTACOES não foi preenchido para o a estação 03"});
        QVERIFY(form->signedIn());
        QVERIFY(form->windowTitle().endsWith("Estação: 03  Loja: ../-"));
        QVERIFY(DM().DadosGer.isEmpty());
    }

    void escapeBeforeSignInEndsTheProgram()
    {
        // Before sign-in, Escape closes the form.
        QTest::keyClick(ctl<QLineEdit>("EditNome"), Qt::Key_Escape);
        QVERIFY(!form->isVisible());
    }

    void escapeAfterSignInActsAsSair()
    {
        signIn("GERENTE", "1234");
        auto *memo5 = ctl<QWidget>("Memo5");
        // After sign-in the first Escape hides Memo5 and enables the report buttons again, and
        // only the second Escape closes the form.
        memo5->show();
        form->DisableReportButtons();
        QTest::keyClick(form, Qt::Key_Escape);
        QVERIFY(!memo5->isVisibleTo(form));
        QVERIFY(ctl<QPushButton>("BitBtn1")->isEnabled());
        QVERIFY(form->isVisible());
        QTest::keyClick(form, Qt::Key_Escape);
        QVERIFY(!form->isVisible());
    }

    void enterMovesToThePasswordThenSignsIn()
    {
        auto *name = ctl<QLineEdit>("EditNome");
        name->setFocus();
        name->setText("gerente");
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(name->text(), QString("GERENTE")); // upper-cased on leaving
        QTest::keyClicks(ctl<QLineEdit>("EditSenhaU"), "1234");
        QTest::keyClick(ctl<QLineEdit>("EditSenhaU"), Qt::Key_Return);
        QVERIFY(form->signedIn());
    }

    void unreachableDatabaseLeavesThePanelUsable()
    {
        // With sqlcon1 pointed at a missing file, the single message names it, and the panel and
        // OK button stay usable for another try.
        DM().sqlcon1.setDatabaseString(fixture->folder() + "/nao/existe.bd");
        signIn("GERENTE", "1234");
        QCOMPARE(messages->messages.size(), 1);
        QVERIFY2(messages->messages[0].contains("existe.bd"), qPrintable(messages->messages[0]));
        QVERIFY(ctl<QWidget>("PainelLogin")->isVisible());
        QVERIFY(ctl<QPushButton>("BotOkSenha")->isEnabled());
        QVERIFY(!form->signedIn());
    }

    // A central server that takes the connection and never answers: the real program gives
    // up at the limit the workstation sets, says which server, leaves nobody signed in, and
    // ends as soon as it is closed (the connect left waiting does not keep it).
    void serverThatNeverAnswersGivesUpAtTheLimit()
    {
        // It listens on a free local port and never accepts or answers.
        QTcpServer silent; // the system completes the connections; nobody answers them
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        const QString server = QString("127.0.0.1/%1").arg(silent.serverPort());
        exec("INSERT INTO PARAMESP (CODESPECIFICO, USUARIO) VALUES (1, 'GERENTE')");
        ScriptedProgram program(*fixture, "N", server);
        QProcessEnvironment limit;
        // The limit is in seconds, matching the "3 segundos" in the expected message.
        limit.insert("KORVINET_CONNECT_TIMEOUT", "3");
        QElapsedTimer run;
        run.start();
        const ScriptResult result
            = program.run(SignInAsGerente + "dump Form1\ndump PainelLogin\nclick BotCancSenha\n", limit);
        const qint64 elapsed = run.elapsed();
        qInfo("the run took %lld ms", elapsed);
        QCOMPARE(result.with("MESSAGE: "),
                 QStringList{"Não foi possível conectar ao banco de dados " + server
                             + ":C:\\zephiron\\DADOS\\zephiron.bd.\\rO servidor não respondeu em 3 segundos."});
        QCOMPARE(result.with("DUMP Form1 "), QStringList{"visible=1 enabled=1 text=Relatórios"});
        QVERIFY(result.with("DUMP PainelLogin ").value(0).startsWith("visible=1"));
        QCOMPARE(result.status, 3);
        // 12 s covers the 3 s limit plus starting and closing, and fails a run that waits on the
        // connection after Cancel.
        QVERIFY2(elapsed < 12000, qPrintable(QString::number(elapsed)));
    }
};

QTEST_MAIN(TestSignIn)
#include "test_signin.moc"
