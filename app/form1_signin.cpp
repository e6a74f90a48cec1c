// Sign-in on the panel PainelLogin: the user, the workstation, the move to the central
// server and the user's PARAMESP row.
#include "app/credential.h"
#include "app/form1.h"
#include "app/session.h"
#include "app/settings.h"
#include "app/widgets.h"
#include "data/columns.h"
#include "data/datamodule.h"
#include "data/format.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/messages.h"
#include "ui_form1.h"

#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

const QString Quote = QStringLiteral("\"");
const QString CR = QStringLiteral("\r");

// The name is shown as it was typed, before it is turned to upper case.
QString NotAuthorized(const QString &typed)
{
    return QStringLiteral("Usuário ") + typed + QStringLiteral(" não autorizado");
}

QString NoWorkstationMessage(const QString &user)
{
    return QStringLiteral("Não foi possível selecionar uma área de trabalho para o usuário ") + Quote + user + Quote
           + QStringLiteral(". ") + CR + CR + QStringLiteral("Causas prováveis: ") + CR + CR
           + QStringLiteral("  1) Na tabela ") + Quote + QStringLiteral("Estacoes.db") + Quote
           + QStringLiteral(" não foi incluída uma estação para o usuário ") + Quote + user + Quote + u'.' + CR
           + QStringLiteral("     Obs: Criar também a área de trabalho física (pasta C:\\Zephiron\\InterfacXX) para "
                            "este usuário.")
           + CR + QStringLiteral("  --> Favor contactar o suporte técnico da QVR SISTEMAS <--");
}

QString DadosGerMessage()
{
    return QStringLiteral("ERRO TENTANDO ABRIR A TABELA ") + Quote + QStringLiteral("DADOSGER") + Quote + u'.' + CR
           + QStringLiteral("Favor entrar em contato com o suporte técnico da QVR Sistemas.") + CR
           + QStringLiteral("ORIENTAÇÃO AO SUPORTE TÉCNICO: ") + CR + QStringLiteral("Execute a opção ") + Quote
           + QStringLiteral("Criar Cabeçalho de Relatório em DadosGer") + Quote
           + QStringLiteral(" no programa VELTRANIUM.EXE.");
}

// A null field gives empty text rather than a formatted date, so the edit stays blank.
QString ShortDate(const ClientDataset &dataset, const QString &field)
{
    return dataset.isNull(field) ? QString() : FormatDate(QStringLiteral("dd/mm/yy"), dataset.date(field));
}

} // namespace

