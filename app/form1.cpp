#include "app/form1.h"

#include "app/errorhandler.h"
#include "app/logview.h"
#include "app/session.h"
#include "app/settings.h"
#include "app/widgets.h"
#include "data/columns.h"
#include "data/datamodule.h"
#include "platform/answering.h"
#include "platform/logon.h"
#include "platform/messages.h"
#include "ui_form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTabBar>

namespace {

const QString ServerWaitText = QStringLiteral("Aguardando o servidor de banco de dados... (Esc interrompe)");

// While the window waits for the server, of all input only Esc gets through: a click or
// another key would start a command in the middle of a statement.
class EscOnly : public QObject {
public:
    EscOnly(QObject *parent, std::function<void()> escape) : QObject(parent), escape_(std::move(escape)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            // Taken as a key, not as the window's shortcut: the wait itself answers it.
            if (key->key() == Qt::Key_Escape) {
                key->accept();
                if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
                    escape_();
            }
            return true;
        }
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
            return true;
        default:
            return false;
        }
    }

private:
    std::function<void()> escape_;
};

} // namespace

const QStringList Form1::ReportButtonNames = {
    "BitBtn1",  "btn1",     "BitBtn6",  "btn5",     "btn3",     "BitBtn3",  "btn2",     "btn6",
    "btn7",     "btn8",     "btn9",     "BitBtn2",  "btn4",     "BitBtn10", "BitBtn11", "BitBtn12",
    "BitBtn26", "BitBtn25", "BitBtn7",  "BitBtn9",  "BitBtn15", "BitBtn19", "BitBtn20", "BitBtn27"};

Form1::Form1(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::Form1>())
{
    // The controls are those of form1.ui. Designer keeps fonts in points and without
    // substitutes, and has no context menu for a plain widget: the fonts, the colours and
    // Memo2's menu are given here, the window's font first, for the controls to be made in it.
    setFont(PixelFont(QStringLiteral("MS Sans Serif"), 11));
    ui->setupUi(this);
    applyFontsAndColours();
    makeMemo2Menu();
    wireCommands();
    for (QPushButton *button : findChildren<QPushButton *>())
        button->installEventFilter(this);
    sinceMessages_.start();
    escOnly_ = new EscOnly(this, [this] { Escape(); });
    SetKeepAnswering([this] { KeepAnsweringWhileWorking(); });
    // A report job waits for the server on its own thread: the window says so on its own.
    SetWaitingHooks([this] { OnWindowThread([this] { ShowServerWait(); }); },
                    [this] { OnWindowThread([this] { HideServerWait(); }); });
}

Form1::~Form1()
{
    SetKeepAnswering(nullptr);
    SetWaitingHooks(nullptr, nullptr);
    if (waitingForServer_)
        qApp->removeEventFilter(escOnly_);
}

