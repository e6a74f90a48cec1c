// The report catalogue on the window: the report buttons, wired from reports/catalogue.h,
// the three parameter panels, "Montar Relatório", "Visualizar", "Exportar - Excel",
// "Cancelar" and the dispatch to the builders and the report engine.
#include "app/form1.h"
#include "app/script.h"
#include "app/session.h"
#include "app/settings.h"
#include "app/widgets.h"
#include "data/columns.h"
#include "data/datamodule.h"
#include "data/format.h"
#include "output/rm.h"
#include "output/spreadsheetexport.h"
#include "platform/cp1252.h"
#include "platform/answering.h"
#include "platform/messages.h"
#include "reports/abccurve.h"
#include "reports/averageticket.h"
#include "reports/cashmovement.h"
#include "reports/catalogue.h"
#include "reports/commissions.h"
#include "reports/continuoususe.h"
#include "reports/convenios.h"
#include "output/csvhandoff.h"
#include "platform/clock.h"
#include "reports/deliveryroute.h"
#include "reports/orderlists.h"
#include "reports/referrals.h"
#include "ui_form1.h"

#include <QApplication>
#include <QScrollBar>

namespace {

const QString NotAvailableText = QStringLiteral("O relatório \"%1\" ainda não está disponível nesta versão.");

QString ShortDateText(const ClientDataset &dataset, const QString &field)
{
    return dataset.isNull(field) ? QString() : FormatDate(QStringLiteral("dd/mm/yy"), dataset.date(field));
}

// The typed dd/mm/yy as the statements want it, mm/dd/yy; a date that is not valid raises.
QString SqlDate(const QString &typed)
{
    return FormatDate(QStringLiteral("mm/dd/yy"), ParseShortDate(typed));
}

} // namespace

int Form1::tag(const QWidget *panel) const
{
    return panel->property("Tag").toInt();
}

void Form1::setTag(QWidget *panel, int code)
{
    panel->setProperty("Tag", code);
}

ReportViewer Form1::viewer() const
{
    return ReportViewer{DM(), RM(), AppSession().SessionUser, AppWorkflow().ReportTitle};
}

void Form1::NotAvailable(const QString &what)
{
    ShowMessage(NotAvailableText.arg(what));
}

void Form1::wireReportCommands()
{
    // Each report button as its catalogue row says: the report's panel, or word that the
    // report comes in a later version.
    for (QPushButton *button : findChildren<QPushButton *>()) {
        const CatalogueEntry *entry = FindCatalogueEntry(button->objectName());
        if (!entry)
            continue;
        connect(button, &QPushButton::clicked, this, [this, button, entry] {
            runCommand(button->objectName(), [this, button, entry] {
                if (entry->builder == Builder::Ready && entry->panel == ReportPanel::None)
                    ActAtOnce(button->objectName());
                else if (entry->builder == Builder::Ready)
                    OpenReport(*entry);
                else
                    NotAvailable(button->text().remove(u'&'));
            });
        });
    }
    wireButton(ui->BitBtn4, [this] { MontarPeriodo(); });
    wireButton(ui->BitBtn13, [this] { MontarPeriodo3(); });
    wireButton(ui->BotMontaRED, [this] { MontarRED(); });
    wireButton(ui->BitBtn5, [this] { Cancelar(ui->PainelPeriodo); });
    wireButton(ui->BitBtn14, [this] { Cancelar(ui->PainelPeriodo3); });
    wireButton(ui->BotCancRED, [this] { Cancelar(ui->PainelRED); });
    wireButton(ui->BitBtn31, [this] { Cancelar(ui->PainelPeriodoClientes); });
    wireButton(ui->BitBtn23, [this] { Visualizar(); });
    wireButton(ui->BitBtn8, [this] { Visualizar(); });
    wireButton(ui->btn_Excel, [this] { ExportarExcel(); });
    wireButton(ui->btn_ExcelPainelRED, [this] { ExportarExcel(); });
    wireButton(ui->BitBtn21, [this] { MontarSugestao(); });
    wireButton(ui->BitBtn22, [this] { ui->Painel_Sugestao_de_Compra->hide(); });
    wireButton(ui->Bot_Imprimir, [this] { Bot_ImprimirClick(); });

    // Enter in the period edits moves on to the next control; it never builds.
    for (QWidget *edit : std::initializer_list<QWidget *>{ui->MaskEdit1, ui->MaskEdit3, ui->MaskEdit7, ui->MaskEdit2,
                                                          ui->MaskEdit4, ui->MaskEdit9, ui->DBComboBox1,
                                                          ui->MaskEditDataI, ui->MaskEditHoraI, ui->MaskEditHoraF,
                                                          ui->MaskEdit6, ui->MaskEdit5, ui->MaskEdit8})
        edit->installEventFilter(this);
    // The heading moves sideways with the suggestion's columns.
    connect(ui->Memo3->horizontalScrollBar(), &QScrollBar::valueChanged, ui->Memo4->horizontalScrollBar(),
            &QScrollBar::setValue);
    // A double click on the suggestion's list puts it away, as "&Sair" does.
    ui->Memo3->viewport()->installEventFilter(this);
    ui->Memo4->viewport()->installEventFilter(this);
    for (QWidget *panel : {ui->PainelPeriodo, ui->PainelPeriodo3, ui->PainelRED})
        setTag(panel, 0);
    ui->DBComboBox1->setEditable(true);
    // The choice list takes typing as well as picking; a typed name is not added to it.
    ui->ComboBox1->setEditable(true);
    ui->ComboBox1->setInsertPolicy(QComboBox::NoInsert);
}

