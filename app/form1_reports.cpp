// The report catalogue on the window: the report buttons, the three parameter panels,
// "Montar Relatório", "Visualizar", "Exportar - Excel", "Cancelar" and the dispatch to
// the builders and the report engine.
#include "app/form1.h"
#include "app/session.h"
#include "app/settings.h"
#include "app/widgets.h"
#include "data/columns.h"
#include "data/datamodule.h"
#include "data/format.h"
#include "output/rm.h"
#include "platform/messages.h"
#include "reports/orderlists.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

enum class PanelKind { Periodo, Short, Delivery };
enum Option { None = 0, Exclude = 1, ByPayment = 2, Unpaid = 4, Paid = 8 };
enum class ChoiceList { None, Attendants, Convenios };

struct CatalogueEntry {
    const char *button;
    PanelKind panel;
    int code;
    const char *title; // nullptr: the title stays as it is
    int options;
    ChoiceList list;
    bool closesCDS2;
};

namespace {

// The report buttons whose builders the program has. The others say that their report is
// not available yet.
const CatalogueEntry Catalogue[] = {
    {"BitBtn6", PanelKind::Periodo, 4, "Data Pedido", None, ChoiceList::Attendants, false},
    {"btn1", PanelKind::Periodo, 4, "Data Pedido / Sem Convênio", Exclude, ChoiceList::Attendants, false},
    {"btn5", PanelKind::Periodo, 4, "Quitados / Atendente", Paid, ChoiceList::Attendants, false},
    {"btn3", PanelKind::Periodo, 4, "Quit./Atend. s/ Convênios", Paid | Exclude, ChoiceList::Attendants, false},
    {"btn2", PanelKind::Periodo, 4, "Data do Pagamento", ByPayment, ChoiceList::Attendants, false},
    {"btn7", PanelKind::Periodo, 4, "Data Pagto/Sem Convênio", Exclude | ByPayment, ChoiceList::Attendants, false},
    {"btn6", PanelKind::Periodo, 4, "Não Quitados", Unpaid, ChoiceList::Attendants, false},
    {"btn4", PanelKind::Periodo, 4, "Em Aberto / Sem Convênios", Unpaid | Exclude, ChoiceList::Attendants, false},
    {"BitBtn3", PanelKind::Periodo, 8, "Quitados sem Convênios", Paid | Exclude, ChoiceList::Attendants, false},
};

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

int Form1::tag(const QString &panel) const
{
    return control<QWidget>(panel)->property("Tag").toInt();
}

void Form1::setTag(const QString &panel, int code)
{
    control<QWidget>(panel)->setProperty("Tag", code);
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
    for (const CatalogueEntry &entry : Catalogue) {
        auto *button = control<QPushButton>(QString::fromLatin1(entry.button));
        button->disconnect(this);
        connect(button, &QPushButton::clicked, this,
                [this, &entry] { runCommand(QString::fromLatin1(entry.button), [this, &entry] { OpenReport(entry); }); });
    }
    const auto wire = [this](const char *name, std::function<void()> command) {
        connect(control<QPushButton>(QString::fromLatin1(name)), &QPushButton::clicked, this,
                [this, name, command] { runCommand(QString::fromLatin1(name), command); });
    };
    wire("BitBtn4", [this] { MontarPeriodo(); });
    wire("BitBtn13", [this] { MontarPeriodo3(); });
    wire("BotMontaRED", [this] { MontarRED(); });
    wire("BitBtn5", [this] { Cancelar(QStringLiteral("PainelPeriodo")); });
    wire("BitBtn14", [this] { Cancelar(QStringLiteral("PainelPeriodo3")); });
    wire("BotCancRED", [this] { Cancelar(QStringLiteral("PainelRED")); });
    wire("BitBtn31", [this] { Cancelar(QStringLiteral("PainelPeriodoClientes")); });
    wire("BitBtn23", [this] { Visualizar(); });
    wire("BitBtn8", [this] { Visualizar(); });
    wire("btn_Excel", [this] { ExportarExcel(); });
    wire("btn_ExcelPainelRED", [this] { ExportarExcel(); });

    // Enter in the period edits moves on to the next control; it never builds.
    for (const char *name : {"MaskEdit1", "MaskEdit3", "MaskEdit7", "MaskEdit2", "MaskEdit4", "MaskEdit9", "DBComboBox1",
                             "MaskEditDataI", "MaskEditHoraI", "MaskEditHoraF"})
        control<QWidget>(QString::fromLatin1(name))->installEventFilter(this);
    for (const char *panel : {"PainelPeriodo", "PainelPeriodo3", "PainelRED"})
        setTag(QString::fromLatin1(panel), 0);
    control<QComboBox>(QStringLiteral("DBComboBox1"))->setEditable(true);
    // The choice list takes typing as well as picking; a typed name is not added to it.
    auto *choice = control<QComboBox>(QStringLiteral("ComboBox1"));
    choice->setEditable(true);
    choice->setInsertPolicy(QComboBox::NoInsert);
}

void Form1::OpenReport(const CatalogueEntry &entry)
{
    if (building_)
        return;
    opener_ = &entry;
    TakeOpenersChoices();
    if (entry.closesCDS2)
        DM().CDS2.close();
    DM().ParamEsp.close();
    if (entry.panel == PanelKind::Delivery) {
        OpenDeliveryPanel(entry.code);
    } else if (entry.panel == PanelKind::Periodo) {
        OpenPeriodPanel(entry.code);
        if (entry.list != ChoiceList::None)
            FillChoiceList();
    }
    ReReadParamRow();
    if (entry.panel == PanelKind::Short)
        OpenShortPeriodPanel(entry.code);
    // The first date edit of the panel that is open takes the focus.
    const QString first = entry.panel == PanelKind::Delivery                                 ? "MaskEditDataI"
                          : control<QWidget>(QStringLiteral("PainelPeriodo3"))->isVisible() ? "MaskEdit3"
                                                                                             : "MaskEdit1";
    if (QWidget *edit = control<QWidget>(first); edit->isVisible())
        edit->setFocus();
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
    workflow.ExcludeConvenio = opener_->options & Exclude;
    workflow.ByPaymentDate = opener_->options & ByPayment;
    workflow.OnlyUnpaid = opener_->options & Unpaid;
    workflow.OnlyPaid = opener_->options & Paid;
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
    control<QComboBox>(QStringLiteral("DBComboBox1"))->setEditText(paramEsp.text(QStringLiteral("DESCRICAO")));
}

void Form1::ClosePanels(const QStringList &panels)
{
    for (const QString &panel : panels) {
        setTag(panel, 0);
        control<QWidget>(panel)->hide();
    }
}

void Form1::ShowPanel(const QString &panel, int code, const QRect &place)
{
    setTag(panel, code);
    auto *shown = control<QWidget>(panel);
    shown->setGeometry(place);
    shown->show();
    shown->raise();
}

void Form1::ShowShortPeriodDates()
{
    const ClientDataset &paramEsp = DM().ParamEsp;
    const bool filled = paramEsp.active() && !paramEsp.isEmpty();
    control<MaskEdit>(QStringLiteral("MaskEdit3"))->setText(filled ? ShortDateText(paramEsp, "DATAINICIAL") : QString());
    control<MaskEdit>(QStringLiteral("MaskEdit4"))->setText(filled ? ShortDateText(paramEsp, "DATAFINAL") : QString());
    control<QWidget>(QStringLiteral("MaskEdit3"))->setFocus();
}

void Form1::OpenPeriodPanel(int code)
{
    if (code == 2 || code == 3 || code == 4 || code == 5 || code == 6 || code == 8) {
        control<QWidget>(QStringLiteral("Label3"))->setVisible(code != 8);
        control<QWidget>(QStringLiteral("ComboBox1"))->setVisible(code != 8);
        ClosePanels({QStringLiteral("PainelPeriodo3"), QStringLiteral("PainelRED")});
        ShowPanel(QStringLiteral("PainelPeriodo"), code, QRect(190, 120, 379, 233));
        return;
    }
    // The codes without a choice list are held by the hidden PainelPeriodo.
    setTag(QStringLiteral("PainelPeriodo"), code);
    control<QWidget>(QStringLiteral("PainelPeriodo"))->hide();
    ClosePanels({QStringLiteral("PainelRED")});
    ShowPanel(QStringLiteral("PainelPeriodo3"), 0, QRect(180, 120, 377, 170));
    // The callers run this while the user's row is closed: the dates stay empty.
    ShowShortPeriodDates();
}

void Form1::OpenShortPeriodPanel(int code)
{
    ClosePanels({QStringLiteral("PainelPeriodo"), QStringLiteral("PainelRED")});
    ShowPanel(QStringLiteral("PainelPeriodo3"), code, QRect(180, 120, 377, 170));
    ShowShortPeriodDates();
}

void Form1::OpenDeliveryPanel(int code)
{
    ClosePanels({QStringLiteral("PainelPeriodo3"), QStringLiteral("PainelPeriodo")});
    ShowPanel(QStringLiteral("PainelRED"), code, QRect(190, 120, 379, 219));
}

void Form1::FillChoiceList()
{
    const int code = tag(QStringLiteral("PainelPeriodo"));
    QString statement, column;
    if (code == 4 || code == 8) {
        control<QLabel>(QStringLiteral("Label3"))->setText(QStringLiteral("Atendente"));
        control<QLabel>(QStringLiteral("Label3"))->adjustSize();
        statement = QStringLiteral("Select Vendedor from TabVend order by Vendedor");
        column = QStringLiteral("Vendedor");
    }
    if (code == 2 || code == 3 || code == 5 || code == 6 || code == 12) {
        control<QLabel>(QStringLiteral("Label3"))->setText(QStringLiteral("Convênio"));
        control<QLabel>(QStringLiteral("Label3"))->adjustSize();
        statement = QStringLiteral("Select Convenio from Convenio order by Convenio");
        column = QStringLiteral("Convenio");
    }
    if (statement.isEmpty())
        return;
    ClientDataset &query = DM().SQLQuery1;
    query.close();
    query.setCommandText(statement);
    query.open();
    auto *list = control<QComboBox>(QStringLiteral("ComboBox1"));
    list->clear();
    list->addItem(QString());
    for (query.first(); !query.eof(); query.next())
        list->addItem(query.text(column));
    query.close();
}

QString Form1::ProductKind() const
{
    if (control<QRadioButton>(QStringLiteral("rbManipulados"))->isChecked())
        return QStringLiteral("Manipul");
    if (control<QRadioButton>(QStringLiteral("rbRevenda"))->isChecked())
        return QStringLiteral("Revenda");
    return QString();
}

void Form1::AddTitleSuffix()
{
    const QString kind = ProductKind();
    if (!kind.isEmpty())
        AppWorkflow().setReportTitle(AppWorkflow().ReportTitle + QStringLiteral(" - ") + kind);
}

void Form1::StorePeriod(const QString &initialEdit, const QString &finalEdit, const QString &description)
{
    const QString initial = SqlDate(control<MaskEdit>(initialEdit)->maskedText());
    const QString final = SqlDate(control<MaskEdit>(finalEdit)->maskedText());
    const QString user = SqlQuote(AppSession().SessionUser);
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
    TakeOpenersChoices();
    AddTitleSuffix();
    ReportWorkflow &workflow = AppWorkflow();
    workflow.AttendantFilter.clear();
    workflow.ConvenioFilter.clear();
    const int code = tag(QStringLiteral("PainelPeriodo"));
    const QString choice = control<QComboBox>(QStringLiteral("ComboBox1"))->currentText();
    if (code == 4)
        workflow.AttendantFilter = choice.left(40);
    if (code == 2 || code == 3 || code == 5 || code == 6)
        workflow.ConvenioFilter = choice.left(40);
    StorePeriod(QStringLiteral("MaskEdit1"), QStringLiteral("MaskEdit2"), choice);
    control<QWidget>(QStringLiteral("PainelPeriodo"))->hide();
    repaint();
    DispatchReport();
}

void Form1::MontarPeriodo3()
{
    if (building_)
        return;
    control<QWidget>(QStringLiteral("Bot_Imprimir"))->hide();
    AppWorkflow().AttendantFilter.clear();
    AppWorkflow().ConvenioFilter.clear();
    StorePeriod(QStringLiteral("MaskEdit3"), QStringLiteral("MaskEdit4"), QString());
    control<QWidget>(QStringLiteral("PainelPeriodo"))->hide();
    repaint();
    switch (tag(QStringLiteral("PainelPeriodo3"))) {
    case 1:
        NotAvailable(QStringLiteral("Curva ABC de matérias primas"));
        return;
    case 2:
        NotAvailable(QStringLiteral("Movimento de Caixa por Período"));
        return;
    case 3:
        NotAvailable(QStringLiteral("Ticket médio"));
        return;
    default:
        break;
    }
    if (tag(QStringLiteral("PainelPeriodo")) == 12) {
        NotAvailable(QStringLiteral("Comissões"));
        return;
    }
    DispatchReport();
}

void Form1::MontarRED()
{
    if (building_)
        return;
    const QString date = SqlDate(control<MaskEdit>(QStringLiteral("MaskEditDataI"))->maskedText());
    DM().sqlcon1.execute("UPDATE PARAMESP SET DATAINICIAL = '" + date + "', HORAINICIAL = '"
                         + control<MaskEdit>(QStringLiteral("MaskEditHoraI"))->maskedText() + "', HORAFINAL = '"
                         + control<MaskEdit>(QStringLiteral("MaskEditHoraF"))->maskedText() + "' WHERE USUARIO = '"
                         + SqlQuote(AppSession().SessionUser) + "'");
    control<QWidget>(QStringLiteral("PainelRED"))->hide();
    repaint();
    DispatchReport();
}

void Form1::DispatchReport()
{
    building_ = true;
    stopRequested_ = false;
    // One build at a time: other report commands are refused until this one ends.
    struct EndBuild {
        bool &flag;
        ~EndBuild() { flag = false; }
    } endBuild{building_};
    ClearLog();
    OrderListRequest request{AppSession().SessionUser, AppSettings().SettleInQuoteOption,
                             control<QRadioButton>(QStringLiteral("rbManipulados"))->isChecked() ? QStringLiteral("M")
                             : control<QRadioButton>(QStringLiteral("rbRevenda"))->isChecked()  ? QStringLiteral("R")
                                                                                                 : QString()};
    if (tag(QStringLiteral("PainelRED")) == 1)
        NotAvailable(QStringLiteral("Rota"));
    switch (tag(QStringLiteral("PainelPeriodo"))) {
    case 4:
        ClearLog();
        if (BuildOrderListByAttendant(DM(), *this, AppWorkflow(), request))
            ShowListReport(viewer(), QStringLiteral("PainelPeriodo"), 4);
        break;
    case 8:
        ClearLog();
        BuildOrderListByDate(DM(), *this, AppWorkflow(), request);
        ShowListReport(viewer(), QStringLiteral("PainelPeriodo"), 8);
        break;
    case 2:
    case 3:
    case 5:
    case 6:
        NotAvailable(QStringLiteral("Convênios"));
        break;
    case 7:
    case 72:
        NotAvailable(QStringLiteral("Uso Contínuo"));
        break;
    case 11:
        NotAvailable(QStringLiteral("Indicações médicas"));
        break;
    default:
        break;
    }
    lblStatus->hide();
    QApplication::processEvents();
}

void Form1::Cancelar(const QString &panel)
{
    DM().ParamEsp.cancel();
    DM().ParamEsp.close();
    control<QWidget>(panel)->hide();
}

void Form1::Visualizar()
{
    if (building_)
        return;
    auto *red = control<QWidget>(QStringLiteral("PainelRED"));
    auto *periodo = control<QWidget>(QStringLiteral("PainelPeriodo"));
    if (red->isVisible()) {
        red->hide();
        ShowListReport(viewer(), QStringLiteral("PainelRED"), tag(QStringLiteral("PainelRED")));
    }
    if (periodo->isVisible()) {
        TakeOpenersChoices();
        AddTitleSuffix();
        periodo->hide();
        // The order lists by date (code 8) are list reports too: re-shown as such.
        const int code = tag(QStringLiteral("PainelPeriodo"));
        if (code == 4 || code == 8)
            ShowListReport(viewer(), QStringLiteral("PainelPeriodo"), code);
        else
            ShowStatementReport(viewer(), code, tag(QStringLiteral("PainelPeriodo3")),
                                control<QComboBox>(QStringLiteral("DBComboBox1"))->currentText());
    }
}

void Form1::ExportarExcel()
{
    TakeOpenersChoices();
    AddTitleSuffix();
    control<QWidget>(QStringLiteral("PainelPeriodo"))->hide();
    ShowMessage(QStringLiteral("A exportação para o Excel ainda não está disponível nesta versão."));
}