void Form1::KeepAnsweringWhileWorking()
{
    // Repaints and timers only: a click or a key waits for the build's own message pass,
    // where Esc stops the build, so nothing starts in the middle of a statement. Waiting for
    // the server, Esc alone gets through (EscOnly).
    if (sinceMessages_.elapsed() < 30)
        return;
    flushProgress();
    QApplication::processEvents(waitingForServer_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    sinceMessages_.restart();
}

void Form1::ShowServerWait()
{
    waitingForServer_ = true;
    qApp->installEventFilter(escOnly_);
    if (ui->PainelTermometro->isVisible()) {
        flushProgress();
        return;
    }
    // No progress panel (signing in, opening a panel): a line of its own, under the
    // sign-in panel when it is there.
    QLabel *label = ui->lblAguardeServidor;
    label->setText(ServerWaitText);
    const int width = label->fontMetrics().horizontalAdvance(ServerWaitText) + 24;
    const int top = ui->PainelLogin->isVisible() ? ui->PainelLogin->geometry().bottom() + 8 : height() - 40;
    label->setGeometry((this->width() - width) / 2, top, width, 24);
    Paint(label, InfoYellow);
    label->show();
    label->raise();
}

void Form1::HideServerWait()
{
    waitingForServer_ = false;
    qApp->removeEventFilter(escOnly_);
    ui->lblAguardeServidor->hide();
    flushProgress();
}

void Form1::applyFontsAndColours()
{
    QTabBar *tabs = ui->PageControl1->tabBar();
    tabs->setFont(PixelFont(QStringLiteral("MS Sans Serif"), 13, true));
    tabs->setStyleSheet(QStringLiteral("QTabBar::tab { color: #800000; padding: 3px 12px; }"));

    for (QWidget *panel : {ui->PainelRED, ui->PainelPeriodo, ui->PainelPeriodo3, ui->Painel_Sugestao_de_Compra,
                           ui->Painel_Aguarde})
        Paint(panel, MoneyGreen);
    Paint(ui->PainelTermometro, InfoYellow);
    // The other panels hide what lies under them in the window's own colour.
    for (QWidget *panel :
         {ui->PainelLogin, ui->PainelLOG, ui->PainelSelecioneMes, ui->PainelPeriodoClientes, ui->Panel5})
        Paint(panel, palette().color(QPalette::Window));

    ui->EditNome->setFont(PixelFont(QStringLiteral("MS Sans Serif"), 11, true));
    ui->EditSenhaU->setFont(ui->EditNome->font());
    ui->lblStatus->setFont(PixelFont(QStringLiteral("MS Sans Serif"), 11, true));
    TextColour(ui->lblStatus, Qt::red);
    ui->Label5->setFont(PixelFont(QStringLiteral("Arial"), 13, true));
    TextColour(ui->Label5, Maroon);
    ui->Label7->setFont(PixelFont(QStringLiteral("Arial"), 15, true));

    // The report group boxes, and their buttons in "MS Sans Serif" 13 pixels, in navy.
    for (QGroupBox *box : {ui->grp7, ui->GroupBox2, ui->GroupBox5, ui->GroupBox9, ui->GroupBox4, ui->GroupBox6,
                           ui->GroupBox7, ui->GroupBox8, ui->GroupBox10, ui->GroupBox11}) {
        box->setFont(PixelFont(QStringLiteral("Arial Rounded MT Bold"), 15, true));
        TextColour(box, Navy);
        for (QPushButton *button : box->findChildren<QPushButton *>()) {
            button->setFont(PixelFont(QStringLiteral("MS Sans Serif"), 13));
            TextColour(button, Navy);
        }
    }

    ui->Memo1->setFont(TextViewFont(13));
    for (QPlainTextEdit *view : {ui->Memo3, ui->Memo4})
        view->setFont(TextViewFont(13));
    ui->Memo5->setFont(TextViewFont(13));
    ui->Memo5->setFollowsEnd(false);
    ui->Memo2->setFont(TextViewFont(13));
    ui->Memo6->setFont(TextViewFont(16, true));
    Paint(ui->Memo4->viewport(), InfoYellow);
}

void Form1::makeMemo2Menu()
{
    auto *popup = new QMenu(ui->Memo2);
    popup->setObjectName(QStringLiteral("PopupMenu1"));
    popup->addAction(ui->ImprimirTexto1);
    connect(ui->Memo2, &QTextEdit::customContextMenuRequested, popup,
            [this, popup](const QPoint &at) { popup->exec(ui->Memo2->mapToGlobal(at)); });
}

void Form1::SetFinancialAccess(bool enabled)
{
    financialAccess_ = enabled;
    ui->GroupBox9->setEnabled(enabled);
    ui->BitBtn25->setEnabled(enabled);
    ui->BitBtn26->setEnabled(enabled);
}

bool Form1::FinancialRefused()
{
    if (financialAccess_ && signedIn_)
        return false;
    ShowMessage(QStringLiteral("O usuário %1 não tem acesso aos relatórios financeiros.").arg(AppSession().SessionUser));
    return true;
}

bool Form1::Create(const QString &exeFolder)
{
    Settings &settings = AppSettings();
    settings.AbcMaxMultiplier = QStringLiteral("50");
    ui->PainelLogin->setGeometry(215, 173, 331, 130);
    ui->Memo1->setGeometry(219, 26, 410, 514);
    resize(960, 580);
    ui->Memo5->setGeometry(0, 3, 937, 505);
    ui->BotSairPainelRel->setGeometry(863, 3, 78, 24);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    if (!ReadIniSettings(settings, exeFolder, IniFolders(exeFolder)))
        return false;
    ConfigureConnection(settings, DM().sqlcon1);
    // No report before sign-in: a build would run as the logon user. The continuous-use "2"
    // and "Excel" stay out of the report buttons' list (a build leaves them alone), but wait
    // for the sign-in as well.
    DisableReportButtons();
    ui->BitBtn34->setEnabled(false);
    ui->BitBtn35->setEnabled(false);
    // The system is asked for the logon name with room for 50 characters.
    AppSession().SessionUser = LogonName().left(50);
    return true;
}

void Form1::DisableReportButtons()
{
    SwitchReportButtons(false);
}

void Form1::EnableReportButtons()
{
    SwitchReportButtons(true);
}

void Form1::SwitchReportButtons(bool enabled)
{
    for (QPushButton *button : findChildren<QPushButton *>())
        if (ReportButtonNames.contains(button->objectName()))
            button->setEnabled(enabled);
}

// Progress display ---------------------------------------------------------------------

// A build may run on a job's thread: what shows on the window runs on the window's thread,
// in its order; the frequent reports (a step, a log line) are kept and shown when the window
// next looks (flushProgress).

void Form1::BeginProgress()
{
    OnWindowThread([this] {
        ui->lblStatus->setText(QString());
        ui->lblStatus->show();
        ui->PainelPeriodo->hide();
        {
            const std::lock_guard lock(pendingLock_);
            pendingStatus_ = QStringLiteral("Aguarde por favor...");
            pendingPosition_ = 0;
            ui->lblStatus->setText(pendingStatus_);
        }
        ui->PainelTermometro->setGeometry(rect());
        ui->PainelTermometro->show();
        ui->PainelTermometro->raise();
        // "&Sair" stays reachable above the progress panel: it stops the build.
        ui->Bot_Imprimir->raise();
        ui->BotSairPainelRel->raise();
        ui->Termometro->setMinimum(0);
        ui->Termometro->setProgress(0);
        QApplication::processEvents();
        sinceMessages_.restart();
    });
}

void Form1::SetRowCount(int rows)
{
    OnWindowThread([this, rows] { ui->Termometro->setMaximum(rows); });
}

void Form1::Step(const QString &noun, int row, int rows)
{
    {
        const std::lock_guard lock(pendingLock_);
        pendingPosition_ = row;
        pendingStatus_ = StepText(noun, row, rows);
    }
    LetMessagesRun();
}

void Form1::SetStatus(const QString &text)
{
    const std::lock_guard lock(pendingLock_);
    pendingStatus_ = text;
}

void Form1::ShowWait(int maximum)
{
    OnWindowThread([this, maximum] {
        ui->Gauge1->setMaximum(maximum);
        ui->Painel_Aguarde->setGeometry(5, 40, 376, 329);
        ui->Painel_Aguarde->show();
        ui->Painel_Aguarde->raise();
    });
}

void Form1::SetWaitPosition(int position)
{
    if (!InReportJob()) {
        ui->Gauge1->setProgress(position);
        return;
    }
    const std::lock_guard lock(pendingLock_);
    pendingWaitPosition_ = position;
}

void Form1::HideWait()
{
    OnWindowThread([this] {
        flushProgress();
        ui->Painel_Aguarde->hide();
    });
}

void Form1::HidePeriodPanel()
{
    OnWindowThread([this] { ui->PainelPeriodo3->hide(); });
}

void Form1::LetWaitMessagesRun()
{
    LetMessagesRun();
}

void Form1::ClearLog()
{
    OnWindowThread([this] {
        pendingLog_.clear();
        ui->Memo1->clear();
    });
}

void Form1::ShowLog()
{
    OnWindowThread([this] { ui->Memo1->show(); });
}

void Form1::appendLine(const QString &line)
{
    pendingLog_.add(line);
}

void Form1::EndProgress()
{
    OnWindowThread([this] {
        flushProgress();
        ui->PainelTermometro->hide();
    });
}

void Form1::flushProgress()
{
    const QStringList lines = pendingLog_.take();
    const QStringList suggestionLines = pendingSuggestionLines_.take();
    QString status;
    int position = 0;
    int waitPosition = -1;
    {
        const std::lock_guard lock(pendingLock_);
        status = pendingStatus_;
        position = pendingPosition_;
        std::swap(waitPosition, pendingWaitPosition_);
    }
    if (!lines.isEmpty())
        ui->Memo1->appendLines(lines);
    if (!suggestionLines.isEmpty())
        AppendKeepingPlace(ui->Memo3, suggestionLines.join(u'\n'));
    if (waitPosition >= 0)
        ui->Gauge1->setProgress(waitPosition);
    if (ui->PainelTermometro->isVisible()) {
        ui->Termometro->setProgress(position);
        ui->lblStatus->setText(waitingForServer_ ? ServerWaitText : status);
    }
}

void Form1::LetMessagesRun()
{
    // On a job's thread the window answers by itself: the build only looks whether it was
    // asked to stop.
    if (InReportJob()) {
        if (building_ && stopRequested_.exchange(false))
            throw BuildInterrupted();
        return;
    }
    // Repainting per row would bind a long build to the screen: at most every 30 ms.
    if (sinceMessages_.elapsed() < 30)
        return;
    flushProgress();
    QApplication::processEvents();
    sinceMessages_.restart();
    // Esc, "&Sair" or closing the window while the messages ran: the build stops here.
    if (building_ && stopRequested_.exchange(false))
        throw BuildInterrupted();
}

bool Form1::run(const ReportJob &job)
{
    bool built = false;
    RunAsJob([&] { built = job.build(); },
             [this, &job] {
                 flushProgress();
                 if (job.flush)
                     job.flush();
             });
    if (built && job.output)
        job.output();
    return built;
}

// Window-level commands ----------------------------------------------------------------

void Form1::wireCommands()
{
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this] { TabChanged(); });
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { Escape(); });
    connect(ui->BotSairPainelRel, &QPushButton::clicked, this,
            [this] { runCommand(QStringLiteral("BotSairPainelRel"), [this] { Sair(); }); });
    connect(ui->BotOkSenha, &QPushButton::clicked, this,
            [this] { runCommand(QStringLiteral("BotOkSenha"), [this] { SignIn(); }); });
    wireReportCommands();
    wireClientsCommands();
    wireHistoryCommands();
    connect(ui->BotCancSenha, &QPushButton::clicked, this,
            [this] { runCommand(QStringLiteral("BotCancSenha"), [this] { CancelSignIn(); }); });
    ui->EditNome->installEventFilter(this);
    // A double-click closes the text report, as "&Sair" does.
    ui->Memo5->viewport()->installEventFilter(this);
    ui->EditSenhaU->installEventFilter(this);
    for (QComboBox *list : findChildren<QComboBox *>())
        KeepEscapeInOpenList(list);
}