void Form1::OpenReport(const CatalogueEntry &entry)
{
    if (building_ || (entry.financial && FinancialRefused()))
        return;
    if (entry.panel == ReportPanel::Own) {
        if (entry.button == QLatin1String("BitBtn20"))
            OpenSuggestionPanel();
        else if (entry.button == QLatin1String("BitBtn29"))
            OpenInactiveClientsPanel();
        else if (entry.button == QLatin1String("BitBtn15"))
            OpenHistory();
        return;
    }
    opener_ = &entry;
    TakeOpenersChoices();
    if (entry.closesCDS2)
        DM().CDS2.close();
    DM().ParamEsp.close();
    if (entry.panel == ReportPanel::RED) {
        OpenDeliveryPanel(entry.code);
    } else if (entry.panel == ReportPanel::Periodo || entry.panel == ReportPanel::Periodo3Held) {
        OpenPeriodPanel(entry.code);
        if (entry.list != ChoiceList::None)
            FillChoiceList();
    }
    ReReadParamRow();
    if (entry.panel == ReportPanel::Periodo3)
        OpenShortPeriodPanel(entry.code);
    // The first date edit of the panel that is open takes the focus.
    MaskEdit *first = entry.panel == ReportPanel::RED       ? ui->MaskEditDataI
                      : ui->PainelPeriodo3->isVisible() ? ui->MaskEdit3
                                                        : ui->MaskEdit1;
    if (first->isVisible())
        first->setFocus();
}

// The title and the options are exactly those of the button that opened the panel,
// whatever happened since ("Cancelar", another panel, an error box, the window's
// re-activation), so that a title always matches its rows.
void Form1::TakeOpenersChoices()
{
    if (!opener_)
        return;
    ReportWorkflow &workflow = AppWorkflow();
    if (opener_->title)
        workflow.setReportTitle(QString::fromUtf8(opener_->title));
    workflow.ExcludeConvenio = opener_->options & ReportOption::ExcludeConvenio;
    workflow.ByPaymentDate = opener_->options & ReportOption::ByPaymentDate;
    workflow.OnlyUnpaid = opener_->options & ReportOption::OnlyUnpaid;
    workflow.OnlyPaid = opener_->options & ReportOption::OnlyPaid;
}

