// Text printing: the line, tab, form-feed, wrapping and page rules on a layout of unit
// metrics, and the same rules, the font, the orientation and the job title in the PDF that
// stands for the printer.
#include "output/textprinting.h"
#include "tests/support/pdf.h"

#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// Every character one unit wide, lines one unit high: tab stops every 8 units.
QString LaidOut(const QString &text, const QSizeF &area, int *pageCount)
{
    TextMetrics unit;
    unit.lineHeight = 1;
    unit.averageCharWidth = 1;
    unit.advance = [](QStringView) { return 1.0; };
    const TextPages pages = LayOutText(text, unit, area);
    *pageCount = pages.pageCount;
    QStringList pieces;
    for (const PlacedText &piece : pages.pieces)
        pieces << QString("%1,%2,%3:%4").arg(piece.page).arg(piece.x).arg(piece.y).arg(piece.text);
    return pieces.join('|');
}

QString Lines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QString::number(i);
    return lines.join('\n');
}

} // namespace

class TestTextPrinting : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private Q_SLOTS:
    void layoutRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pieces");
        QTest::addColumn<int>("pages");
        // The area is 20 units wide and 10 high.
        QTest::newRow("line feed") << "ab\ncd" << "0,0,0:ab|0,0,1:cd" << 1;
        QTest::newRow("lone carriage return") << "ab\rcd" << "0,0,0:abcd" << 1;
        QTest::newRow("CR LF") << "ab\r\ncd" << "0,0,0:ab|0,0,1:cd" << 1;
        QTest::newRow("tab") << "a\tb\tc" << "0,0,0:a|0,8,0:b|0,16,0:c" << 1;
        QTest::newRow("tab on a stop") << "abcdefgh\tb" << "0,0,0:abcdefgh|0,16,0:b" << 1;
        QTest::newRow("tab stop past the edge") << "abcdefghijklmnopq\tb" << "0,0,0:abcdefghijklmnopq|0,0,1:b" << 1;
        QTest::newRow("wrapping") << "abcdefghijklmnopqrstuvwxy" << "0,0,0:abcdefghijklmnopqrst|0,0,1:uvwxy" << 1;
        QTest::newRow("a full line does not wrap") << "abcdefghijklmnopqrst\nz" << "0,0,0:abcdefghijklmnopqrst|0,0,1:z" << 1;
        QTest::newRow("form feed") << "a\fb" << "0,0,0:a|1,0,0:b" << 2;
        QTest::newRow("form feed mid-line") << "ab\fc\nd" << "0,0,0:ab|1,0,0:c|1,0,1:d" << 2;
        // A line may start 2 units above the bottom (y 8), not 1 (y 9): 9 lines a page.
        QTest::newRow("page break")
            << Lines(19) << "0,0,0:0|0,0,1:1|0,0,2:2|0,0,3:3|0,0,4:4|0,0,5:5|0,0,6:6|0,0,7:7|0,0,8:8|"
                            "1,0,0:9|1,0,1:10|1,0,2:11|1,0,3:12|1,0,4:13|1,0,5:14|1,0,6:15|1,0,7:16|1,0,8:17|2,0,0:18"
            << 3;
        QTest::newRow("wrapped line breaks the page")
            << Lines(8) + "\n" + QString(25, 'w')
            << "0,0,0:0|0,0,1:1|0,0,2:2|0,0,3:3|0,0,4:4|0,0,5:5|0,0,6:6|0,0,7:7|0,0,8:wwwwwwwwwwwwwwwwwwww|1,0,0:wwwww"
            << 2;
        QTest::newRow("no text") << "" << "" << 1;
    }
    void layoutRules()
    {
        QFETCH(QString, text);
        QFETCH(QString, pieces);
        QFETCH(int, pages);
        int pageCount = 0;
        QCOMPARE(LaidOut(text, QSizeF(20, 10), &pageCount), pieces);
        QCOMPARE(pageCount, pages);
    }

    // The PDF that stands for the printer: Courier New 10 (or its metric twin), portrait,
    // the job's title, and the rules measured on the words' boxes.
    void printedPages()
    {
        QStringList body;
        for (int i = 1; i <= 150; ++i)
            body << QString("linha%1").arg(i, 3, 10, QChar('0'));
        const QString text = QString(100, 'x') + "\nab\tc\td\r\nfim\fp2\n" + body.join('\n');
        const QString pdf = dir.filePath("printed.pdf");
        PrintText(text, pdf);

        QCOMPARE(PdfInfo(pdf, "Title"), TextPrintJobTitle);
        const QStringList fonts = PdfFonts(pdf);
        QCOMPARE(fonts.size(), 1);
        QVERIFY2(QRegularExpression("^(CourierNew|LiberationMono|Cousine)").match(fonts[0]).hasMatch(),
                 qPrintable(fonts[0]));
        const std::vector<PdfPageSize> sizes = PdfPages(pdf);
        QCOMPARE(sizes.size(), size_t(4)); // the lines before the form feed, then 150 lines at 70 a page
        for (const PdfPageSize &size : sizes)
            QVERIFY(size.width < size.height);

        const std::vector<PdfWord> words = PdfWordBoxes(pdf);
        QVERIFY(words.size() > 8);
        const double margin = words[0].xMin;
        const double printableWidth = sizes[0].width - 2 * margin;
        // The long line broken after the last character that fits.
        const qsizetype fits = words[0].text.size();
        QVERIFY(fits < 100);
        QCOMPARE(words[0].text, QString(fits, 'x'));
        // Courier New's characters are 0.6 em wide: 6 points at 10 points (the font engine
        // rounds the size to whole device pixels, a few thousandths of a point).
        const double charWidth = (words[0].xMax - words[0].xMin) / fits;
        QVERIFY2(std::abs(charWidth - 6) < 0.02, qPrintable(QString::number(charWidth)));
        QVERIFY(fits * charWidth <= printableWidth + 0.01 && (fits + 1) * charWidth > printableWidth);
        QCOMPARE(words[1].text, QString(100 - fits, 'x'));
        QCOMPARE(words[1].xMin, margin);
        const double lineHeight = words[1].yMin - words[0].yMin;
        // Tabs to every eighth character.
        QCOMPARE(words[2].text, "ab");
        QCOMPARE(words[3].text, "c");
        QCOMPARE(words[4].text, "d");
        QVERIFY(std::abs(words[3].xMin - margin - 8 * charWidth) < 0.1);
        QVERIFY(std::abs(words[4].xMin - margin - 16 * charWidth) < 0.1);
        // The form feed: "p2" starts the second page at the top.
        QCOMPARE(words[5].text, "fim");
        QCOMPARE(words[5].page, 1);
        QCOMPARE(words[6].text, "p2");
        QCOMPARE(words[6].page, 2);
        QVERIFY(std::abs(words[6].yMin - words[0].yMin) < 0.01);
        // A full page: no line begins less than two line heights above the printable bottom,
        // and the next one would have.
        const double printableHeight = sizes[1].height - 2 * margin;
        const int perPage = int(std::floor(printableHeight / lineHeight)) - 1;
        int onSecondPage = 0;
        for (const PdfWord &word : words)
            onSecondPage += word.page == 2;
        QCOMPARE(onSecondPage, perPage);
        // words[6] is "p2", words[6 + k] "linha" k.
        QCOMPARE(words[5 + perPage].text, QString("linha%1").arg(perPage - 1, 3, 10, QChar('0')));
        QCOMPARE(words[5 + perPage].page, 2);
        QCOMPARE(words[6 + perPage].page, 3);
        QVERIFY(std::abs(words[6 + perPage].yMin - words[0].yMin) < 0.01);
    }

    void nothingSelectedIsAnEmptyJob()
    {
        const QString pdf = dir.filePath("empty.pdf");
        PrintText(QString(), pdf);
        QCOMPARE(PdfPages(pdf).size(), size_t(1));
        QVERIFY(PdfWordBoxes(pdf).empty());
        QCOMPARE(PdfInfo(pdf, "Title"), TextPrintJobTitle);
    }

    void unreachablePrinterIsAnInputOutputError()
    {
        const QString pdf = dir.filePath("no-such-folder/x.pdf");
        try {
            PrintText("texto", pdf);
            QFAIL("printed where nothing can be written");
        } catch (const PrinterIoError &error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     "Erro de entrada/saída na impressora.\rNão foi possível abrir o arquivo " + pdf + ".");
        }
        if (!QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("this machine has a printer: the job would really print");
        try {
            PrintText("texto");
            QFAIL("printed without a printer");
        } catch (const PrinterIoError &error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     "Erro de entrada/saída na impressora.\rNenhuma impressora está instalada neste computador.");
        }
    }
};

QTEST_MAIN(TestTextPrinting)
#include "test_textprinting.moc"
