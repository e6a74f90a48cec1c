#include "app/form1.h"

#include "app/errorhandler.h"
#include "app/session.h"
#include "app/settings.h"
#include "app/widgets.h"
#include "data/columns.h"
#include "data/datamodule.h"
#include "platform/logon.h"
#include "platform/messages.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QTextEdit>

namespace {

const QColor Navy(0, 0, 128);
const QColor Maroon(128, 0, 0);
const QColor MoneyGreen(192, 220, 192);
const QColor InfoYellow(255, 255, 225);

void Paint(QWidget *w, const QColor &background)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, background);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Coloured text where the control is usable; disabled controls keep the grey of the style.
void TextColour(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::WindowText, colour);
        p.setColor(group, QPalette::ButtonText, colour);
    }
    w->setPalette(p);
}

QFont PixelFont(const QString &family, int pixels, bool bold = false)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The fixed-width font of the text views: Consolas where there is one.
QFont TextViewFont(int pixels, bool bold = false)
{
    QFont font = PixelFont(QStringLiteral("Consolas"), pixels, bold);
    font.setStyleHint(QFont::Monospace);
    if (!QFontDatabase::families().contains(QStringLiteral("Consolas")))
        font.setFamilies({QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
    return font;
}

template <typename T> T *Named(T *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

QWidget *Panel(QWidget *parent, const QString &name, QRect place, const QColor &colour, bool visible)
{
    auto *panel = Named(new QFrame(parent), name);
    static_cast<QFrame *>(panel)->setFrameShape(QFrame::Panel);
    static_cast<QFrame *>(panel)->setFrameShadow(QFrame::Raised);
    panel->setGeometry(place);
    Paint(panel, colour);
    panel->setVisible(visible);
    return panel;
}

// A title strip along the top of its panel that follows the panel's width.
class TitleBar : public QLabel {
public:
    TitleBar(QWidget *panel, const QString &name, const QString &caption, int height = 26)
        : QLabel(caption, panel), height_(height)
    {
        setObjectName(name);
        setAlignment(Qt::AlignCenter);
        Paint(this, Navy);
        TextColour(this, Qt::white);
        setFont(PixelFont(QStringLiteral("Arial"), 13, true));
        panel->installEventFilter(this);
        fit();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            fit();
        return false;
    }

private:
    void fit() { setGeometry(1, 1, parentWidget()->width() - 2, height_); }
    int height_;
};

QPushButton *Button(QWidget *parent, const QString &name, const QString &caption, QRect place)
{
    auto *button = Named(new QPushButton(caption, parent), name);
    button->setGeometry(place);
    button->setAutoDefault(false);
    return button;
}

QLabel *Label(QWidget *parent, const QString &name, const QString &caption, QPoint at)
{
    auto *label = Named(new QLabel(caption, parent), name);
    label->move(at);
    label->adjustSize();
    return label;
}

MaskEdit *DateEdit(QWidget *parent, const QString &name, QRect place, const QString &mask = "!99/99/00;1;_")
{
    auto *edit = Named(new MaskEdit(mask, parent), name);
    edit->setGeometry(place);
    return edit;
}

// "Ultimo Relatório Montado": re-show or export the report built last.
void LastBuiltBox(QWidget *panel, const QString &name, QRect place, const QString &viewName, QRect viewPlace,
                  const QString &excelName, QRect excelPlace)
{
    auto *box = Named(new QGroupBox(QStringLiteral("Ultimo Relatório Montado"), panel), name);
    box->setGeometry(place);
    Button(box, viewName, QStringLiteral("Visualizar"), viewPlace)->setToolTip(QStringLiteral("Reimprimir último relatório."));
    Button(box, excelName, QStringLiteral("Exportar - Excel"), excelPlace)
        ->setToolTip(QStringLiteral(" Criar planilha - Último relatório montado. "));
}

QGroupBox *ReportBox(QWidget *parent, const QString &name, const QString &caption, QRect place)
{
    auto *box = Named(new QGroupBox(caption, parent), name);
    box->setGeometry(place);
    box->setFont(PixelFont(QStringLiteral("Arial Rounded MT Bold"), 15, true));
    TextColour(box, Navy);
    return box;
}

// Buttons inside the report group boxes: "MS Sans Serif" 13 pixels in navy.
QPushButton *ReportButton(QGroupBox *box, const QString &name, const QString &caption, QRect place)
{
    QPushButton *button = Button(box, name, caption, place);
    button->setFont(PixelFont(QStringLiteral("MS Sans Serif"), 13));
    TextColour(button, Navy);
    return button;
}

QPlainTextEdit *TextView(QWidget *parent, const QString &name, QRect place, int pixels = 13, bool bold = false)
{
    auto *view = Named(new QPlainTextEdit(parent), name);
    view->setGeometry(place);
    view->setFont(TextViewFont(pixels, bold));
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setVisible(false);
    return view;
}

} // namespace

const QStringList Form1::ReportButtonNames = {
    "BitBtn1",  "btn1",     "BitBtn6",  "btn5",     "btn3",     "BitBtn3",  "btn2",     "btn6",
    "btn7",     "btn8",     "btn9",     "BitBtn2",  "btn4",     "BitBtn10", "BitBtn11", "BitBtn12",
    "BitBtn26", "BitBtn25", "BitBtn7",  "BitBtn9",  "BitBtn15", "BitBtn19", "BitBtn20", "BitBtn27"};

Form1::Form1(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Relatórios"));
    setFont(PixelFont(QStringLiteral("MS Sans Serif"), 11));
    resize(1027, 580);
    buildControls();
    wireCommands();
    for (QPushButton *button : findChildren<QPushButton *>())
        button->installEventFilter(this);
    sinceMessages_.start();
}

Form1::~Form1() = default;

void Form1::buildControls()
{
    PageControl1 = Named(new QTabWidget(this), QStringLiteral("PageControl1"));
    auto *orders = Named(new QWidget, QStringLiteral("Pedidos"));
    auto *clients = Named(new QWidget, QStringLiteral("Clientes"));
    PageControl1->addTab(orders, QStringLiteral("Diversos"));
    PageControl1->addTab(clients, QStringLiteral("Clientes"));
    PageControl1->tabBar()->setFont(PixelFont(QStringLiteral("MS Sans Serif"), 13, true));
    PageControl1->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { color: #800000; padding: 3px 12px; }"));
    buildOrdersTab(orders);
    buildClientsTab(clients);

    buildLoginPanel();
    buildParameterPanels();
    buildProgressPanel();

    auto *sair = Button(this, QStringLiteral("BotSairPainelRel"), QStringLiteral("&Sair"), QRect(863, 3, 78, 24));
    sair->raise();
    Button(this, QStringLiteral("Bot_Imprimir"), QStringLiteral("&Imprimir"), QRect(728, 3, 121, 24))->hide();
}

void Form1::buildLoginPanel()
{
    PainelLogin = Panel(this, QStringLiteral("PainelLogin"), QRect(215, 173, 331, 130), palette().color(QPalette::Window),
                        true);
    new TitleBar(PainelLogin, QStringLiteral("Panel48"), QStringLiteral("Identificação do Usuário"));
    auto *bevel = Named(new QFrame(PainelLogin), QStringLiteral("Bevel10"));
    bevel->setFrameShape(QFrame::Box);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(8, 33, 225, 89);
    Label(PainelLogin, QStringLiteral("Label216"), QStringLiteral("Nome"), QPoint(18, 51));
    EditNome = Named(new QLineEdit(PainelLogin), QStringLiteral("EditNome"));
    EditNome->setGeometry(63, 48, 160, 21);
    EditNome->setFont(PixelFont(QStringLiteral("MS Sans Serif"), 11, true));
    Label(PainelLogin, QStringLiteral("Label217"), QStringLiteral("Senha"), QPoint(17, 82));
    EditSenhaU = Named(new QLineEdit(PainelLogin), QStringLiteral("EditSenhaU"));
    EditSenhaU->setGeometry(63, 80, 74, 21);
    EditSenhaU->setFont(EditNome->font());
    EditSenhaU->setEchoMode(QLineEdit::Password);
    EditSenhaU->setStyleSheet(QStringLiteral("lineedit-password-character: 35;")); // '#'
    Button(PainelLogin, QStringLiteral("BotOkSenha"), QStringLiteral("OK"), QRect(240, 47, 83, 25));
    Button(PainelLogin, QStringLiteral("BotCancSenha"), QStringLiteral("Cancela"), QRect(240, 76, 83, 25));
    EditNome->installEventFilter(this);
    EditSenhaU->installEventFilter(this);
}

void Form1::buildParameterPanels()
{
    QWidget *red = Panel(this, QStringLiteral("PainelRED"), QRect(464, 464, 385, 217), MoneyGreen, false);
    new TitleBar(red, QStringLiteral("Panel81"), QStringLiteral("Período"));
    Label(red, QStringLiteral("Label336"), QStringLiteral("Data"), QPoint(55, 54));
    DateEdit(red, QStringLiteral("MaskEditDataI"), QRect(97, 50, 71, 24));
    Label(red, QStringLiteral("Label337"), QStringLiteral("Horário: de"), QPoint(10, 88));
    DateEdit(red, QStringLiteral("MaskEditHoraI"), QRect(97, 82, 39, 24), QStringLiteral("!90:00;1;_"));
    Label(red, QStringLiteral("Label338"), QStringLiteral("às"), QPoint(144, 88));
    DateEdit(red, QStringLiteral("MaskEditHoraF"), QRect(172, 82, 39, 24), QStringLiteral("!90:00;1;_"));
    LastBuiltBox(red, QStringLiteral("GroupBox3"), QRect(216, 41, 153, 70), QStringLiteral("BitBtn8"),
                 QRect(5, 16, 144, 24), QStringLiteral("btn_ExcelPainelRED"), QRect(5, 42, 143, 24));
    Button(red, QStringLiteral("BotCancRED"), QStringLiteral("Cancelar"), QRect(9, 130, 178, 25));
    Button(red, QStringLiteral("BotMontaRED"), QStringLiteral("Montar Relatório"), QRect(190, 130, 178, 25));

    QWidget *period = Panel(this, QStringLiteral("PainelPeriodo"), QRect(658, 240, 394, 233), MoneyGreen, false);
    new TitleBar(period, QStringLiteral("Panel2"), QStringLiteral("Período"));
    auto *strip = Named(new QFrame(period), QStringLiteral("grp2"));
    strip->setGeometry(1, 27, 392, 31);
    Named(new QRadioButton(QStringLiteral("Completo"), strip), QStringLiteral("rbTudo"))->move(16, 8);
    Named(new QRadioButton(QStringLiteral("Manipulados"), strip), QStringLiteral("rbManipulados"))->move(126, 8);
    Named(new QRadioButton(QStringLiteral("Revenda"), strip), QStringLiteral("rbRevenda"))->move(259, 8);
    strip->findChild<QRadioButton *>(QStringLiteral("rbTudo"))->setChecked(true);
    Label(period, QStringLiteral("Label1"), QStringLiteral("Data Inicial"), QPoint(12, 80));
    DateEdit(period, QStringLiteral("MaskEdit1"), QRect(99, 76, 75, 24));
    Label(period, QStringLiteral("Label2"), QStringLiteral("Data Final"), QPoint(12, 119));
    DateEdit(period, QStringLiteral("MaskEdit2"), QRect(99, 113, 75, 24));
    Label(period, QStringLiteral("Label3"), QStringLiteral("Convênio"), QPoint(26, 151));
    Named(new QComboBox(period), QStringLiteral("ComboBox1"))->setGeometry(99, 147, 270, 24);
    auto *bound = Named(new QComboBox(period), QStringLiteral("DBComboBox1"));
    bound->setGeometry(387, 188, 269, 24);
    bound->hide();
    LastBuiltBox(period, QStringLiteral("GroupBox1"), QRect(184, 70, 184, 70), QStringLiteral("BitBtn23"),
                 QRect(6, 16, 172, 24), QStringLiteral("btn_Excel"), QRect(6, 42, 172, 24));
    Button(period, QStringLiteral("BitBtn5"), QStringLiteral("Cancelar"), QRect(12, 188, 178, 30));
    Button(period, QStringLiteral("BitBtn4"), QStringLiteral("Montar Relatório"), QRect(192, 189, 178, 29));
}

void Form1::buildProgressPanel()
{
    PainelTermometro = Panel(this, QStringLiteral("PainelTermometro"), QRect(832, 192, 865, 569), InfoYellow, false);
    static_cast<QFrame *>(PainelTermometro)->setFrameShadow(QFrame::Sunken);
    auto *title = new TitleBar(PainelTermometro, QStringLiteral("Panel3"), QStringLiteral("Progresso"));
    title->setFont(PixelFont(QStringLiteral("Arial"), 13, true));
    Termometro = Named(new PieGauge(PainelTermometro), QStringLiteral("Termometro"));
    Termometro->setGeometry(16, 160, 185, 184);
    Termometro->setMinimum(0);
    Termometro->setProgress(0);
    lblStatus = Named(new QLabel(PainelTermometro), QStringLiteral("lblStatus"));
    lblStatus->setGeometry(9, 363, 201, 16);
    lblStatus->setAlignment(Qt::AlignCenter);
    lblStatus->setFont(PixelFont(QStringLiteral("MS Sans Serif"), 11, true));
    TextColour(lblStatus, Qt::red);
    lblStatus->hide();
    Memo1 = TextView(PainelTermometro, QStringLiteral("Memo1"), QRect(219, 28, 414, 514));
    Memo1->setReadOnly(true);
    Memo1->setPlainText(QString());
}

void Form1::buildOrdersTab(QWidget *page)
{
    auto *label5 = Label(page, QStringLiteral("Label5"), QString(), QPoint(0, 8));
    label5->setFont(PixelFont(QStringLiteral("Arial"), 13, true));
    TextColour(label5, Maroon);

    auto *route = ReportBox(page, QStringLiteral("grp7"), QStringLiteral(" Entregas em Domicilio"), QRect(1, 36, 385, 57));
    ReportButton(route, QStringLiteral("BitBtn1"), QStringLiteral("Rota"), QRect(4, 21, 376, 27));

    auto *lists = ReportBox(page, QStringLiteral("GroupBox2"), QStringLiteral(" Lista de Pedidos"), QRect(1, 98, 385, 215));
    ReportButton(lists, "BitBtn6", QStringLiteral("Data do Pedido"), QRect(5, 29, 180, 27));
    ReportButton(lists, "btn5", QStringLiteral("Quitados / Atendente"), QRect(5, 58, 180, 27));
    ReportButton(lists, "btn2", QStringLiteral("Por Data Pagto"), QRect(5, 89, 180, 27));
    ReportButton(lists, "btn6", QStringLiteral("Não Quitados"), QRect(5, 119, 180, 27));
    ReportButton(lists, "BitBtn2", QStringLiteral("Uso Contínuo 1"), QRect(5, 148, 114, 27));
    ReportButton(lists, "BitBtn34", QStringLiteral("2"), QRect(120, 148, 23, 27));
    ReportButton(lists, "BitBtn35", QStringLiteral("Excel"), QRect(145, 148, 40, 27));
    ReportButton(lists, "BitBtn10", QStringLiteral("Não quitados p/ F.Pagto"), QRect(5, 178, 180, 27))->hide();
    ReportButton(lists, "btn1", QStringLiteral("Data Pedido  S/ Convênio"), QRect(188, 29, 192, 27));
    ReportButton(lists, "btn3", QStringLiteral("Quit./Atend. s/ Convênios"), QRect(188, 58, 192, 27));
    ReportButton(lists, "BitBtn3", QStringLiteral("Quitados sem Convênios"), QRect(188, 88, 192, 27));
    ReportButton(lists, "btn7", QStringLiteral("Data Pagto s/ Convênios"), QRect(188, 119, 192, 27));
    ReportButton(lists, "btn4", QStringLiteral("Não Quitados s/ Convênios"), QRect(188, 148, 192, 27));
    ReportButton(lists, "BitBtn11", QStringLiteral("Quitados por F.Pagto"), QRect(188, 178, 192, 27))->hide();
    auto *speed2 = ReportButton(lists, "SpeedButton2", QString(), QRect(340, 2, 23, 22));
    speed2->setFlat(true);
    speed2->hide();

    auto *abc = ReportBox(page, QStringLiteral("GroupBox5"), QStringLiteral(" Curva ABC "), QRect(1, 316, 385, 57));
    ReportButton(abc, "BitBtn12", QStringLiteral("Curva ABC de matérias primas"), QRect(4, 21, 376, 27));

    auto *finance = ReportBox(page, QStringLiteral("GroupBox9"), QStringLiteral(" Financeiro  "), QRect(1, 376, 385, 105));
    ReportButton(finance, "BitBtn26", QStringLiteral("Ticket médio (somente manipulação e quitados)"),
                 QRect(4, 20, 376, 27));
    ReportButton(finance, "BitBtn25", QStringLiteral("Movimento de Caixa por Período"), QRect(4, 51, 376, 27));
    SetFinancialAccess(false);

    auto *conv = ReportBox(page, QStringLiteral("GroupBox4"), QStringLiteral(" Convênios"), QRect(390, 34, 386, 119));
    ReportButton(conv, "BitBtn7", QStringLiteral("Não Quitados"), QRect(5, 22, 186, 27));
    ReportButton(conv, "BitBtn9", QStringLiteral("Quitados"), QRect(194, 22, 186, 27));
    ReportButton(conv, "btn8", QStringLiteral("Não Quitados - Fórmulas"), QRect(5, 51, 186, 27));
    ReportButton(conv, "btn9", QStringLiteral("Quitados - Fórmulas"), QRect(194, 51, 186, 27));

    auto *history = ReportBox(page, QStringLiteral("GroupBox6"), QStringLiteral(" Históricos "), QRect(390, 162, 386, 63));
    ReportButton(history, "BitBtn15", QStringLiteral("Histórico de quitações"), QRect(5, 22, 186, 27));

    auto *referrals = ReportBox(page, QStringLiteral("GroupBox7"), QStringLiteral(" Indicações médicas"),
                                QRect(390, 233, 386, 63));
    ReportButton(referrals, "BitBtn19", QStringLiteral("Por representante"), QRect(5, 22, 186, 27));

    auto *buying = ReportBox(page, QStringLiteral("GroupBox8"), QStringLiteral(" Compras "), QRect(390, 316, 386, 57));
    ReportButton(buying, "BitBtn20", QStringLiteral("Sugestão de compra"), QRect(5, 22, 186, 27));
    ReportButton(buying, "BitBtn24", QStringLiteral("-> Excel"), QRect(195, 22, 71, 27))->setEnabled(false);

    auto *commission = ReportBox(page, QStringLiteral("GroupBox10"), QStringLiteral(" Comissões "), QRect(390, 378, 386, 57));
    ReportButton(commission, "BitBtn27", QStringLiteral("Com base na Margem de Contribuição"), QRect(5, 22, 287, 27));
    ReportButton(commission, "BitBtn28", QStringLiteral("-> Excel"), QRect(301, 22, 71, 27))->setEnabled(false);

    // Floating panels of this tab.
    QWidget *short3 = Panel(page, QStringLiteral("PainelPeriodo3"), QRect(676, -8, 377, 170), MoneyGreen, false);
    new TitleBar(short3, QStringLiteral("Panel4"), QStringLiteral("Período"));
    Label(short3, QStringLiteral("Label4"), QStringLiteral("Data Inicial"), QPoint(100, 46));
    DateEdit(short3, QStringLiteral("MaskEdit3"), QRect(189, 42, 75, 24));
    Label(short3, QStringLiteral("Label6"), QStringLiteral("Data Final"), QPoint(100, 83));
    DateEdit(short3, QStringLiteral("MaskEdit4"), QRect(189, 79, 75, 24));
    Button(short3, QStringLiteral("BitBtn14"), QStringLiteral("Cancelar"), QRect(12, 121, 178, 30));
    Button(short3, QStringLiteral("BitBtn13"), QStringLiteral("Montar Relatório"), QRect(192, 122, 178, 29));

    QWidget *suggestion = Panel(page, QStringLiteral("Painel_Sugestao_de_Compra"), QRect(100, 40, 417, 287), MoneyGreen,
                                false);
    new TitleBar(suggestion, QStringLiteral("Panel6"), QStringLiteral("Sugestão de compra"));
    Label(suggestion, QStringLiteral("Label13"), QStringLiteral("A compra sugerida deverá suprir a demanda"), QPoint(60, 45));
    Label(suggestion, QStringLiteral("Label18"), QStringLiteral("da farmácia até a seguinte data:"), QPoint(90, 65));
    DateEdit(suggestion, QStringLiteral("MaskEdit6"), QRect(167, 90, 75, 28));
    Label(suggestion, QStringLiteral("Label15"), QStringLiteral("Período a ser considerado para o cálculo"), QPoint(65, 140));
    Label(suggestion, QStringLiteral("Label17"), QStringLiteral("do consumo médio da farmácia:"), QPoint(100, 160));
    Label(suggestion, QStringLiteral("Label12"), QStringLiteral("de"), QPoint(100, 196));
    DateEdit(suggestion, QStringLiteral("MaskEdit5"), QRect(120, 190, 75, 28));
    Label(suggestion, QStringLiteral("Label16"), QStringLiteral("a"), QPoint(215, 196));
    DateEdit(suggestion, QStringLiteral("MaskEdit8"), QRect(232, 190, 75, 28));
    Button(suggestion, QStringLiteral("BitBtn22"), QStringLiteral("Cancelar"), QRect(25, 240, 178, 25));
    Button(suggestion, QStringLiteral("BitBtn21"), QStringLiteral("Montar Relatório"), QRect(206, 240, 178, 25));

    QPlainTextEdit *memo3 = TextView(page, QStringLiteral("Memo3"), QRect(704, 209, 153, 97));
    memo3->setFrameShape(QFrame::NoFrame);
    memo3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPlainTextEdit *memo4 = TextView(page, QStringLiteral("Memo4"), QRect(706, 176, 959, 34));
    memo4->setFrameShape(QFrame::NoFrame);
    Paint(memo4->viewport(), InfoYellow);
    QPlainTextEdit *memo5 = TextView(page, QStringLiteral("Memo5"), QRect(0, 3, 937, 505));
    memo5->setFrameShape(QFrame::NoFrame);
    memo5->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    QWidget *wait = Panel(page, QStringLiteral("Painel_Aguarde"), QRect(829, 88, 376, 329), MoneyGreen, false);
    Label(wait, QStringLiteral("Label14"), QStringLiteral("Aguarde, por favor..."), QPoint(120, 40));
    Named(new PieGauge(wait), QStringLiteral("Gauge1"))->setGeometry(88, 92, 217, 206);

    QWidget *log = Panel(page, QStringLiteral("PainelLOG"), QRect(137, 488, 793, 497), palette().color(QPalette::Window),
                         false);
    auto *strip = Named(new QFrame(log), QStringLiteral("Panel1"));
    strip->setGeometry(1, 1, 791, 54);
    Label(strip, QStringLiteral("Label7"), QStringLiteral("Histórico de quitações"), QPoint(12, 18))
        ->setFont(PixelFont(QStringLiteral("Arial"), 15, true));
    Named(new QLineEdit(strip), QStringLiteral("Edit1"))->hide();
    Button(strip, QStringLiteral("BitBtn18"), QStringLiteral("Procurar"), QRect(420, 12, 90, 30))->hide();
    Button(strip, QStringLiteral("SpeedButton1"), QStringLiteral("Q"), QRect(520, 12, 30, 30))->hide();
    Button(strip, QStringLiteral("BitBtn16"), QStringLiteral("Voltar"), QRect(648, 8, 110, 38));
    auto *memo2 = Named(new QTextEdit(log), QStringLiteral("Memo2"));
    memo2->setGeometry(2, 57, 786, 423);
    memo2->setFont(TextViewFont(13));
    memo2->setLineWrapMode(QTextEdit::NoWrap);
    memo2->hide();
    auto *popup = Named(new QMenu(memo2), QStringLiteral("PopupMenu1"));
    popup->addAction(Named(new QAction(QStringLiteral("Imprimir Texto"), popup), QStringLiteral("ImprimirTexto1")));
    memo2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(memo2, &QTextEdit::customContextMenuRequested, popup,
            [memo2, popup](const QPoint &at) { popup->exec(memo2->mapToGlobal(at)); });
    QWidget *month = Panel(log, QStringLiteral("PainelSelecioneMes"), QRect(192, 184, 401, 321),
                           palette().color(QPalette::Window), false);
    Label(month, QStringLiteral("Label8"), QStringLiteral("Selecione o mês desejado"), QPoint(110, 40));
    Label(month, QStringLiteral("Label9"), QStringLiteral("Mês"), QPoint(160, 100));
    Label(month, QStringLiteral("Label10"), QStringLiteral("Ano"), QPoint(222, 100));
    Named(new QLineEdit(month), QStringLiteral("EditMes"))->setGeometry(156, 125, 40, 28);
    Label(month, QStringLiteral("Label11"), QStringLiteral("/"), QPoint(205, 130));
    Named(new QLineEdit(month), QStringLiteral("EditAno"))->setGeometry(218, 125, 40, 28);
    Button(month, QStringLiteral("BitBtn17"), QStringLiteral("Ver histórico"), QRect(123, 189, 174, 37));
}

void Form1::buildClientsTab(QWidget *page)
{
    auto *loyalty = ReportBox(page, QStringLiteral("GroupBox11"), QStringLiteral("Fidelidade  "), QRect(1, 36, 385, 57));
    ReportButton(loyalty, "BitBtn29", QStringLiteral("Clientes que pararam de fazer pedidos"), QRect(4, 21, 373, 27));
    loyalty->hide();

    QWidget *period = Panel(page, QStringLiteral("PainelPeriodoClientes"), QRect(465, 13, 387, 252),
                            palette().color(QPalette::Window), false);
    new TitleBar(period, QStringLiteral("Panel7"), QStringLiteral("Período"));
    Label(period, QStringLiteral("Label19"), QStringLiteral("Data Inicial"), QPoint(105, 62));
    DateEdit(period, QStringLiteral("MaskEdit7"), QRect(197, 59, 75, 22));
    Label(period, QStringLiteral("Label20"), QStringLiteral("Data Final"), QPoint(105, 99));
    DateEdit(period, QStringLiteral("MaskEdit9"), QRect(197, 96, 75, 22));
    const QString hint = QStringLiteral("Porque o relatório com todos os nomes é extremamente demorado");
    Label(period, QStringLiteral("Label23"), QStringLiteral("Apenas nomes iniciados com"), QPoint(70, 142))->setToolTip(hint);
    auto *letters = Named(new QComboBox(period), QStringLiteral("ComboBox2"));
    letters->setGeometry(248, 138, 43, 24);
    letters->addItem(QString());
    for (char c = 'A'; c <= 'Z'; ++c)
        letters->addItem(QString(QLatin1Char(c)));
    letters->setToolTip(hint);
    Label(period, QStringLiteral("Label24"), QStringLiteral("(opcional)"), QPoint(298, 142));
    Button(period, QStringLiteral("BitBtn31"), QStringLiteral("Cancelar"), QRect(42, 185, 145, 30));
    Button(period, QStringLiteral("BitBtn30"), QStringLiteral("Montar Relatório"), QRect(205, 186, 145, 29));

    QWidget *inactive = Panel(page, QStringLiteral("Panel5"), QRect(0, 235, 934, 490), palette().color(QPalette::Window),
                              false);
    Label(inactive, QStringLiteral("Label22"), QStringLiteral("Clientes ativos de entre dd/mm/yy e dd/mm/yy"), QPoint(10, 6));
    Label(inactive, QStringLiteral("Label21"), QStringLiteral("que não fizeram mais pedidos após dd/mm/yy"), QPoint(10, 22));
    auto *thin = Named(new QProgressBar(inactive), QStringLiteral("Gauge2"));
    thin->setGeometry(10, 42, 909, 9);
    thin->setTextVisible(false);
    thin->hide();
    auto *memo6 = TextView(inactive, QStringLiteral("Memo6"), QRect(8, 56, 915, 422), 16, true);
    memo6->setReadOnly(true);
    memo6->show();
    Button(inactive, QStringLiteral("BitBtn33"), QStringLiteral("Imprimir"), QRect(662, 9, 139, 28));
    Button(inactive, QStringLiteral("BitBtn32"), QStringLiteral("Voltar"), QRect(831, 9, 91, 28));
}

void Form1::SetFinancialAccess(bool enabled)
{
    control<QGroupBox>(QStringLiteral("GroupBox9"))->setEnabled(enabled);
    control<QPushButton>(QStringLiteral("BitBtn25"))->setEnabled(enabled);
    control<QPushButton>(QStringLiteral("BitBtn26"))->setEnabled(enabled);
}

bool Form1::Create(const QString &exeFolder)
{
    Settings &settings = AppSettings();
    settings.AbcMaxMultiplier = QStringLiteral("50");
    PainelLogin->setGeometry(215, 173, 331, 130);
    Memo1->setGeometry(219, 26, 410, 514);
    resize(960, 580);
    control<QWidget>(QStringLiteral("Memo5"))->setGeometry(0, 3, 937, 505);
    control<QWidget>(QStringLiteral("BotSairPainelRel"))->setGeometry(863, 3, 78, 24);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    if (!ReadIniSettings(settings, exeFolder))
        return false;
    ConfigureConnection(settings, DM().sqlcon1);
    // No report before sign-in: a build would run as the logon user.
    DisableReportButtons();
    // The system is asked for the logon name with room for 50 characters.
    AppSession().SessionUser = LogonName().left(50);
    return true;
}

void Form1::DisableReportButtons()
{
    for (const QString &name : ReportButtonNames)
        control<QPushButton>(name)->setEnabled(false);
}

void Form1::EnableReportButtons()
{
    for (const QString &name : ReportButtonNames)
        control<QPushButton>(name)->setEnabled(true);
}

// Progress display ---------------------------------------------------------------------

void Form1::BeginProgress()
{
    lblStatus->setText(QString());
    lblStatus->show();
    control<QWidget>(QStringLiteral("PainelPeriodo"))->hide();
    pendingStatus_ = QStringLiteral("Aguarde por favor...");
    lblStatus->setText(pendingStatus_);
    PainelTermometro->setGeometry(rect());
    PainelTermometro->show();
    PainelTermometro->raise();
    // "&Sair" stays reachable above the progress panel: it stops the build.
    control<QWidget>(QStringLiteral("Bot_Imprimir"))->raise();
    control<QWidget>(QStringLiteral("BotSairPainelRel"))->raise();
    Termometro->setMinimum(0);
    Termometro->setProgress(0);
    pendingPosition_ = 0;
    QApplication::processEvents();
    sinceMessages_.restart();
}

void Form1::SetRowCount(int rows)
{
    Termometro->setMaximum(rows);
}

void Form1::Step(const QString &noun, int row, int rows)
{
    pendingPosition_ = row;
    pendingStatus_ = StepText(noun, row, rows);
    LetMessagesRun();
}

void Form1::ClearLog()
{
    pendingLog_.clear();
    Memo1->clear();
}

void Form1::ShowLog()
{
    Memo1->show();
}

void Form1::appendLine(const QString &line)
{
    pendingLog_ << line;
}

void Form1::EndProgress()
{
    flushProgress();
    PainelTermometro->hide();
}

void Form1::flushProgress()
{
    if (!pendingLog_.isEmpty()) {
        Memo1->appendPlainText(pendingLog_.join(u'\n'));
        pendingLog_.clear();
    }
    if (PainelTermometro->isVisible()) {
        Termometro->setProgress(pendingPosition_);
        lblStatus->setText(pendingStatus_);
    }
}

void Form1::LetMessagesRun()
{
    // Repainting per row would bind a long build to the screen: at most every 30 ms.
    if (sinceMessages_.elapsed() < 30)
        return;
    flushProgress();
    QApplication::processEvents();
    sinceMessages_.restart();
    // Esc, "&Sair" or closing the window while the messages ran: the build stops here.
    if (building_ && stopRequested_) {
        stopRequested_ = false;
        throw BuildInterrupted();
    }
}

// Window-level commands ----------------------------------------------------------------

void Form1::wireCommands()
{
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { TabChanged(); });
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { Escape(); });
    connect(control<QPushButton>(QStringLiteral("BotSairPainelRel")), &QPushButton::clicked, this,
            [this] { runCommand(QStringLiteral("BotSairPainelRel"), [this] { Sair(); }); });
    // Reports whose builders are not part of this version say so instead of doing nothing.
    for (const QString &name : ReportButtonNames + QStringList{"BitBtn34", "BitBtn35", "BitBtn29"}) {
        auto *button = control<QPushButton>(name);
        connect(button, &QPushButton::clicked, this, [this, name, button] {
            runCommand(name, [button] {
                ShowMessage(QStringLiteral("O relatório \"%1\" ainda não está disponível nesta versão.")
                                .arg(button->text().remove(u'&')));
            });
        });
    }
    connect(control<QPushButton>(QStringLiteral("BotOkSenha")), &QPushButton::clicked, this,
            [this] { runCommand(QStringLiteral("BotOkSenha"), [this] { SignIn(); }); });
    wireReportCommands();
    connect(control<QPushButton>(QStringLiteral("BotCancSenha")), &QPushButton::clicked, this,
            [this] { runCommand(QStringLiteral("BotCancSenha"), [this] { CancelSignIn(); }); });
}

void Form1::runCommand(const QString &name, const std::function<void()> &command)
{
    // A build that failed must not leave its progress panel over the window.
    if (!RunGuarded(name, command) && PainelTermometro->isVisible())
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

void Form1::Activated()
{
    // Only an empty name is filled: a name the user typed stays (after a wrong password the
    // message box's closing re-activates the window).
    if (EditNome->text().isEmpty())
        EditNome->setText(AppSession().SessionUser);
    if (EditNome->isEnabled() && PainelLogin->isVisible())
        EditNome->setFocus();
    AppWorkflow().ExcludeConvenio = false;
    AppWorkflow().ByPaymentDate = false;
}

void Form1::TabChanged()
{
    control<QWidget>(QStringLiteral("PainelRED"))->hide();
    control<QWidget>(QStringLiteral("PainelPeriodo"))->hide();
}

void Form1::CancelSignIn()
{
    // Only while it is the cancel button, before sign-in.
    if (signedIn_)
        return;
    PainelLogin->hide();
    close();
}

void Form1::Sair()
{
    auto *memo3 = control<QWidget>(QStringLiteral("Memo3"));
    auto *memo5 = control<QWidget>(QStringLiteral("Memo5"));
    if (memo3->isVisible()) {
        memo3->hide();
        control<QWidget>(QStringLiteral("Memo4"))->hide();
    } else if (memo5->isVisible()) {
        EnableReportButtons();
        memo5->hide();
        control<QWidget>(QStringLiteral("Bot_Imprimir"))->hide();
    } else {
        RequestClose();
    }
}

void Form1::Escape()
{
    // During a build Esc stops it; the program stays.
    if (building_) {
        stopRequested_ = true;
        return;
    }
    if (!signedIn_) {
        control<QPushButton>(QStringLiteral("BotCancSenha"))->click();
        return;
    }
    // The "Cancelar" of the panel that is open takes Esc; with none open, "&Sair".
    static const std::pair<const char *, const char *> cancels[] = {
        {"PainelPeriodo", "BitBtn5"},         {"PainelPeriodo3", "BitBtn14"},
        {"PainelRED", "BotCancRED"},          {"PainelPeriodoClientes", "BitBtn31"},
        {"Painel_Sugestao_de_Compra", "BitBtn22"}};
    for (const auto &[panel, button] : cancels) {
        auto *cancel = control<QPushButton>(QString::fromLatin1(button));
        if (control<QWidget>(QString::fromLatin1(panel))->isVisibleTo(this) && cancel->isEnabled()) {
            cancel->click();
            return;
        }
    }
    control<QPushButton>(QStringLiteral("BotSairPainelRel"))->click();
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
    PageControl1->setGeometry(rect());
    if (PainelTermometro->isVisible())
        PainelTermometro->setGeometry(rect());
    QWidget::resizeEvent(event);
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EditNome && event->type() == QEvent::FocusOut)
        EditNome->setText(EditNome->text().toUpper());
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter on a focused button clicks it, as on Windows.
            if (auto *button = qobject_cast<QPushButton *>(watched)) {
                button->click();
                return true;
            }
            if (watched == EditNome) {
                EditSenhaU->setFocus();
                return true;
            }
            if (watched == EditSenhaU) {
                runCommand(QStringLiteral("EditSenhaU"), [this] { SignIn(); });
                return true;
            }
            if (auto *edit = qobject_cast<QWidget *>(watched); edit && edit != EditNome) {
                edit->setFocus();
                focusNextChild();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