void Form1::ReReadParamRow()
{
    ClientDataset &paramEsp = DM().ParamEsp;
    paramEsp.close();
    paramEsp.setCommandText("Select " + ParamEspColumns + " from ParamEsp where Usuario = '"
                            + SqlQuote(AppSession().SessionUser) + "'");
    paramEsp.open();
    if (paramEsp.isEmpty())
        paramEsp.append();
    else
        paramEsp.edit();
    ui->DBComboBox1->setEditText(paramEsp.text(QStringLiteral("DESCRICAO")));
}

void Form1::ClosePanels(std::initializer_list<QWidget *> panels)
{
    for (QWidget *panel : panels) {
        setTag(panel, 0);
        panel->hide();
    }
}

void Form1::ShowPanel(QWidget *panel, int code, const QRect &place)
{
    setTag(panel, code);
    panel->setGeometry(place);
    panel->show();
    panel->raise();
}

void Form1::ShowShortPeriodDates()
{
    const ClientDataset &paramEsp = DM().ParamEsp;
    const bool filled = paramEsp.active() && !paramEsp.isEmpty();
    ui->MaskEdit3->setText(filled ? ShortDateText(paramEsp, "DATAINICIAL") : QString());
    ui->MaskEdit4->setText(filled ? ShortDateText(paramEsp, "DATAFINAL") : QString());
    ui->MaskEdit3->setFocus();
}

void Form1::OpenPeriodPanel(int code)
{
    if (code == 2 || code == 3 || code == 4 || code == 5 || code == 6 || code == 8) {
        ui->Label3->setVisible(code != 8);
        ui->ComboBox1->setVisible(code != 8);
        ClosePanels({ui->PainelPeriodo3, ui->PainelRED});
        ShowPanel(ui->PainelPeriodo, code, QRect(190, 120, 379, 233));
        return;
    }
    // The codes without a choice list are held by the hidden PainelPeriodo.
    setTag(ui->PainelPeriodo, code);
    ui->PainelPeriodo->hide();
    ClosePanels({ui->PainelRED});
    ShowPanel(ui->PainelPeriodo3, 0, QRect(180, 120, 377, 170));
    // The callers run this while the user's row is closed: the dates stay empty.
    ShowShortPeriodDates();
}

void Form1::OpenShortPeriodPanel(int code)
{
    ClosePanels({ui->PainelPeriodo, ui->PainelRED});
    ShowPanel(ui->PainelPeriodo3, code, QRect(180, 120, 377, 170));
    ShowShortPeriodDates();
}

void Form1::OpenDeliveryPanel(int code)
{
    ClosePanels({ui->PainelPeriodo3, ui->PainelPeriodo});
    ShowPanel(ui->PainelRED, code, QRect(190, 120, 379, 219));
}

void Form1::FillChoiceList()
{
    const int code = tag(ui->PainelPeriodo);
    QString statement, column;
    if (code == 4 || code == 8) {
        ui->Label3->setText(QStringLiteral("Atendente"));
        ui->Label3->adjustSize();
        statement = QStringLiteral("Select Vendedor from TabVend order by Vendedor");
        column = QStringLiteral("Vendedor");
    }
    if (code == 2 || code == 3 || code == 5 || code == 6 || code == 12) {
        ui->Label3->setText(QStringLiteral("Convênio"));
        ui->Label3->adjustSize();
        statement = QStringLiteral("Select Convenio from Convenio order by Convenio");
        column = QStringLiteral("Convenio");
    }
    if (statement.isEmpty())
        return;
    ClientDataset &query = DM().SQLQuery1;
    query.close();
    query.setCommandText(statement);
    query.open();
    auto *list = ui->ComboBox1;
    list->clear();
    list->addItem(QString());
    for (query.first(); !query.eof(); query.next())
        list->addItem(query.text(column));
    query.close();
}