void Form1::SignIn()
{
    Settings &settings = AppSettings();
    Session &session = AppSession();
    DataModule &dm = DM();
    // mkpath also succeeds when the LOG folder already exists, so this runs on every attempt.
    QDir().mkpath(WritableProgramFolder(settings) + QStringLiteral("LOG"));

    if (ui->EditNome->text().isEmpty()) {
        ShowMessage(QStringLiteral("Não foi informado o Nome do Usuário."));
        ui->EditNome->setFocus();
        return;
    }
    // Outside the Windows character set a character would become "?" and match the wrong user.
    if (!FitsWindows1252(ui->EditNome->text()) || !FitsWindows1252(ui->EditSenhaU->text())) {
        ShowMessage(QStringLiteral("O nome e a senha só podem ter caracteres do alfabeto latino."));
        return;
    }
    // The name is kept in upper case from here on: it is encoded, compared and stored as the
    // session user in upper case.
    const QString name = ui->EditNome->text().toUpper();
    // The encoded name is cut to 60 characters before the lookup, so the comparison below is made
    // against the same 60 characters.
    const QString encodedName = EncodeCredential(name).left(60);

    dm.Usuarios.close();
    dm.Usuarios.setCommandText("Select " + UsuariosColumns + " from USUARIOS where USUARIO = '"
                               + SqlQuote(encodedName) + "'");
    dm.Usuarios.open();
    // Sign-in goes on only when the row's USUARIO equals the encoded name. Anything else gets the
    // same message as an unknown user.
    if (dm.Usuarios.text(QStringLiteral("USUARIO")) != encodedName) {
        ShowMessage(NotAuthorized(ui->EditNome->text()));
        ui->EditNome->setFocus();
        dm.Usuarios.close();
        return;
    }
    // The access string is read before the password is checked, so it stays set in the session
    // even when the password is wrong.
    session.SessionAccess = dm.Usuarios.text(QStringLiteral("ACESSO")).left(40);
    const QString storedPassword = dm.Usuarios.text(QStringLiteral("SENHA")).left(20);
    // The typed password is upper-cased and encoded the same way as the name, then compared with
    // the first 20 characters of the stored SENHA.
    if (EncodeCredential(ui->EditSenhaU->text().toUpper()) != storedPassword) {
        ShowMessage(QStringLiteral("Senha incorreta. Tente novamente."));
        // Selected, so that the corrected password replaces the wrong one.
        ui->EditSenhaU->setFocus();
        ui->EditSenhaU->selectAll();
        dm.Usuarios.close();
        return;
    }
    // The financial reports open only to a user who may use the program at all.
    const bool financial = AccessTestPasses(session.SessionAccess, 24, 25, name);
    session.SessionAccess = dm.Usuarios.text(QStringLiteral("ACESSO")).left(40);
    dm.Usuarios.close();

    // A user who fails the test with 6 and 7 is turned away here, after Usuarios is closed and
    // before anything on the form changes.
    if (!AccessTestPasses(session.SessionAccess, 6, 7, name)) {
        ShowMessage(NotAuthorized(ui->EditNome->text()));
        ui->EditNome->setFocus();
        return;
    }
    // The attempt is created only after every check has passed, so the returns above have nothing
    // to undo. From here on, any return or exception before complete() makes its destructor
    // restore the panel, the caption and the connection string.
    SignInAttempt attempt(*this);
    SetFinancialAccess(financial);
    ui->PainelLogin->hide();
    ui->EditNome->clear();
    ui->EditSenhaU->clear();
    signedIn_ = true; // "Cancela" is no longer the cancel button
    ui->GroupBox11->show();
    EnableReportButtons();
    ui->BitBtn34->setEnabled(true);
    ui->BitBtn35->setEnabled(true);
    ui->Memo1->show();
    // The session user is cut to 60 characters and copied into the data module. FindWorkstation
    // and LoadUserParamRow read it from the session.
    session.SessionUser = name.left(60);
    dm.sessionUser = session.SessionUser;

    // FindWorkstation puts the session user back into EditNome, which was cleared above, so the
    // message can show the name. An empty result comes from no matching ESTACOES row or an empty
    // DATBASNAM. It closes the form, and attempt still rolls back when this returns.
    if (FindWorkstation().isEmpty()) {
        ShowMessage(QStringLiteral("Não foi identificada uma área de trabalho para o usuáro ")
                    + ui->EditNome->text().toUpper());
        close();
        return;
    }
    // This runs after FindWorkstation has set the workstation code and moved the connection to the
    // central server, so the PARAMESP row is read or created there.
    LoadUserParamRow();
    // The first report, never "&Sair" (a Space there would end the program).
    ui->BitBtn1->setFocus();

    // StoreCnpj comes from the ESTACOES row found above. When that field was empty, this query
    // asks for an empty CGC.
    dm.DadosGer.close();
    dm.DadosGer.setCommandText("Select " + DadosGerColumns + " from DADOSGER where CGC = '"
                               + SqlQuote(session.StoreCnpj) + "'");
    // A failure to open DADOSGER only shows the message; the sign-in still completes.
    try {
        dm.DadosGer.open();
    } catch (const DatabaseError &) {
        ShowMessage(DadosGerMessage());
    }
    // Reaching this line keeps the sign-in, because the destructor checks completed_ and then
    // leaves everything as it is.
    attempt.complete();
}

// The caption and the connection string are taken here, before FindWorkstation changes both, so a
// failed attempt can put them back.
Form1::SignInAttempt::SignInAttempt(Form1 &form)
    : form_(form), caption_(form.windowTitle()), databaseString_(DM().sqlcon1.databaseString())
{
}

// A sign-in that stops on its way (an error, a server that does not answer, Esc) leaves
// nobody signed in: no report of any kind, the caption and the connection as they were,
// and the panel to try again.
Form1::SignInAttempt::~SignInAttempt()
{
    // There is nothing to undo once the attempt has reached complete().
    if (completed_)
        return;
    form_.signedIn_ = false;
    form_.DisableReportButtons();
    form_.SetFinancialAccess(false);
    form_.ui->BitBtn34->setEnabled(false);
    form_.ui->BitBtn35->setEnabled(false);
    form_.ui->GroupBox11->hide();
    form_.setWindowTitle(caption_);
    DM().sqlcon1.setDatabaseString(databaseString_);
    form_.ui->PainelLogin->show();
    form_.ui->EditSenhaU->clear();
}