void Form1::wireButton(QPushButton *button, const std::function<void()> &command)
{
    connect(button, &QPushButton::clicked, this, [this, button, command] { runCommand(button->objectName(), command); });
}

void Form1::runCommand(const QString &name, const std::function<void()> &command)
{
    cancelledBuild_ = false;
    const auto saidAsStopped = [&] {
        try {
            command();
        } catch (const WorkCancelled &) {
            // Esc while the server did not answer: a build ends as any build the user stops.
            if (cancelledBuild_)
                throw BuildInterrupted();
            if (!signedIn_)
                throw WorkCancelled(
                    QStringLiteral("Entrada no sistema interrompida: o servidor de banco de dados não respondeu."));
            throw;
        }
    };
    // A build that failed must not leave its progress panel over the window.
    if (!RunGuarded(name, saidAsStopped) && ui->PainelTermometro->isVisible())
        EndProgress();
    // A close asked for during a build happens once the build has stopped.
    if (closeRequested_ && !building_) {
        closeRequested_ = false;
        RequestClose();
    }
}

void Form1::RequestClose()
{
    if (building_) {
        stopRequested_ = true;
        closeRequested_ = true;
        return;
    }
    DM().CDS2.close();
    close();
}

void Form1::EndSession()
{
    StopWaitingForTheServer();
    cancelledBuild_ = building_;
    RequestClose();
}