QString Form1::ProductKind() const
{
    if (ui->rbManipulados->isChecked())
        return QStringLiteral("Manipul");
    if (ui->rbRevenda->isChecked())
        return QStringLiteral("Revenda");
    return QString();
}

void Form1::AddTitleSuffix()
{
    const QString kind = ProductKind();
    if (!kind.isEmpty())
        AppWorkflow().setReportTitle(AppWorkflow().ReportTitle + QStringLiteral(" - ") + kind);
}

void Form1::StorePeriod(const MaskEdit *initialEdit, const MaskEdit *finalEdit, const QString &typedDescription)
{
    const QString initial = SqlDate(initialEdit->maskedText());
    const QString final = SqlDate(finalEdit->maskedText());
    // The database keeps its texts in the Windows character set: the server would refuse
    // any other character with a message of its own, in English.
    if (!FitsWindows1252(typedDescription))
        throw ConversionError(QStringLiteral("O nome escolhido só pode ter caracteres do alfabeto latino."));
    // DESCRICAO holds 80 characters; the filters take the first 40 of them.
    const QString description = typedDescription.left(80);
    const QString user = SqlQuote(AppSession().SessionUser);
    // The box bound to the row shows what the row now holds, as the builder will read it.
    ui->DBComboBox1->setEditText(description);
    if (description.isEmpty())
        DM().sqlcon1.execute("UPDATE PARAMESP SET DATAINICIAL = '" + initial + "', DATAFINAL = '" + final
                             + "', DESCRICAO = '' " + "WHERE USUARIO = '" + user + "'");
    else
        DM().sqlcon1.execute("UPDATE PARAMESP SET DATAINICIAL = '" + initial + "', DATAFINAL = '" + final
                             + "', DESCRICAO = '" + SqlQuote(description) + "' WHERE USUARIO = '" + user + "'");
}

void Form1::MontarPeriodo()
{
    if (building_)
        return;
    // From the period stored on: the same user's build in another program comes first.
    const BuildLock lock = BuildScope::BuildLockFor();
    TakeOpenersChoices();
    AddTitleSuffix();
    ReportWorkflow &workflow = AppWorkflow();
    workflow.AttendantFilter.clear();
    workflow.ConvenioFilter.clear();
    const int code = tag(ui->PainelPeriodo);
    const QString choice = ui->ComboBox1->currentText();
    if (code == 4)
        workflow.AttendantFilter = choice.left(40);
    if (code == 2 || code == 3 || code == 5 || code == 6)
        workflow.ConvenioFilter = choice.left(40);
    StorePeriod(ui->MaskEdit1, ui->MaskEdit2, choice);
    ui->PainelPeriodo->hide();
    repaint();
    DispatchReport();
}

void Form1::MontarPeriodo3()
{
    if (building_)
        return;
    const BuildLock lock = BuildScope::BuildLockFor();
    ui->Bot_Imprimir->hide();
    AppWorkflow().AttendantFilter.clear();
    AppWorkflow().ConvenioFilter.clear();
    StorePeriod(ui->MaskEdit3, ui->MaskEdit4, QString());
    ui->PainelPeriodo->hide();
    repaint();
    switch (tag(ui->PainelPeriodo3)) {
    case 1: {
        // A build like those of DispatchReport: one at a time, stopped by Esc or "&Sair".
        const BuildScope build(*this);
        const int code = tag(ui->PainelPeriodo3);
        const AbcCurveRequest request{AppSession().SessionUser, AppSettings().AbcMaxMultiplier,
                                      [this] { OnWindowThread([this] { ui->PainelPeriodo3->hide(); }); }};
        // The curve shows its report itself, between its two steps.
        const AbcCurveView view{[this] { OnWindowThread([this] { ShowStatement(); }); },
                                [this] { OnWindowThread([this] { ui->lblStatus->hide(); }); }};
        run({[&] {
            RunAbcCurve(DM(), *this, code, request, view);
            return true;
        }});
        return;
    }
    case 2: {
        if (FinancialRefused())
            return;
        const BuildScope build(*this);
        const QDate initial = ParseShortDate(ui->MaskEdit3->maskedText());
        const QDate final = ParseShortDate(ui->MaskEdit4->maskedText());
        run({[&] {
                 BuildCashMovementByPaymentMethod(DM(), initial, final);
                 return true;
             },
             [] {
                 RM().ApplyPageSettings();
                 RM().RunReport(QStringLiteral("MovCaixaFP"));
             }});
        return;
    }
    case 3:
        if (FinancialRefused())
            return;
        ShowAverageTicket(ParseShortDate(ui->MaskEdit3->maskedText()), ParseShortDate(ui->MaskEdit4->maskedText()));
        return;
    default:
        break;
    }
    if (tag(ui->PainelPeriodo) == 12) {
        BuildCommissions(ParseShortDate(ui->MaskEdit3->maskedText()), ParseShortDate(ui->MaskEdit4->maskedText()));
        return;
    }
    DispatchReport();
}