QString Form1::FindWorkstation()
{
    Session &session = AppSession();
    DataModule &dm = DM();
    // The code is cleared first, so a failed lookup leaves no code behind from an earlier sign-in.
    session.WorkstationCode.clear();
    ui->EditNome->setText(session.SessionUser);

    // Both sides are compared in upper case, so a USUARIO stored in any case matches.
    const QString user = session.SessionUser.toUpper();
    dm.Estacoes.close();
    dm.Estacoes.setCommandText(
        "Select ESTACAO, DATBASNAM, TIPO, ATCAIXA, ESVAZIAR, EMUSO, CAMINHOREQUISICAO, CAMINHOOM, CAMINHOECF, "
        "CAMINHOSEQUENCIAL1, CAMINHO2, ROTULO1, ROTULO2, ROTULO3, ROTULO4, ROTULO5, ROTULO6, USUARIO, CNPJ, "
        "BALANCOCORRENTE from ESTACOES where upper(USUARIO) = '"
        + SqlQuote(user) + "'");
    dm.Estacoes.open();
    // No matching row, or a row for a different user, shows the long message and returns an empty
    // name, which SignIn treats as a failure.
    if (dm.Estacoes.text(QStringLiteral("USUARIO")).toUpper() != user) {
        ShowMessage(NoWorkstationMessage(session.SessionUser));
        dm.Estacoes.close();
        return QString();
    }
    // The code is cut to 2 characters and the CNPJ to 18, while DATBASNAM is returned unchanged.
    session.WorkstationCode = dm.Estacoes.text(QStringLiteral("ESTACAO")).left(2);
    const QString result = dm.Estacoes.text(QStringLiteral("DATBASNAM"));
    session.StoreCnpj = dm.Estacoes.text(QStringLiteral("CNPJ")).left(18);
    // An empty CNPJ is only reported; the sign-in goes on with it.
    if (session.StoreCnpj.isEmpty())
        ShowMessage(QStringLiteral("Erro na configuração da tabela ESTACOES:") + CR
                    + QStringLiteral("O campo CNPJ tabela ESTACOES não foi preenchido para o a estação ")
                    + session.WorkstationCode);
    // The caption changes here, and SignInAttempt restores it if the sign-in does not complete.
    setWindowTitle(SignedInCaption(session.SessionUser, session.WorkstationCode, session.StoreCnpj));

    // From here on every statement goes to the central server.
    dm.sqlcon1.setDatabaseString(
        (AppSettings().CentralServerAddress + QStringLiteral(":C:\\zephiron\\DADOS\\zephiron.bd")).left(90));

    dm.ParamEsp.close();
    dm.ParamEsp.setCommandText("Select " + ParamEspColumns + " from PARAMESP Where USUARIO = '"
                               + SqlQuote(session.SessionUser) + "'");
    dm.ParamEsp.open();
    // This is the user's date range from PARAMESP. LoadUserParamRow, which runs after this, is
    // what creates the row when it is missing.
    ui->MaskEdit1->setText(ShortDate(dm.ParamEsp, QStringLiteral("DATAINICIAL")));
    ui->MaskEdit2->setText(ShortDate(dm.ParamEsp, QStringLiteral("DATAFINAL")));
    dm.ParamEsp.close();
    dm.Estacoes.close();
    return result;
}

void Form1::LoadUserParamRow()
{
    const Session &session = AppSession();
    ClientDataset &paramEsp = DM().ParamEsp;
    // An open that fails shows a message and returns, so no row is created and the edits below are
    // left untouched.
    try {
        paramEsp.close();
        paramEsp.setCommandText("select " + ParamEspColumns + " from PARAMESP where usuario = '"
                                + SqlQuote(session.SessionUser) + "'");
        paramEsp.open();
    } catch (const DatabaseError &) {
        ShowMessage(QStringLiteral("Não foi possível abrir a tabela PARAMESP no banco de dados. Favor verificar."));
        return;
    }
    // A user with no row gets one, with today's date and the current time as both start and end,
    // so the edits below have values to show.
    if (paramEsp.isEmpty()) {
        const QDateTime now = Now();
        paramEsp.append();
        paramEsp.setValue(QStringLiteral("USUARIO"), session.SessionUser);
        paramEsp.setValue(QStringLiteral("ESTACAO"), session.WorkstationCode);
        paramEsp.setValue(QStringLiteral("DATAINICIAL"), now.date());
        paramEsp.setValue(QStringLiteral("DATAFINAL"), now.date());
        paramEsp.setValue(QStringLiteral("HORAINICIAL"), now.time());
        paramEsp.setValue(QStringLiteral("HORAFINAL"), now.time());
        paramEsp.post();
    }
    // Null fields give empty text, and times use the hh:nn pattern.
    ui->MaskEditDataI->setText(ShortDate(paramEsp, QStringLiteral("DATAINICIAL")));
    ui->MaskEditHoraI
        ->setText(paramEsp.isNull("HORAINICIAL") ? QString() : FormatTime("hh:nn", paramEsp.time("HORAINICIAL")));
    ui->MaskEditHoraF
        ->setText(paramEsp.isNull("HORAFINAL") ? QString() : FormatTime("hh:nn", paramEsp.time("HORAFINAL")));
    paramEsp.close();
}
