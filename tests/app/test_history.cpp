// The settlement history viewer on the real window: the month choice and the file it
// names, the search and its highlighting, clearing it, "Voltar" and Esc, a file of 10 MB;
// and, in scripted runs of the program, "Imprimir Texto" to the PDF that stands for the
// printer, and a printer that cannot be reached.
#include "platform/cp1252.h"
#include "tests/support/pdf.h"
#include "tests/support/scriptedrun.h"
#include "tests/support/users.h"
#include "tests/support/window.h"
#include "tools/demo_history.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTextBlock>
#include <QTextEdit>

#include <cmath>

namespace {

const QString MonthError = "Erro no mês informado!\rFavor corrigir antes de continuar.";
// {log} is the LOG folder of this machine's share.
const QString NotFound = "Histórico não encontrado.\rArquivo procurado: {log}";

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// count lines "0001 ..." in the Windows character set, MARIA DA SILVA on the line numbered maria.
QByteArray Settlements(int count, int maria)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QString("%1 12/11/26 PEDIDO %2 %3 R$ %4,00 DINHEIRO")
                     .arg(i, 4, 10, QChar('0'))
                     .arg(6000 + i)
                     .arg(i == maria ? "MARIA DA SILVA" : "JOSÉ D'ÁVILA")
                     .arg(10 + i % 90);
    return ToWindows1252(lines.join("\r\n") + "\r\n");
}

} // namespace

class TestHistory : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> window;
    MessageRecorder *messages = nullptr;
    Form1 *form = nullptr;

    template <typename T> T *ctl(const QString &name) { return form->control<T>(name); }
    QString logFile(const QString &name) { return window->database->folder() + "/zephiron/log/" + name; }
    QTextEdit *memo() { return ctl<QTextEdit>("Memo2"); }

    void open()
    {
        form->EnableReportButtons(); // as sign-in does
        ctl<QPushButton>("BitBtn15")->click();
    }
    void show(const QString &month, const QString &year)
    {
        open();
        ctl<QLineEdit>("EditMes")->setText(month);
        ctl<QLineEdit>("EditAno")->setText(year);
        ctl<QPushButton>("BitBtn17")->click();
    }
    void search(const QString &text)
    {
        ctl<QLineEdit>("Edit1")->setText(text);
        ctl<QPushButton>("BitBtn18")->click();
    }
    QTextCharFormat formatAt(int position)
    {
        QTextCursor cursor(memo()->document());
        cursor.setPosition(position + 1);
        return cursor.charFormat();
    }