namespace {

// The commission report on the window: its text in Memo5, which covers the report buttons
// until "&Imprimir" or "&Sair".
// The build may run on a job's thread: the view changes on the window's thread.
class Memo5Display : public CommissionDisplay {
public:
    Memo5Display(Form1 &form, Ui::Form1 &ui) : form_(form), ui_(ui) {}
    // A build that stops half-way leaves the text it made.
    ~Memo5Display() override { flush(); }

    void DisableReportButtons() override { OnWindowThread([this] { form_.DisableReportButtons(); }); }
    void PeriodAccepted() override { OnWindowThread([this] { ui_.PainelPeriodo3->hide(); }); }
    void ShowText() override
    {
        OnWindowThread([this] {
            pending_.clear();
            ui_.Memo5->clear();
            ui_.Memo5->show();
            ui_.Memo5->raise();
        });
    }
    // The lines reach the view in batches, when the window gets its turn.
    void AddLine(const QString &line) override { pending_.add(line); }
    void LetMessagesRun() override
    {
        if (!InReportJob())
            flush();
        form_.LetMessagesRun();
    }
    void ReportReady() override
    {
        OnWindowThread([this] {
            flush();
            ui_.Memo5->showFromTheStart();
            ui_.Bot_Imprimir->show();
            ui_.Bot_Imprimir->raise();
            ui_.Painel_Aguarde->hide();
        });
    }

    // On the window's thread: every line given so far.
    void flush() { ui_.Memo5->appendLines(pending_.take()); }

private:
    Form1 &form_;
    Ui::Form1 &ui_;
    PendingLines pending_;
};

} // namespace

void Form1::BuildCommissions(const QDate &initial, const QDate &final)
{
    const BuildScope build(*this);
    printedReport_ = QStringLiteral("RelComissao");
    Memo5Display display(*this, *ui);
    // A refused period shows no text report: nothing is left for the locked buttons to guard.
    const CommissionRequest request{initial, final, AppSettings().RealGainCommissionPct, Now()};
    try {
        const bool built =
            run({[&] { return BuildCommissionReport(DM(), display, request); }, {}, [&display] { display.flush(); }});
        if (!built)
            EnableReportButtons();
    } catch (const DatabaseError &) {
        // A text cut short by the server must not stay up looking like the whole report.
        CloseTextReport();
        throw;
    }
}

// "&Imprimir": the rows and totals the last build stored, with the user's period; under the
// average ticket, its figures and chart.
void Form1::Bot_ImprimirClick()
{
    if (building_)
        return;
    EnableReportButtons();
    if (printedReport_ == u"TicketMedio") {
        RM().RvSystem1.previewMaximized = true;
        RM().ApplyPageSettings();
        RM().RunReport(printedReport_);
        return;
    }
    ClientDataset &paramEsp = DM().ParamEsp;
    paramEsp.close();
    paramEsp.setCommandText(QStringLiteral("select CODESPECIFICO, USUARIO, ESTACAO, DATAINICIAL, DATAFINAL, "
                                           "HORAINICIAL, HORAFINAL, DESCRICAO from PARAMESP where USUARIO = '")
                            + SqlQuote(AppSession().SessionUser) + "'");
    paramEsp.open();
    RM().RvSystem1.previewMaximized = true;
    // The rows as the server now holds them; the totals as the build showed them.
    DM().RelComis.close();
    RM().RunReport(QStringLiteral("RelComissao"));
}

