#pragma once
// The main window Form1: its controls, laid out in form1.ui under the names the rest of
// the program uses, and the window-level commands (creation, activation, close, tab change,
// "&Sair", Esc).
#include "app/pendinglines.h"
#include "app/reportjob.h"
#include "output/showreports.h"
#include "platform/buildlock.h"
#include "reports/progress.h"
#include "reports/purchasesuggestion.h"
#include "reports/convenios.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

class QPushButton;
class MaskEdit;
struct CatalogueEntry;

namespace Ui {
class Form1;
}

class Form1 : public QWidget, public ProgressDisplay, public WaitDisplay, public SuggestionList {
    Q_OBJECT
public:
    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;

    // Window creation: places the controls, reads ZEPHIRON.INI from exeFolder and points
    // the main connection at the database. False when the file is missing: the program ends.
    bool Create(const QString &exeFolder);

    // A control by its name, for the scripted runs and the tests; the window's own code
    // reaches its controls through ui.
    template <typename T> T *control(const QString &name) const { return findChild<T *>(name); }

    // The 24 report buttons that are switched together.
    static const QStringList ReportButtonNames;
    void DisableReportButtons();
    void EnableReportButtons();

    // Progress display
    void BeginProgress() override;
    void SetRowCount(int rows) override;
    void Step(const QString &noun, int row, int rows) override;
    void SetStatus(const QString &text) override;
    void ShowWait(int maximum) override;
    void SetWaitPosition(int position) override;
    void HideWait() override;
    void HidePeriodPanel() override;
    void LetWaitMessagesRun() override;
    void ClearLog() override;
    void ShowLog() override;
    void appendLine(const QString &line) override;
    void EndProgress() override;
    void LetMessagesRun() override;

    // The purchase suggestion's list: Memo3 under its header Memo4.
    void ShowSuggestionList() override;
    void AppendSuggestionLine(const QString &line) override;

    // Sign-in
    void SignIn();
    QString FindWorkstation();
    void LoadUserParamRow();
    bool signedIn() const { return signedIn_; }

    // Report workflow: the catalogue's buttons, the parameter panels and their commands.
    void OpenPeriodPanel(int code);
    void OpenShortPeriodPanel(int code);
    void OpenDeliveryPanel(int code);
    void FillChoiceList();
    QString ProductKind() const;
    void DispatchReport();
    ReportJob DeliveryRouteJob();
    std::optional<ReportJob> PeriodPanelJob(int code);
    void BuildStatement(int code, const StatementRequest &request);
    int tag(const QWidget *panel) const;
    void setTag(QWidget *panel, int code);
    bool building() const { return building_; }

    // "&Sair", and Esc as the user presses it.
    void Sair();
    void Escape();
    // Ends the program as "&Sair" does; during a build, once the build has stopped.
    void RequestClose();
    // The end of the session (SIGTERM, SIGINT, SIGHUP): nothing waits for the server any more
    // (a build waiting for it stops as after Esc), then RequestClose.
    void EndSession();

    // Runs a command inside the general error handler.
    void runCommand(const QString &name, const std::function<void()> &command);
    // A button runs its command through runCommand, named by the button.
    void wireButton(QPushButton *button, const std::function<void()> &command);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // One build or export at a time: while a scope lives, other report commands are refused,
    // and Esc, "&Sair" or closing the window stop it at its next message pass.
    class BuildScope {
    public:
        explicit BuildScope(Form1 &form) : lock_(BuildLockFor()), building_(form.building_)
        {
            building_ = true;
            form.stopRequested_ = false;
        }
        ~BuildScope() { building_ = false; }
        BuildScope(const BuildScope &) = delete;
        BuildScope &operator=(const BuildScope &) = delete;

        // Another program of this account building for the same user waits, or says so.
        static BuildLock BuildLockFor();