private Q_SLOTS:
    void init()
    {
        window = std::make_unique<WindowFixture>();
        QVERIFY(window->ready());
        messages = window->messages.get();
        form = window->form.get();
    }
    void cleanup() { window.reset(); }

    void monthAndYearNameTheFile_data()
    {
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("file"); // written in the LOG folder of this machine's share
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        const QByteArray plain = "Jos\xe9 D'\xc1vila  R$ 10,00\r\nMARIA\r\n";
        const QString plainShown = "José D'Ávila  R$ 10,00\nMARIA\n";
        QTest::newRow("one-digit month") << "3" << "24" << "quitacoes243.txt" << plain << plainShown << QString();
        QTest::newRow("two digits") << "03" << "24" << "quitacoes2403.txt" << plain << plainShown << QString();
        QTest::newRow("four-digit year") << "03" << "2024" << "quitacoes2003.txt" << plain << plainShown << QString();
        QTest::newRow("rich text") << "10" << "26" << "quitacoes2610.txt"
                                   << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Courier New;}}\\f0\\fs20 {\\b Quita\\'e7\\'f5es}\\par "
                                                 "MARIA\\par}")
                                   << "Quitações\nMARIA\n" << QString();
        QTest::newRow("month 13") << "13" << "26" << QString() << QByteArray() << QString()
                                  << NotFound + "quitacoes2613.txt";
        QTest::newRow("month 00") << "00" << "26" << QString() << QByteArray() << QString()
                                  << NotFound + "quitacoes2600.txt";
        QTest::newRow("only the other naming") << "3" << "24" << "quitacoes2403.txt" << plain << QString()
                                               << NotFound + "quitacoes243.txt";
        QTest::newRow("month not a number") << "1a" << "24" << QString() << QByteArray() << QString() << MonthError;
        QTest::newRow("no year") << "03" << "" << QString() << QByteArray() << QString() << MonthError;
    }
    void monthAndYearNameTheFile()
    {
        QFETCH(QString, month);
        QFETCH(QString, year);
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        if (!file.isEmpty())
            WriteFile(logFile(file), content);
        show(month, year);
        auto *viewer = ctl<QFrame>("PainelLOG");
        auto *sair = ctl<QWidget>("BotSairPainelRel");
        if (message == MonthError) {
            QCOMPARE(messages->messages, QStringList{message});
            // The month choice stays open, the month to be corrected.
            QVERIFY(ctl<QWidget>("PainelSelecioneMes")->isVisible());
            QCOMPARE(QApplication::focusWidget(), ctl<QWidget>("EditMes"));
            QVERIFY(!sair->isVisible());
            return;
        }
        if (!message.isEmpty()) {
            QCOMPARE(messages->messages, QStringList{QString(message).replace("{log}", logFile(QString()))});
            QVERIFY(!viewer->isVisible());
            QVERIFY(sair->isVisible());
            return;
        }
        QCOMPARE(messages->messages, QStringList());
        QVERIFY(memo()->isVisible());
        QCOMPARE(memo()->toPlainText(), shown);
        QVERIFY(!ctl<QWidget>("PainelSelecioneMes")->isVisible());
        for (const QString name : {"Edit1", "BitBtn18", "SpeedButton1"})
            QVERIFY2(ctl<QWidget>(name)->isVisible(), qPrintable(name));
        QVERIFY(!sair->isVisible());
        // The view under the top bar to the bottom of the viewer; "Voltar" 124 pixels from the right.
        auto *bar = ctl<QWidget>("Panel1");
        QCOMPARE(memo()->geometry().top(), bar->geometry().bottom() + 1);
        QVERIFY(viewer->rect().bottom() - memo()->geometry().bottom() <= viewer->frameWidth());
        QCOMPARE(memo()->width(), bar->width());
        QCOMPARE(ctl<QWidget>("BitBtn16")->x(), bar->width() - 124);
    }

    void twoCharactersMoveTheFocus()
    {
        open();
        auto *month = ctl<QLineEdit>("EditMes");
        auto *year = ctl<QLineEdit>("EditAno");
        QCOMPARE(QApplication::focusWidget(), month);
        QTest::keyClicks(month, "1");
        QCOMPARE(QApplication::focusWidget(), month);
        QTest::keyClicks(month, "1");
        QCOMPARE(QApplication::focusWidget(), year);
        QTest::keyClicks(year, "26");
        QCOMPARE(QApplication::focusWidget(), ctl<QWidget>("BitBtn17"));
        // "Voltar" and back: the month and the year are still there, ready to be typed over.
        ctl<QPushButton>("BitBtn16")->click();
        open();
        QCOMPARE(month->text(), "11");
        QCOMPARE(year->text(), "26");
        QCOMPARE(QApplication::focusWidget(), month);
        QCOMPARE(month->selectedText(), "11");
    }

    void searchHighlightsTheFirstOccurrence()
    {
        WriteFile(logFile("quitacoes2611.txt"), Settlements(400, 300) + Settlements(2, 1));
        show("11", "26");
        QVERIFY(memo()->isVisible());
        QCOMPARE(memo()->verticalScrollBar()->value(), 0);
        search("maria");
        QCOMPARE(messages->messages, QStringList());
        QCOMPARE(QApplication::focusWidget(), memo());
        const QTextCursor found = memo()->textCursor();
        QCOMPARE(found.selectedText(), "MARIA");
        QCOMPARE(found.selectionStart(), memo()->document()->findBlockByNumber(299).position() + 26);
        // The view's 13 pixels, in whole points at its dpi, and 4 more.
        const double size = std::round(13 * 72.0 / memo()->logicalDpiY()) + 4;
        for (int i = found.selectionStart(); i < found.selectionEnd(); ++i) {
            QCOMPARE(formatAt(i).foreground().color(), QColor(255, 0, 0));
            QCOMPARE(formatAt(i).fontWeight(), int(QFont::Bold));
            QCOMPARE(formatAt(i).fontPointSize(), size);
        }
        QVERIFY(!formatAt(found.selectionEnd()).hasProperty(QTextFormat::FontWeight));
        // Scrolled down to it.
        QVERIFY(memo()->verticalScrollBar()->value() > 0);
        QVERIFY(memo()->viewport()->rect().contains(memo()->cursorRect()));

        // The right button that opens the menu leaves the selection for "Imprimir Texto".
        QTest::mouseClick(memo()->viewport(), Qt::RightButton, {}, memo()->viewport()->rect().topLeft() + QPoint(5, 5));
        QCOMPARE(memo()->textCursor().selectedText(), "MARIA");

        // Again: the same first occurrence, 4 points larger still.
        search("MARIA");
        QCOMPARE(memo()->textCursor().selectionStart(), found.selectionStart());
        QCOMPARE(formatAt(found.selectionStart()).fontPointSize(), size + 4);

        // Enter in the search text searches, and is not taken further.
        ctl<QLineEdit>("Edit1")->setText("pedro");
        QTest::keyClick(ctl<QLineEdit>("Edit1"), Qt::Key_Return);
        QCOMPARE(messages->messages, QStringList{"Não achei pedro"});

        // SpeedButton1: no highlighting left, and none for the insertion point at the start.
        ctl<QPushButton>("SpeedButton1")->click();
        const QTextDocument *document = memo()->document();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                const QTextCharFormat f = fragment.fragment().charFormat();
                QCOMPARE(f.foreground().color(), QColor(0, 0, 0));
                QCOMPARE(f.fontWeight(), int(QFont::Normal));
                QCOMPARE(f.fontPointSize(), 10.0);
            }
        QVERIFY(!memo()->textCursor().hasSelection());
        QCOMPARE(memo()->textCursor().position(), 0);
        QCOMPARE(memo()->currentCharFormat().fontPointSize(), 10.0);
        QCOMPARE(memo()->currentCharFormat().fontWeight(), int(QFont::Normal));
    }

    void voltarClosesTheViewer()
    {
        WriteFile(logFile("quitacoes2611.txt"), Settlements(3, 2));
        show("11", "26");
        ctl<QPushButton>("BitBtn16")->click();
        QVERIFY(!ctl<QWidget>("PainelLOG")->isVisible());
        QVERIFY(memo()->isHidden());
        QVERIFY(ctl<QWidget>("BotSairPainelRel")->isVisible());
        // The search stays on the top bar for the next file.
        QVERIFY(!ctl<QWidget>("Edit1")->isHidden());
    }

    // A file of 10 MB: read, shown, searched to its end and cleared without holding the
    // window for long. The times are printed; the bounds only catch a runaway. Between
    // loading and searching the user types the search while the view lays the text out:
    // the longest time the window then does not answer is printed too.
    void tenMegabyteFile()
    {
        QByteArray bytes = Settlements(180000, 0);
        bytes += Settlements(1, 1);
        QVERIFY(bytes.size() > 10'000'000);
        WriteFile(logFile("quitacoes2611.txt"), bytes);
        QElapsedTimer timer;
        timer.start();
        show("11", "26");
        QApplication::processEvents();
        const qint64 load = timer.restart();
        qint64 longestStall = 0;
        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer ticks;
        connect(&ticks, &QTimer::timeout, [&] { longestStall = std::max(longestStall, sinceTick.restart()); });
        ticks.start(10);
        QTest::qWait(3000);
        ticks.stop();
        timer.restart();
        search("maria");
        QApplication::processEvents();
        const qint64 find = timer.restart();
        ctl<QPushButton>("SpeedButton1")->click();
        QApplication::processEvents();
        const qint64 clear = timer.elapsed();
        qInfo("10 MB: loaded in %lld ms; then at most %lld ms without answer; searched in %lld ms, cleared in %lld ms",
              load, longestStall, find, clear);
        QCOMPARE(messages->messages, QStringList());
        QCOMPARE(memo()->document()->blockCount(), 180002);
        QCOMPARE(formatAt(memo()->document()->lastBlock().previous().position() + 26).fontPointSize(), 10.0);
        QVERIFY(load < 10000 && longestStall < 10000 && find < 10000 && clear < 10000);
    }

    // Loading a file of 12 MB and finding a name on its last line: the window keeps
    // answering all along (a timer of 10 ms is never held up for long).
    void twelveMegabyteFileKeepsTheWindowAnswering()
    {
        QByteArray bytes = Settlements(215000, 0);
        bytes += Settlements(1, 1);
        QVERIFY(bytes.size() > 12'000'000);
        WriteFile(logFile("quitacoes2611.txt"), bytes);
        qint64 longestGap = 0;
        QElapsedTimer sinceTick;
        QTimer ticks;
        connect(&ticks, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
        QElapsedTimer total;
        total.start();
        ticks.start(10);
        sinceTick.start();
        show("11", "26");
        const qint64 load = total.restart();
        search("maria");
        longestGap = std::max(longestGap, sinceTick.elapsed());
        ticks.stop();
        qInfo("12 MB: loaded in %lld ms, found on the last line in %lld ms; at most %lld ms without answer", load,
              total.elapsed(), longestGap);
        QCOMPARE(messages->messages, QStringList());
        QCOMPARE(memo()->document()->blockCount(), 215002);
        const QTextCursor found = memo()->textCursor();
        QCOMPARE(found.selectedText(), "MARIA");
        QCOMPARE(found.block().blockNumber(), 215000);
        QCOMPARE(formatAt(found.selectionStart()).foreground().color(), QColor(255, 0, 0));
        QVERIFY(memo()->viewport()->rect().contains(memo()->cursorRect()));
        QVERIFY2(longestGap < 250, qPrintable(QString("%1 ms without answer").arg(longestGap)));
    }

    // A file larger than the viewer opens is refused at once, with its name, its size and the
    // limit; one of exactly the limit is shown.
    void sizeLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("shownSize"); // empty: the file is shown
        QTest::newRow("at the limit") << qint64(20 * 1024 * 1024) << QString();
        QTest::newRow("a byte over") << qint64(20 * 1024 * 1024 + 1) << "20,1";
        QTest::newRow("177 MB") << qint64(177) * 1024 * 1024 << "177,0";
    }
    void sizeLimit()
    {
        QFETCH(qint64, size);
        QFETCH(QString, shownSize);
        const QString path = logFile("quitacoes2611.txt");
        if (shownSize.isEmpty()) {
            WriteFile(path, Settlements(int(size / 50), 1).left(size - 2) + "\r\n");
        } else {
            // Made without writing it (a sparse file): only its size is looked at.
            WriteFile(path, QByteArray());
            QVERIFY(QFile(path).resize(size));
        }
        QCOMPARE(QFileInfo(path).size(), size);
        QElapsedTimer timer;
        timer.start();
        show("11", "26");
        qInfo("%lld bytes: %lld ms", size, timer.elapsed());
        if (shownSize.isEmpty()) {
            QCOMPARE(messages->messages, QStringList());
            QVERIFY(memo()->isVisible());
            search("maria");
            QCOMPARE(memo()->textCursor().selectedText(), "MARIA");
            return;
        }
        QCOMPARE(messages->messages, QStringList{"O histórico não foi aberto: o arquivo " + path + " tem " + shownSize
                                                 + " MB, e o visualizador abre arquivos de até 20 MB."});
        QVERIFY(!ctl<QWidget>("PainelLOG")->isVisible());
        QVERIFY(ctl<QWidget>("BotSairPainelRel")->isVisible());
        QVERIFY(timer.elapsed() < 1000);
    }

    // The demo's months are where the viewer looks for them, plain and rich text alike; a
    // file that is there is left alone.
    void demoMonths()
    {
        QCOMPARE(WriteDemoHistory(QString(), true).size(), DemoHistoryMonths().size());
        WriteFile(logFile("quitacoes2608.txt"), "mudado");
        QCOMPARE(WriteDemoHistory(QString(), true), QStringList());
        for (const QDate &month : DemoHistoryMonths().mid(1)) {
            messages->messages.clear();
            show(month.toString("MM"), month.toString("yy"));
            QCOMPARE(messages->messages, QStringList());
            QVERIFY(memo()->toPlainText().startsWith("FARMÁCIA DE MANIPULAÇÃO - HISTÓRICO DE QUITAÇÕES - "));
            search("maria");
            QCOMPARE(messages->messages, QStringList());
            QCOMPARE(memo()->textCursor().selectedText(), "MARIA");
            QVERIFY(memo()->verticalScrollBar()->value() > 0);
            ctl<QPushButton>("BitBtn16")->click();
        }
        show("08", "26");
        QCOMPARE(memo()->toPlainText(), "mudado");
    }

    // A selection of three pages, printed through the program as a user does it.
    void printingASelection()
    {
        TestDatabase fixture;
        AddUser(fixture.db(), "GERENTE", "1234");
        AddWorkstation(fixture.db(), "01", "GERENTE", "12345678000195");
        ScriptedProgram program(fixture);
        WriteFile(program.folder() + "/zephiron/log/quitacoes2611.txt", Settlements(200, 5));
        QStringList lines = FromWindows1252(Settlements(150, 5)).split("\r\n");
        lines.removeLast();
        const int length = int(lines.join('\n').size());
        const QString pdf = program.folder() + "/impresso.pdf";
        const ScriptResult result = program.run(
            "type EditNome gerente\ntype EditSenhaU 1234\nclick BotOkSenha\nclick BitBtn15\ntype EditMes 11\n"
            "type EditAno 26\nclick BitBtn17\ntype Edit1 maria\nclick BitBtn18\nselect Memo2 0 "
            + QString::number(length) + "\nprinter-pdf " + pdf + "\nclick ImprimirTexto1\n"
            // "&Sair" is hidden: Esc does not end the program from the viewer.
            + "key Form1 Esc\ndump PainelLOG\n");
        QCOMPARE(result.status, 0);
        QCOMPARE(result.with("MESSAGE: "), QStringList());
        QCOMPARE(result.with("IGNORED: "), QStringList());
        QVERIFY(result.with("DUMP ").value(0).startsWith("PainelLOG visible=1"));
        QCOMPARE(PdfInfo(pdf, "Title"), "Historico de quitacoes");
        const QStringList fonts = PdfFonts(pdf);
        QCOMPARE(fonts.size(), 1);
        QVERIFY2(fonts[0].contains(QRegularExpression("^(CourierNew|LiberationMono|Cousine)")), qPrintable(fonts[0]));
        const std::vector<PdfPageSize> pages = PdfPages(pdf);
        QCOMPARE(pages.size(), size_t(3)); // 70 lines a page
        for (const PdfPageSize &page : pages)
            QVERIFY(page.width < page.height);
        // The selection, plain: the highlighted MARIA is a word like the others.
        QString text = PdfPlainText(pdf);
        text.replace('\f', '\n');
        QCOMPARE(text.split('\n', Qt::SkipEmptyParts), lines);
    }

    void unreachablePrinterIsReported()
    {
        TestDatabase fixture;
        AddUser(fixture.db(), "GERENTE", "1234");
        AddWorkstation(fixture.db(), "01", "GERENTE", "12345678000195");
        ScriptedProgram program(fixture);
        WriteFile(program.folder() + "/zephiron/log/quitacoes2611.txt", Settlements(3, 2));
        const QString pdf = program.folder() + "/no-such-folder/impresso.pdf";
        const ScriptResult result = program.run(
            "type EditNome gerente\ntype EditSenhaU 1234\nclick BotOkSenha\nclick BitBtn15\ntype EditMes 11\n"
            "type EditAno 26\nclick BitBtn17\nselect Memo2 0 10\nprinter-pdf " + pdf + "\nclick ImprimirTexto1\n"
            "dump PainelLOG\n");
        QCOMPARE(result.status, 4);
        QCOMPARE(result.with("MESSAGE: "),
                 QStringList{"Erro de entrada/saída na impressora.\\rNão foi possível abrir o arquivo " + pdf + "."});
        // The viewer stays; the error is in the program's error log.
        QVERIFY(result.with("DUMP ").value(0).startsWith("PainelLOG visible=1"));
        QFile log(program.folder() + "/LOG/erros.txt");
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll()).contains("ImprimirTexto1"));
    }
};

QTEST_MAIN(TestHistory)
#include "test_history.moc"