void Form1::MontarRED()
{
    if (building_)
        return;
    const BuildLock lock = BuildScope::BuildLockFor();
    const QString date = SqlDate(ui->MaskEditDataI->maskedText());
    // An hour that is no hour stops here like a bad date: nothing stored, the panel stays.
    const QString initialHour = TypedHour(ui->MaskEditHoraI->maskedText());
    const QString finalHour = TypedHour(ui->MaskEditHoraF->maskedText());
    DM().sqlcon1.execute("UPDATE PARAMESP SET DATAINICIAL = '" + date + "', HORAINICIAL = '" + SqlQuote(initialHour)
                         + "', HORAFINAL = '" + SqlQuote(finalHour) + "' WHERE USUARIO = '"
                         + SqlQuote(AppSession().SessionUser) + "'");
    ui->PainelRED->hide();
    repaint();
    DispatchReport();
}

BuildLock Form1::BuildScope::BuildLockFor()
{
    return BuildLock(DM().sqlcon1.databaseString(), AppSession().SessionUser);
}

// Each build runs off the window's thread; its report is shown on the window's, once built.
void Form1::DispatchReport()
{
    const BuildScope build(*this);
    ClearLog();
    if (tag(ui->PainelRED) == 1)
        run(DeliveryRouteJob());
    if (const std::optional<ReportJob> job = PeriodPanelJob(tag(ui->PainelPeriodo)))
        run(*job);
    ui->lblStatus->hide();
    QApplication::processEvents();
}

ReportJob Form1::DeliveryRouteJob()
{
    const DeliveryRouteRequest route{AppSession().SessionUser, AppSettings().SettleInQuoteOption,
                                     ui->MaskEditDataI->maskedText(), ui->MaskEditHoraI->maskedText(),
                                     ui->MaskEditHoraF->maskedText()};
    return {[this, route] {
                BuildDeliveryRoute(DM(), *this, route);
                return true;
            },
            [this] { ShowListReport(viewer(), QStringLiteral("PainelRED"), 1); }};
}

// The reports of the period panel, by its code; none for a code without one.
std::optional<ReportJob> Form1::PeriodPanelJob(int code)
{
    const QString kind = ui->rbManipulados->isChecked() ? QStringLiteral("M")
                         : ui->rbRevenda->isChecked()   ? QStringLiteral("R")
                                                        : QString();
    const OrderListRequest orders{AppSession().SessionUser, AppSettings().SettleInQuoteOption, kind};
    const StatementRequest statement{AppSession().SessionUser, AppSettings().SettleInQuoteOption, kind};
    const auto showList = [this, code] { ShowListReport(viewer(), QStringLiteral("PainelPeriodo"), code); };
    switch (code) {
    case 4:
        return ReportJob{[this, orders] { return BuildOrderListByAttendant(DM(), *this, AppWorkflow(), orders); },
                         showList};
    case 8:
        return ReportJob{[this, orders] {
                             BuildOrderListByDate(DM(), *this, AppWorkflow(), orders);
                             return true;
                         },
                         showList};
    case 2:
    case 3:
    case 5:
    case 6:
    case 7:
    case 72:
        return ReportJob{[this, code, statement] {
                             BuildStatement(code, statement);
                             return true;
                         },
                         [this] { ShowStatement(); }};
    case 11: {
        const ReferralsRequest referrals{AppSession().SessionUser, AppSettings().SettleInQuoteOption,
                                         ui->MaskEdit3->maskedText(), ui->MaskEdit4->maskedText()};
        // The panel goes once its period is accepted; the list's report is shown either way.
        return ReportJob{[this, referrals] {
                             if (BuildReferralsByRepresentative(DM(), *this, referrals))
                                 OnWindowThread([this] { ui->PainelPeriodo3->hide(); });
                             return true;
                         },
                         showList};
    }
    default:
        return std::nullopt;
    }
}

