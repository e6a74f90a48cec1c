// The main window's controls, progress display and window-level commands, offscreen.
#include "app/form1.h"
#include "app/logview.h"
#include "app/session.h"
#include "app/widgets.h"
#include "data/datamodule.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "reports/catalogue.h"
#include "tests/support/testdb.h"
#include "tests/support/users.h"
#include "tests/support/window.h"
#include "tools/demo_data.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Relative luminance and contrast ratio as the accessibility guidelines define them: 1 for
// the same colour, 21 for black on white; 3 is their least for large text.
double Luminance(QRgb colour)
{
    const auto linear = [](int value) {
        const double v = value / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) + 0.0722 * linear(qBlue(colour));
}

double Contrast(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// For each pixel well inside a glyph of `glyphs` (the text alone, drawn where the gauge
// draws it), the contrast between its colour in `shown` and the median colour of the
// pixels just outside the glyphs around it; the lowest tenth of those contrasts.
double GlyphContrast(const QImage &shown, const QImage &glyphs)
{
    const auto inside = [&](int x, int y) { return qAlpha(glyphs.pixel(x, y)) >= 200; };
    const auto outside = [&](int x, int y) { return qAlpha(glyphs.pixel(x, y)) < 20; };
    std::vector<double> contrasts;
    for (int y = 2; y < shown.height() - 2; ++y)
        for (int x = 2; x < shown.width() - 2; ++x) {
            if (!inside(x, y))
                continue;
            std::vector<double> around;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (outside(x + dx, y + dy))
                        around.push_back(Luminance(shown.pixel(x + dx, y + dy)));
            if (around.empty())
                continue;
            std::nth_element(around.begin(), around.begin() + around.size() / 2, around.end());
            contrasts.push_back(Contrast(Luminance(shown.pixel(x, y)), around[around.size() / 2]));
        }
    if (contrasts.empty())
        return 0;
    std::sort(contrasts.begin(), contrasts.end());
    return contrasts[contrasts.size() / 10];
}

} // namespace

class TestForm1 : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> window;
    MessageRecorder *messages = nullptr;
    Form1 *form = nullptr;

    template <typename T> T *ctl(const QString &name) { return form->control<T>(name); }