    private:
        BuildLock lock_;
        bool &building_;
    };
    void applyFontsAndColours();
    void makeMemo2Menu();
    void wireCommands();
    void SwitchReportButtons(bool enabled);
    void Activated();
    void TabChanged();
    void CancelSignIn();
    void flushProgress();
    // Runs a report: its build off the window's thread while the window shows its progress
    // and what the job's flush gives of the build's own view, then its output. Passes on what
    // the build throws; false when the build had nothing to output.
    bool run(const ReportJob &job);
    void KeepAnsweringWhileWorking();
    // A statement or connect that has waited long for the server: said on the status line
    // of the progress panel, or under the sign-in panel when there is none; input is kept
    // to Esc, which cancels it.
    void ShowServerWait();
    void HideServerWait();
    void SetFinancialAccess(bool enabled);
    // A financial report asked for by a user without the financial letter: says so, true.
    // Checked where the builds start, whatever way led there (a button, Enter, a script).
    bool FinancialRefused();
    void wireReportCommands();
    void ClosePanels(std::initializer_list<QWidget *> panels);
    void ShowPanel(QWidget *panel, int code, const QRect &place);
    void ShowShortPeriodDates();
    void OpenReport(const CatalogueEntry &entry);
    void ReReadParamRow();
    void AddTitleSuffix();
    void TakeOpenersChoices();
    void MontarPeriodo();
    void MontarPeriodo3();
    void BuildCommissions(const QDate &initial, const QDate &final);
    void Bot_ImprimirClick();
    void MontarRED();
    void Cancelar(QWidget *panel);
    void Visualizar();
    void ShowStatement();
    void ActAtOnce(const QString &button);
    void ShowAverageTicket(const QDate &initial, const QDate &final);
    // What "&Imprimir" under the text report prints: the commissions or the average ticket.
    QString printedReport_;
    void CloseTextReport();
    void ExportContinuousUse();
    void HandOffCsv(const QString &file, const QStringList &lines);
    void OpenSuggestionPanel();
    void MontarSugestao();
    void ExportSuggestion();
    // The settlement history viewer on PainelLOG (form1_history.cpp).
    void wireHistoryCommands();
    void FitHistoryPanel();
    void OpenHistory();
    void VerHistorico();
    void Procurar();
    void ClearSearchHighlighting();
    void CloseHistory();
    void ImprimirTexto();
    void ExportarExcel();
    void NotAvailable(const QString &what);
    void StorePeriod(const MaskEdit *initialEdit, const MaskEdit *finalEdit, const QString &description);
    ReportViewer viewer() const;

    // The inactive clients of the tab "Clientes" (form1_clients.cpp).
    friend class ClientsResultPanel;
    void wireClientsCommands();
    void OpenInactiveClientsPanel();
    void MontarClientes();
    void VoltarClientes();
    void ImprimirClientes();

    std::unique_ptr<Ui::Form1> ui;

    bool signedIn_ = false;

    // Undoes a sign-in that did not go through to its end.
    class SignInAttempt {
    public:
        explicit SignInAttempt(Form1 &form);
        ~SignInAttempt();
        SignInAttempt(const SignInAttempt &) = delete;
        SignInAttempt &operator=(const SignInAttempt &) = delete;
        void complete() { completed_ = true; }

    private:
        Form1 &form_;
        QString caption_;
        QString databaseString_;
        bool completed_ = false;
    };
    bool financialAccess_ = false;
    bool building_ = false;
    const CatalogueEntry *opener_ = nullptr; // the report button that opened the panel
    std::atomic<bool> stopRequested_ = false; // the running build stops at its next row
    bool closeRequested_ = false; // and the window closes after it
    bool waitingForServer_ = false;
    bool cancelledBuild_ = false; // Esc cancelled a statement of the running build
    QObject *escOnly_ = nullptr;  // the input filter while waiting for the server
    // What a build reports between two looks of the window (a job's thread writes, the
    // window's reads).
    PendingLines pendingLog_;
    PendingLines pendingSuggestionLines_;
    std::mutex pendingLock_; // the status and the positions
    QString pendingStatus_;
    int pendingPosition_ = 0;
    int pendingWaitPosition_ = -1;
    QElapsedTimer sinceMessages_;
};