// The convênio statements and the continuous-use list, by the period panel's code.
void Form1::BuildStatement(int code, const StatementRequest &request)
{
    ReportWorkflow &workflow = AppWorkflow();
    switch (code) {
    case 2:
        BuildUnsettledFormulaStatement(DM(), *this, workflow, request);
        break;
    case 3:
        BuildSettledFormulaStatement(DM(), *this, workflow, request);
        break;
    case 5:
        BuildUnsettledOrderStatement(DM(), *this, workflow, request);
        break;
    case 6:
        BuildSettledOrderStatement(DM(), *this, workflow, request);
        break;
    default:
        BuildContinuousUseList(DM(), *this, workflow, request);
        break;
    }
}

void Form1::Cancelar(QWidget *panel)
{
    DM().ParamEsp.cancel();
    DM().ParamEsp.close();
    panel->hide();
}

void Form1::Visualizar()
{
    if (building_)
        return;
    auto *red = ui->PainelRED;
    auto *periodo = ui->PainelPeriodo;
    if (red->isVisible()) {
        red->hide();
        ShowListReport(viewer(), QStringLiteral("PainelRED"), tag(ui->PainelRED));
    }
    if (periodo->isVisible()) {
        TakeOpenersChoices();
        AddTitleSuffix();
        periodo->hide();
        // The order lists by date (code 8) are list reports too: re-shown as such.
        const int code = tag(ui->PainelPeriodo);
        if (code == 4 || code == 8)
            ShowListReport(viewer(), QStringLiteral("PainelPeriodo"), code);
        else
            ShowStatement();
    }
}

// The statement reports take the convênio from the box bound to the user's stored choice.
void Form1::ShowStatement()
{
    AppWorkflow().ConvenioFilter = ui->DBComboBox1->currentText().left(40);
    ShowStatementReport(viewer(), tag(ui->PainelPeriodo), tag(ui->PainelPeriodo3), AppWorkflow().ConvenioFilter);
}

void Form1::ExportarExcel()
{
    if (building_)
        return;
    TakeOpenersChoices();
    AddTitleSuffix();
    ui->PainelPeriodo->hide();
    const BuildScope build(*this);
    // The delivery panel exports the route; the period panel's code says what else.
    const int code = ui->PainelRED->isVisible() ? 0 : tag(ui->PainelPeriodo);
    const SpreadsheetRequest request{code, AppSession().SessionUser, ui->DBComboBox1->currentText(),
                                     AppSettings().ExcelProgramPath, ScriptRunner::spreadsheetPath()};
    run({[&] {
        ExportToSpreadsheet(DM(), *this, AppWorkflow(), request);
        return true;
    }});
}

// The buttons that act without a panel.
void Form1::ActAtOnce(const QString &button)
{
    if (building_)
        return;
    // An export reads the staging rows off the window's thread: one at a time, like a build.
    const BuildScope build(*this);
    if (button == u"BitBtn35")
        ExportContinuousUse();
    else if (button == u"BitBtn24")
        ExportSuggestion();
}

// The continuous-use list as a file for the spreadsheet program, from whatever the
// staging table holds.
void Form1::ExportContinuousUse()
{
    QStringList lines;
    run({[&] {
             lines = ContinuousUseCsvLines(DM(), *this, AppSession().SessionUser);
             return true;
         },
         [&] { HandOffCsv(ContinuousUseCsvPath(Now()), lines); }});
}

void Form1::HandOffCsv(const QString &file, const QStringList &lines)
{
    SaveCsvFile(file, lines);
    HandOffToSpreadsheet(file, AppSettings().ExcelProgramPath);
}