void Form1::Activated()
{
    // Only an empty name is filled: a name the user typed stays (after a wrong password the
    // message box's closing re-activates the window).
    if (ui->EditNome->text().isEmpty())
        ui->EditNome->setText(AppSession().SessionUser);
    // The password field keeps the focus it had (a wrong password put it there, and the
    // message box's closing re-activates the window): the next keys are the password's.
    if (ui->EditNome->isEnabled() && ui->PainelLogin->isVisible() && focusWidget() != ui->EditSenhaU)
        ui->EditNome->setFocus();
    // A build reads these on its own thread: they are left alone until it ends.
    if (building_)
        return;
    AppWorkflow().ExcludeConvenio = false;
    AppWorkflow().ByPaymentDate = false;
}

void Form1::TabChanged()
{
    ui->PainelRED->hide();
    ui->PainelPeriodo->hide();
}

void Form1::CancelSignIn()
{
    // Only while it is the cancel button, before sign-in.
    if (signedIn_)
        return;
    ui->PainelLogin->hide();
    close();
}

void Form1::Sair()
{
    // A text report still being written stops first; "&Sair" again then closes it.
    if (building_ && (ui->Memo3->isVisible() || ui->Memo5->isVisible())) {
        stopRequested_ = true;
        return;
    }
    if (ui->Memo3->isVisible()) {
        ui->Memo3->hide();
        ui->Memo4->hide();
    } else if (ui->Memo5->isVisible()) {
        CloseTextReport();
    } else {
        RequestClose();
    }
}