private Q_SLOTS:
    void init()
    {
        window = std::make_unique<WindowFixture>();
        QVERIFY(window->ready());
        messages = window->messages.get();
        form = window->form.get();
    }
    void cleanup() { window.reset(); }

    void everyControlIsThereByName()
    {
        const QStringList names = {
            "PageControl1", "Pedidos", "Clientes", "PainelLogin", "Panel48", "Label216", "EditNome", "Label217",
            "EditSenhaU", "BotOkSenha", "BotCancSenha", "Bevel10", "PainelRED", "Panel81", "Label336",
            "MaskEditDataI", "Label337", "MaskEditHoraI", "Label338", "MaskEditHoraF", "GroupBox3", "BitBtn8",
            "btn_ExcelPainelRED", "BotCancRED", "BotMontaRED", "PainelPeriodo", "Panel2", "grp2", "rbTudo",
            "rbManipulados", "rbRevenda", "Label1", "MaskEdit1", "Label2", "MaskEdit2", "Label3", "ComboBox1",
            "DBComboBox1", "GroupBox1", "BitBtn23", "btn_Excel", "BitBtn5", "BitBtn4", "PainelTermometro", "Panel3",
            "Termometro", "lblStatus", "Memo1", "BotSairPainelRel", "Bot_Imprimir", "PopupMenu1", "ImprimirTexto1",
            "grp7", "GroupBox2", "GroupBox5", "GroupBox9", "GroupBox4", "GroupBox6", "GroupBox7", "GroupBox8",
            "GroupBox10", "SpeedButton2", "BitBtn34", "BitBtn35", "BitBtn24", "BitBtn28", "Label5", "PainelPeriodo3",
            "Panel4", "Label4", "MaskEdit3", "Label6", "MaskEdit4", "BitBtn14", "BitBtn13",
            "Painel_Sugestao_de_Compra", "Panel6", "Label13", "Label18", "MaskEdit6", "Label15", "Label17",
            "Label12", "MaskEdit5", "Label16", "MaskEdit8", "BitBtn22", "BitBtn21", "Memo3", "Memo4", "Memo5",
            "Painel_Aguarde", "Label14", "Gauge1", "PainelLOG", "Panel1", "Label7", "Edit1", "BitBtn18",
            "SpeedButton1", "BitBtn16", "Memo2", "PainelSelecioneMes", "Label8", "Label9", "Label10", "EditMes",
            "EditAno", "Label11", "BitBtn17", "GroupBox11", "BitBtn29", "PainelPeriodoClientes", "Panel7", "Label19",
            "MaskEdit7", "Label20", "MaskEdit9", "Label23", "ComboBox2", "Label24", "BitBtn31", "BitBtn30", "Panel5",
            "Label22", "Label21", "Gauge2", "Memo6", "BitBtn33", "BitBtn32"};
        for (const QString &name : names + Form1::ReportButtonNames)
            QVERIFY2(form->findChild<QObject *>(name), qPrintable(name));

        for (const QString name : {"PainelRED", "PainelPeriodo", "PainelTermometro", "Bot_Imprimir", "PainelPeriodo3",
                                    "Painel_Sugestao_de_Compra", "Memo3", "Memo4", "Memo5", "Painel_Aguarde",
                                    "PainelLOG", "GroupBox11", "PainelPeriodoClientes", "Panel5", "BitBtn10",
                                    "BitBtn11", "lblStatus", "Memo1", "DBComboBox1"})
            QVERIFY2(ctl<QWidget>(name)->isHidden(), qPrintable(name));
        QVERIFY(ctl<QWidget>("PainelLogin")->isVisible());
        QCOMPARE(ctl<QWidget>("PainelLogin")->geometry(), QRect(215, 173, 331, 130));
        QCOMPARE(form->size(), QSize(960, 580));
        QCOMPARE(form->windowTitle(), QString("Relatórios"));
        QCOMPARE(ctl<QTabWidget>("PageControl1")->tabText(0), QString("Diversos"));
        QVERIFY(ctl<QRadioButton>("rbTudo")->isChecked());
        QCOMPARE(ctl<QComboBox>("ComboBox2")->count(), 27);
        QCOMPARE(ctl<QPushButton>("btn1")->text(), QString("Data Pedido  S/ Convênio"));
        QCOMPARE(ctl<QGroupBox>("GroupBox9")->title(), QString(" Financeiro  "));
        QVERIFY(!ctl<QGroupBox>("GroupBox9")->isEnabled());
        QVERIFY(!ctl<QPushButton>("BitBtn28")->isEnabled());
        QCOMPARE(ctl<MaskEdit>("MaskEdit1")->maskedText(), QString("  /  /  "));
        QCOMPARE(ctl<MaskEdit>("MaskEditHoraI")->maskedText(), QString("  :  "));
        // The text views use a fixed-width font, so that columns line up.
        QVERIFY(QFontInfo(ctl<QWidget>("Memo5")->font()).fixedPitch());
    }

    void reportButtonsSwitchTogether()
    {
        QCOMPARE(Form1::ReportButtonNames.size(), 24);
        form->DisableReportButtons();
        for (const QString &name : Form1::ReportButtonNames)
            QVERIFY2(!ctl<QPushButton>(name)->isEnabled(), qPrintable(name));
        QVERIFY(ctl<QPushButton>("BitBtn29")->isEnabled()); // not one of them
        form->EnableReportButtons();
        for (const QString &name : Form1::ReportButtonNames)
            QVERIFY2(!ctl<QPushButton>(name)->testAttribute(Qt::WA_ForceDisabled), qPrintable(name));
        // Enabled themselves, but unusable inside the disabled " Financeiro  " box.
        QVERIFY(!ctl<QPushButton>("BitBtn25")->isEnabled());
        QVERIFY(ctl<QPushButton>("BitBtn1")->isEnabled());
    }

    void progressShowsEveryStepsFinalState()
    {
        form->BeginProgress();
        auto *panel = ctl<QWidget>("PainelTermometro");
        auto *status = ctl<QLabel>("lblStatus");
        auto *gauge = ctl<PieGauge>("Termometro");
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->geometry(), form->rect());
        QCOMPARE(status->text(), QString("Aguarde por favor..."));
        QVERIFY(ctl<QWidget>("PainelPeriodo")->isHidden());
        form->ClearLog();
        form->ShowLog();
        form->appendLine("Procurando pedidos. Por favor aguarde...");
        form->SetRowCount(340);
        for (int i = 1; i <= 340; ++i) {
            form->Step("Pedido", i, 340);
            form->appendLine(QString("linha %1").arg(i));
        }
        form->EndProgress();
        QVERIFY(!panel->isVisible());
        QCOMPARE(gauge->progress(), 340);
        QCOMPARE(gauge->maximum(), 340);
        QCOMPARE(gauge->percentDone(), 100);
        QCOMPARE(status->text(), QString("Pedido 340 de 340..."));
        const QStringList lines = ctl<LogView>("Memo1")->toPlainText().split('\n');
        QCOMPARE(lines.size(), 341);
        QCOMPARE(lines.first(), QString("Procurando pedidos. Por favor aguarde..."));
        QCOMPARE(lines.last(), QString("linha 340"));
    }

    // The log shows the lines a text view fed the same batches would show: a line break
    // inside a line starts another, a no-break space is a space, and a log without text yet
    // takes the next batch in its place.
    void logShowsWhatATextViewWould_data()
    {
        QTest::addColumn<QList<QStringList>>("batches");
        QTest::newRow("plain lines") << QList<QStringList>{{"a", "b"}, {"c"}, {"d", "e", "f"}};
        QTest::newRow("a lone empty first line") << QList<QStringList>{{""}, {"x"}, {""}};
        QTest::newRow("two empty first lines") << QList<QStringList>{{"", ""}, {"x"}};
        QTest::newRow("breaks inside lines")
            << QList<QStringList>{{"a\nb", "c\r\nd", "e\rf", "g\n"}, {QString("h") + QChar(0x2029) + "i" + QChar(0x2028) + "j"}};
        QTest::newRow("accents and no-break spaces")
            << QList<QStringList>{{QString("Convênio: São João") + QChar(0xa0) + "Ltda"}, {"   ", "Pedido: 01.7"}};
    }
    void logShowsWhatATextViewWould()
    {
        QFETCH(QList<QStringList>, batches);
        QPlainTextEdit reference;
        LogView log;
        for (const QStringList &batch : batches) {
            reference.appendPlainText(batch.join(u'\n'));
            log.appendLines(batch);
        }
        QCOMPARE(log.toPlainText(), reference.toPlainText());
        const QStringList lines = reference.toPlainText().split(u'\n');
        if (!reference.toPlainText().isEmpty()) {
            QCOMPARE(log.lineCount(), lines.size());
            for (int i = 0; i < lines.size(); ++i)
                QCOMPARE(log.line(i), lines[i]);
        }
    }

    // Many lines, over several packed blocks: each reads back as it was written, the whole
    // takes a small part of its text, and the view follows the end unless scrolled up.
    void logKeepsManyLinesAndFollowsTheEnd()
    {
        LogView log;
        log.setFont(TextViewFont(13));
        log.resize(414, 514);
        log.show();
        const auto lineText = [](int i) {
            return i % 2 ? QString("-> Pedido: 01.%1 - Cliente Conceição %2").arg(i).arg(i % 37)
                         : QString(56, u'-');
        };
        QStringList written;
        const auto append = [&](int from, int to) {
            QStringList batch;
            for (int i = from; i < to; ++i)
                batch << lineText(i);
            log.appendLines(batch);
            written += batch;
        };
        for (int i = 0; i < 50000; i += 500)
            append(i, i + 500);
        QCOMPARE(log.lineCount(), 50000);
        for (int i : {0, 1, 1023, 1024, 1025, 2047, 2048, 3333, 4095, 4096, 49999, 7, 25000})
            QCOMPARE(log.line(i), written[i]);
        QCOMPARE(log.toPlainText(), written.join(u'\n'));
        QVERIFY2(log.lines().bytesHeld() < written.join(u'\n').toUtf8().size() / 4,
                 qPrintable(QString::number(log.lines().bytesHeld())));

        QScrollBar *bar = log.verticalScrollBar();
        QVERIFY(bar->maximum() > 49900);
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(log.firstVisibleLine() + bar->pageStep(), 50000);
        bar->setValue(10); // the user reads further up: new lines leave the view there
        append(50000, 50100);
        QCOMPARE(log.firstVisibleLine(), 10);
        QTest::keyClick(&log, Qt::Key_End, Qt::ControlModifier);
        append(50100, 50200);
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(log.firstVisibleLine() + bar->pageStep(), 50200);

        log.clear();
        QCOMPARE(log.lineCount(), 0);
        QCOMPARE(log.toPlainText(), QString());
        QCOMPARE(bar->maximum(), 0);
    }

    // A drag selects from one character to another across lines; Ctrl+C copies that, and
    // Ctrl+A then Ctrl+C the whole log.
    void logCopiesWhatIsSelected()
    {
        LogView log;
        log.setFont(TextViewFont(13));
        log.resize(414, 514);
        log.show();
        const QStringList lines{"Procurando pedidos. Por favor aguarde...", QString(56, u'-'),
                                "-> Pedido: 01.7 - Ana Lúcia", "Quantidade de Pedidos: 1"};
        log.appendLines(lines);
        const QFontMetrics metrics = log.fontMetrics();
        // Just right of the left edge of a character, on the middle of its line.
        const auto at = [&](int line, int column) {
            return QPoint(4 + metrics.horizontalAdvance(lines[line].left(column)) + 1,
                          4 + line * metrics.lineSpacing() + metrics.lineSpacing() / 2);
        };
        QWidget *area = log.viewport();
        QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, at(0, 11));
        QMouseEvent drag(QEvent::MouseMove, at(2, 9), area->mapToGlobal(at(2, 9)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(area, &drag);
        QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, at(2, 9));
        const QString expected = "pedidos. Por favor aguarde...\n" + lines[1] + "\n-> Pedido";
        QCOMPARE(log.selectedText(), expected);
        QTest::keyClick(&log, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), expected);
        QTest::keyClick(&log, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&log, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), lines.join(u'\n'));
    }

    // The percentage reads on the white and on the navy of the pie alike, and where the
    // edge of the filled part runs under it.
    void percentageReadsAtEveryShare_data()
    {
        QTest::addColumn<int>("percent");
        for (int percent : {0, 5, 32, 50, 68, 95, 100})
            QTest::addRow("%d%%", percent) << percent;
    }
    void percentageReadsAtEveryShare()
    {
        QFETCH(int, percent);
        PieGauge gauge;
        gauge.resize(185, 184); // Termometro's size
        gauge.setMaximum(100);
        gauge.setProgress(percent);
        const QImage shown = gauge.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The percentage in the gauge's Arial of 19 pixels, centred.
        QImage glyphs(shown.size(), QImage::Format_ARGB32);
        glyphs.fill(Qt::transparent);
        QPainter painter(&glyphs);
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(19);
        painter.setFont(font);
        painter.drawText(QRect(QPoint(0, 0), shown.size()), Qt::AlignCenter, QString::number(percent) + '%');
        painter.end();
        const double contrast = GlyphContrast(shown, glyphs);
        QVERIFY2(contrast >= 3, qPrintable(QString("contrast %1").arg(contrast)));
    }

    void tabChangeHidesTheTwoPeriodPanels()
    {
        for (const char *name : {"PainelRED", "PainelPeriodo", "PainelPeriodo3"})
            ctl<QWidget>(name)->show();
        ctl<QTabWidget>("PageControl1")->setCurrentIndex(1);
        QVERIFY(ctl<QWidget>("PainelRED")->isHidden());
        QVERIFY(ctl<QWidget>("PainelPeriodo")->isHidden());
        QVERIFY(!ctl<QWidget>("PainelPeriodo3")->isHidden());
    }

    void activationPrefillsTheNameAndClearsTwoOptions()
    {
        AppSession().SessionUser = "LOGON";
        ctl<QLineEdit>("EditNome")->clear();
        AppWorkflow().ExcludeConvenio = AppWorkflow().ByPaymentDate = AppWorkflow().OnlyPaid = true;
        // Another window takes the activation (a report preview, say), then the main one gets it back.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        QTRY_COMPARE(ctl<QLineEdit>("EditNome")->text(), QString("LOGON"));
        QVERIFY(!AppWorkflow().ExcludeConvenio);
        QVERIFY(!AppWorkflow().ByPaymentDate);
        QVERIFY(AppWorkflow().OnlyPaid);
        // A name the user typed stays through the next activation.
        ctl<QLineEdit>("EditNome")->setText("MARIA");
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        QCOMPARE(ctl<QLineEdit>("EditNome")->text(), QString("MARIA"));
    }

    void sairClosesViewsBeforeTheProgram()
    {
        ctl<QWidget>("Memo3")->show();
        ctl<QWidget>("Memo4")->show();
        ctl<QWidget>("Memo5")->show();
        auto *sair = ctl<QPushButton>("BotSairPainelRel");
        sair->click();
        QVERIFY(ctl<QWidget>("Memo3")->isHidden() && ctl<QWidget>("Memo4")->isHidden());
        QVERIFY(!ctl<QWidget>("Memo5")->isHidden());
        sair->click();
        QVERIFY(ctl<QWidget>("Memo5")->isHidden());
        QVERIFY(form->isVisible());
        sair->click();
        QVERIFY(!form->isVisible());
    }

    // An open drop-down list takes Esc itself: it closes, the panel and its typed dates stay;
    // the next Esc is the panel's "Cancelar".
    void escapeClosesAnOpenListFirst_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("dateEdit");
        QTest::addColumn<QString>("list");
        QTest::newRow("attendants of Data do Pedido") << "BitBtn6" << "PainelPeriodo" << "MaskEdit1" << "ComboBox1";
        QTest::newRow("initial letter of the inactive clients")
            << "BitBtn29" << "PainelPeriodoClientes" << "MaskEdit7" << "ComboBox2";
    }
    void escapeClosesAnOpenListFirst()
    {
        QFETCH(QString, button);
        QFETCH(QString, panel);
        QFETCH(QString, dateEdit);
        QFETCH(QString, list);
        Database &db = window->database->db();
        AddUser(db, "GERENTE", "1234");
        AddWorkstation(db, "01", "GERENTE", "12345678000195");
        db.execute("INSERT INTO TABVEND (CODIGOVENDEDOR, VENDEDOR) VALUES (1, 'ANA PAULA')");
        ctl<QLineEdit>("EditNome")->setText("GERENTE");
        ctl<QLineEdit>("EditSenhaU")->setText("1234");
        ctl<QPushButton>("BotOkSenha")->click();
        QVERIFY(form->signedIn());
        if (button == "BitBtn29")
            ctl<QTabWidget>("PageControl1")->setCurrentIndex(1);
        ctl<QPushButton>(button)->click();
        QVERIFY(ctl<QWidget>(panel)->isVisible());
        QApplication::processEvents(); // the date edit that took the focus selects itself
        QTest::keyClicks(ctl<MaskEdit>(dateEdit), "011126");
        auto *combo = ctl<QComboBox>(list);
        combo->setFocus();
        combo->showPopup();
        QWidget *popup = combo->view()->window();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!popup->isVisible());
        QVERIFY(ctl<QWidget>(panel)->isVisible());
        QCOMPARE(ctl<MaskEdit>(dateEdit)->maskedText(), QString("01/11/26"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!ctl<QWidget>(panel)->isVisible());
        QVERIFY(form->isVisible());
    }

    void noReportBeforeSignIn()
    {
        for (const QString &name : Form1::ReportButtonNames)
            QVERIFY2(!ctl<QPushButton>(name)->isEnabled(), qPrintable(name));
    }

    void eachReportButtonDoesWhatItsCatalogueRowSays()
    {
        for (const CatalogueEntry &entry : ReportCatalogue()) {
            auto *button = ctl<QPushButton>(QString::fromLatin1(entry.button));
            QVERIFY2(button, entry.button);
            messages->messages.clear();
            // The wiring, also of the buttons the user cannot reach yet (disabled, or on a hidden box).
            Q_EMIT button->clicked();
            if (entry.builder == Builder::Later) {
                const QString caption = button->text().remove('&');
                QCOMPARE(messages->messages,
                         QStringList{"O relatório \"" + caption + "\" ainda não está disponível nesta versão."});
                continue;
            }
            if (entry.panel == ReportPanel::None)
                continue; // acts at once: tested with its report
            if (entry.financial) {
                // Nobody with the financial letter has signed in: refused (test_access has
                // the panels of a user who may).
                QCOMPARE(messages->messages.size(), 1);
                QVERIFY2(messages->messages[0].endsWith("não tem acesso aos relatórios financeiros."), entry.button);
                QVERIFY(ctl<QWidget>("PainelPeriodo3")->property("Tag").toInt() != entry.code);
                continue;
            }
            QVERIFY2(messages->messages.isEmpty(), entry.button);
            if (entry.panel == ReportPanel::Own && QLatin1String(entry.button) == "BitBtn29") {
                // The inactive clients' period panel, on the tab behind, with its code; the
                // user's row is being edited.
                auto *panel = ctl<QWidget>("PainelPeriodoClientes");
                QVERIFY2(!panel->isHidden(), entry.button);
                QCOMPARE(panel->geometry(), QRect(169, 101, 387, 232));
                QCOMPARE(panel->property("Tag").toInt(), entry.code);
                QVERIFY(DM().ParamEsp.state() == DatasetState::Edit || DM().ParamEsp.state() == DatasetState::Insert);
                continue;
            }
            if (entry.panel == ReportPanel::Own && QLatin1String(entry.button) == "BitBtn20") {
                // The purchase suggestion: supply for 30 days, from the consumption of the two years before.
                auto *panel = ctl<QWidget>("Painel_Sugestao_de_Compra");
                QVERIFY2(panel->isVisible(), entry.button);
                QCOMPARE(panel->geometry(), QRect(192, 32, 417, 287));
                const QDate today = Today();
                QCOMPARE(ctl<MaskEdit>("MaskEdit6")->maskedText(), today.addDays(30).toString("dd/MM/yy"));
                QCOMPARE(ctl<MaskEdit>("MaskEdit5")->maskedText(), today.addDays(-730).toString("dd/MM/yy"));
                QCOMPARE(ctl<MaskEdit>("MaskEdit8")->maskedText(), today.addDays(-1).toString("dd/MM/yy"));
                continue;
            }
            if (entry.panel == ReportPanel::Own && QLatin1String(entry.button) == "BitBtn15") {
                // The settlement history: the viewer over its tab page, the month choice in it,
                // "&Sair" out of the way until "Voltar".
                auto *viewer = ctl<QWidget>("PainelLOG");
                QVERIFY(viewer->isVisible());
                QCOMPARE(viewer->geometry(), viewer->parentWidget()->rect());
                QVERIFY(ctl<QWidget>("PainelSelecioneMes")->isVisible());
                QCOMPARE(ctl<QWidget>("PainelSelecioneMes")->geometry(), QRect(184, 80, 401, 321));
                QVERIFY(!ctl<QWidget>("BotSairPainelRel")->isVisible());
                ctl<QPushButton>("BitBtn16")->click();
                QVERIFY(!viewer->isVisible());
                QVERIFY(ctl<QWidget>("BotSairPainelRel")->isVisible());
                continue;
            }
            QVERIFY2(entry.panel != ReportPanel::Own, entry.button); // a panel of its own needs its check here
            // The panel that asks for the period, and the panel whose Tag holds the code: the
            // continuous-use lists and the referrals ask on PainelPeriodo3 while the hidden
            // PainelPeriodo holds their code.
            const QString shown = entry.panel == ReportPanel::RED       ? "PainelRED"
                                  : entry.panel == ReportPanel::Periodo ? "PainelPeriodo"
                                                                        : "PainelPeriodo3";
            const QString holder = entry.panel == ReportPanel::Periodo3Held ? "PainelPeriodo" : shown;
            QVERIFY2(ctl<QWidget>(shown)->isVisible(), entry.button);
            QCOMPARE(ctl<QWidget>(holder)->property("Tag").toInt(), entry.code);
            if (entry.panel == ReportPanel::RED || entry.panel == ReportPanel::Periodo3)
                continue;
            const bool held = entry.panel == ReportPanel::Periodo3Held;
            QCOMPARE(AppWorkflow().ReportTitle, QString::fromUtf8(entry.title));
            if (!held)
                QCOMPARE(ctl<QWidget>("ComboBox1")->isVisible(), !entry.listHidden);
        }
    }

    void unavailableReportSaysSo()
    {
        form->EnableReportButtons(); // as sign-in does
        // The first report of a later version that the user can reach.
        QPushButton *later = nullptr;
        for (const CatalogueEntry &entry : ReportCatalogue()) {
            auto *button = ctl<QPushButton>(QString::fromLatin1(entry.button));
            if (entry.builder == Builder::Later && button->isEnabled()) {
                later = button;
                break;
            }
        }
        if (!later)
            QSKIP("every reachable report is built in this version");
        later->click();
        QCOMPARE(messages->messages.size(), 1);
        QVERIFY(messages->messages[0].contains(later->text().remove('&')));
    }
};

QTEST_MAIN(TestForm1)
#include "test_form1.moc"