// The average ticket in the text view; the report buttons stay off until it is closed. A
// build that stops (a message, an error) gives the buttons back at once.
void Form1::ShowAverageTicket(const QDate &initial, const QDate &final)
{
    DisableReportButtons();
    struct GiveBack {
        Form1 &form;
        bool shown = false;
        ~GiveBack()
        {
            if (!shown)
                form.EnableReportButtons();
        }
    } giveBack{*this};
    QStringList lines;
    const QDateTime now = Now();
    giveBack.shown = run({[&] {
                              lines = BuildAverageTicket(DM(), *this, initial, final, now);
                              return !lines.isEmpty();
                          },
                          [&] {
                              ui->Memo5->clear();
                              ui->Memo5->appendLines(lines);
                              ui->Memo5->showFromTheStart();
                              ui->Memo5->show();
                              ui->Memo5->raise();
                              // "&Imprimir" prints the same figures with their chart.
                              printedReport_ = QStringLiteral("TicketMedio");
                              ui->Bot_Imprimir->show();
                              ui->Bot_Imprimir->raise();
                          }});
}

// Closes the text report ("&Sair" or a double-click on it) and gives the report buttons back.
void Form1::CloseTextReport()
{
    EnableReportButtons();
    ui->Memo5->hide();
    ui->Bot_Imprimir->hide();
}

void Form1::OpenSuggestionPanel()
{
    QWidget *panel = ui->Painel_Sugestao_de_Compra;
    panel->setGeometry(192, 32, 417, 287);
    const QDate today = Today();
    ui->MaskEdit6->setText(FormatDate(QStringLiteral("dd/mm/yy"), today.addDays(30)));
    ui->MaskEdit5->setText(FormatDate(QStringLiteral("dd/mm/yy"), today.addDays(-730)));
    ui->MaskEdit8->setText(FormatDate(QStringLiteral("dd/mm/yy"), today.addDays(-1)));
    panel->show();
    panel->raise();
    ui->MaskEdit6->setFocus();
}

void Form1::ShowSuggestionList()
{
    OnWindowThread([this] {
        ui->Memo4->setGeometry(0, 34, 937, 34);
        ui->Memo3->setGeometry(0, 67, 937, 425);
        ui->Memo4->show();
        ui->Memo3->show();
        ui->Memo4->raise();
        ui->Memo3->raise();
        ui->Painel_Sugestao_de_Compra->hide();
    });
}

void Form1::AppendSuggestionLine(const QString &line)
{
    if (!InReportJob()) {
        AppendKeepingPlace(ui->Memo3, line);
        return;
    }
    pendingSuggestionLines_.add(line);
}

// "Montar Relatório" of the suggestion panel: the list, SUGEST_COMPRA and the report
// "Sugestao"; from then on the rows can go to the spreadsheet program.
void Form1::MontarSugestao()
{
    if (building_)
        return;
    const BuildScope build(*this);
    const SuggestionRequest request{ui->MaskEdit6->maskedText(), ui->MaskEdit5->maskedText(),
                                    ui->MaskEdit8->maskedText(), AppSettings().CentralServerAddress};
    run({[&] { return BuildPurchaseSuggestion(DM(), *this, request); },
         [this] {
             ShowFromTheStart(ui->Memo3);
             ShowFromTheStart(ui->Memo4);
             RM().ApplyPageSettings();
             RM().RunReport(QStringLiteral("Sugestao"));
             ui->BitBtn24->setEnabled(true);
         }});
}

// The user's last suggestion (anyone's, on a database whose SUGEST_COMPRA has no user
// column), as a file for the spreadsheet program.
void Form1::ExportSuggestion()
{
    QStringList lines;
    run({[&] {
             lines = SuggestionCsvLines(DM(), *this);
             return true;
         },
         [&] { HandOffCsv(SuggestionCsvPath(Now()), lines); }});
}