void Form1::Escape()
{
    // Waiting for a server that does not answer, Esc gives the statement or connect up.
    if (CancelWaitingWork()) {
        cancelledBuild_ = building_;
        stopRequested_ = building_;
        return;
    }
    // During a build Esc stops it; the program stays.
    if (building_) {
        stopRequested_ = true;
        return;
    }
    if (!signedIn_) {
        ui->BotCancSenha->click();
        return;
    }
    // The "Cancelar" of the panel that is open takes Esc; with none open, "&Sair".
    const std::pair<QWidget *, QPushButton *> cancels[] = {
        {ui->PainelPeriodo, ui->BitBtn5},         {ui->PainelPeriodo3, ui->BitBtn14},
        {ui->PainelRED, ui->BotCancRED},          {ui->PainelPeriodoClientes, ui->BitBtn31},
        {ui->Painel_Sugestao_de_Compra, ui->BitBtn22}};
    for (const auto &[panel, cancel] : cancels) {
        if (panel->isVisibleTo(this) && cancel->isEnabled()) {
            cancel->click();
            return;
        }
    }
    // A hidden "&Sair" (the inactive clients' list and the history viewer hide it) takes no Esc.
    if (!ui->BotSairPainelRel->isHidden())
        ui->BotSairPainelRel->click();
}

void Form1::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Activated();
    QWidget::changeEvent(event);
}

void Form1::showEvent(QShowEvent *event)
{
    // The window becomes active when it is first shown.
    if (!event->spontaneous())
        Activated();
    QWidget::showEvent(event);
}

void Form1::closeEvent(QCloseEvent *event)
{
    // The program does not end under a running build: the build stops first.
    if (building_) {
        RequestClose();
        event->ignore();
        return;
    }
    DM().ParamEsp.close();
    event->accept();
}

void Form1::resizeEvent(QResizeEvent *event)
{
    ui->PageControl1->setGeometry(rect());
    if (ui->PainelTermometro->isVisible())
        ui->PainelTermometro->setGeometry(rect());
    QWidget::resizeEvent(event);
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->Memo5->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        CloseTextReport();
        return true;
    }
    // The wheel over the suggestion's heading scrolls the list under it, which the heading follows.
    if (watched == ui->Memo4->viewport() && event->type() == QEvent::Wheel) {
        QCoreApplication::sendEvent(ui->Memo3->viewport(), event);
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick
        && (watched == ui->Memo3->viewport() || watched == ui->Memo4->viewport())) {
        ui->Memo3->hide();
        ui->Memo4->hide();
        return true;
    }
    if (watched == ui->EditNome && event->type() == QEvent::FocusOut)
        ui->EditNome->setText(ui->EditNome->text().toUpper());
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter on a focused button clicks it, as on Windows.
            if (auto *button = qobject_cast<QPushButton *>(watched)) {
                button->click();
                return true;
            }
            if (watched == ui->EditNome) {
                ui->EditSenhaU->setFocus();
                return true;
            }
            if (watched == ui->EditSenhaU) {
                runCommand(QStringLiteral("EditSenhaU"), [this] { SignIn(); });
                return true;
            }
            if (auto *edit = qobject_cast<QWidget *>(watched); edit && edit != ui->EditNome) {
                edit->setFocus();
                focusNextChild();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
