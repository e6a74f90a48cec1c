// The PDF writer against the painter: every text line where QPainter puts it on a 300 dpi
// PDF, with the same letters and width, clipped where the painter clips; and a whole file
// read back by poppler's tools, its words where Qt's PDF engine put them.
#include "output/pdfcontent.h"
#include "output/reportlayout.h"
#include "output/reportpainter.h"
#include "tests/support/pdf.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextItem>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

struct PaintedText {
    QString text;
    double x = 0, baseline = 0, width = 0;
    bool clipped = false;
};

// A paint engine that keeps the texts it is given, with where and whether clipped.
class TextRecorder : public QPaintEngine {
public:
    TextRecorder() : QPaintEngine(AllFeatures) {}
    std::vector<PaintedText> texts;

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    Type type() const override { return User; }
    void drawTextItem(const QPointF &at, const QTextItem &item) override
    {
        texts.push_back({item.text(), at.x(), at.y(), item.width(), painter()->hasClipping()});
    }
};

// A landscape A4 sheet at the PDF's 300 dpi.
class RecordingSheet : public QPaintDevice {
public:
    mutable TextRecorder recorder;
    QPaintEngine *paintEngine() const override { return &recorder; }
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 3508;
        case PdmHeight:
            return 2480;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 300;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }
};

DrawOp Text(const QRectF &mm, const QString &text, Qt::Alignment align = Qt::AlignLeft, double size = 8)
{
    DrawOp op;
    op.rect = mm;
    op.text = text;
    op.family = QStringLiteral("Arial");
    op.size = size;
    op.align = align;
    return op;
}

DrawOp Styled(DrawOp op, bool bold, bool italic, bool wrap = false)
{
    op.bold = bold;
    op.italic = italic;
    op.wrap = wrap;
    return op;
}

DrawOp Elided(DrawOp op, int from, int length)
{
    op.elideFrom = from;
    op.elideLength = length;
    return op;
}

} // namespace

Q_DECLARE_METATYPE(DrawOp)

class TestPdfWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void placesTextsAsThePainterDoes_data()
    {
        QTest::addColumn<DrawOp>("op");
        const QString order = QStringLiteral("Total de ANA PAULA: 40 pedido(s) 4.400,00");
        QTest::newRow("left, fits") << Text({10, 20, 120, 5}, order);
        QTest::newRow("right, kerned letters") << Text({10, 20, 120, 5}, "AVATAR Tô Yoyo LTDA", Qt::AlignRight);
        QTest::newRow("centre, bold 13") << Styled(Text({0, 0, 282, 7}, "Farmácia Fórmula Viva", Qt::AlignHCenter, 13), true, false);
        QTest::newRow("right, trailing spaces") << Text({40, 30, 30, 4}, "4.400,00  ", Qt::AlignRight, 7);
        QTest::newRow("italic, odd rect") << Styled(Text({12.3, 45.67, 33.3, 3.9}, "Observação (nota) \\ fim"), false, true);
        QTest::newRow("too wide: loses its end") << Text({10, 20, 25, 5}, order, Qt::AlignRight);
        QTest::newRow("too wide: the name is shortened")
            << Elided(Text({10, 20, 60, 5}, "Total do convênio SERVIDORES MUNICIPAIS DE SÃO JOSÉ: 1 pedido(s) 110,00"), 18, 34);
        QTest::newRow("{pages}") << Text({200, 190, 82, 4}, "Página 3 de " + PagesToken, Qt::AlignRight);
        QTest::newRow("outside WinAnsi becomes ?") << Text({10, 20, 120, 5}, "Ação ✓ Ω € … fim");
        QTest::newRow("line break, not wrapped") << Text({10, 20, 60, 12}, "linha um\nlinha dois", Qt::AlignRight);
        QTest::newRow("wrapped, fits") << Styled(Text({10, 20, 45, 20}, "Uma observação longa que quebra em várias linhas do campo"), false, false, true);
        QTest::newRow("wrapped, centred, fits")
            << Styled(Text({10, 20, 45, 20}, "Uma observação longa que quebra em várias linhas do campo", Qt::AlignHCenter), true, false, true);
        QTest::newRow("wrapped, overflows: clipped")
            << Styled(Text({10, 20, 30, 6}, "Uma observação longa que quebra em várias linhas do campo", Qt::AlignRight), false, false, true);
    }
    void placesTextsAsThePainterDoes()
    {
        QFETCH(DrawOp, op);
        const QString pages = QStringLiteral("23000");
        RecordingSheet sheet;
        {
            QPainter painter(&sheet);
            RenderedPage page;
            page.ops.push_back(op);
            PaintPage(painter, page, 300 / 25.4, pages);
        }
        // A letter the font lacks is painted in a run of its own, from another font.
        std::vector<PaintedText> painted;
        for (const PaintedText &run : sheet.recorder.texts) {
            if (!painted.empty() && painted.back().baseline == run.baseline) {
                painted.back().text += run.text;
                painted.back().width += run.width;
            } else {
                painted.push_back(run);
            }
        }
        PdfPageContent content(595, pages);
        bool clipped = false;
        const std::vector<PdfPlacedLine> placed = content.placeText(op, &clipped);
        QCOMPARE(placed.size(), painted.size());
        PdfTextFont font(op, &sheet);
        for (size_t i = 0; i < placed.size(); ++i) {
            const QString where = QStringLiteral("line %1: \"%2\"").arg(i).arg(painted[i].text);
            // The painter's letters, with those the PDF fonts lack as "?".
            QCOMPARE(placed[i].text, DrawableText(painted[i].text));
            // Qt keeps positions in 64ths of a pixel.
            QVERIFY2(std::abs(placed[i].x - painted[i].x) < 0.02, qPrintable(where));
            QCOMPARE(clipped, painted[i].clipped);
            if (placed[i].text != painted[i].text)
                continue; // another font's letter changes the line's height and width
            QVERIFY2(std::abs(placed[i].baseline - painted[i].baseline) < 0.02, qPrintable(where));
            // The width the letters and their kerning give is the painter's.
            QVERIFY2(std::abs(font.width(ToWinAnsi(placed[i].text)) - painted[i].width) < 0.02, qPrintable(where));
        }
    }

    // A short report written by the writer and by Qt's PDF engine: the same words in the same
    // places, the title, the standard fonts not embedded, the page count and size.
    void writesWhatQtsEngineWrote()
    {
        RenderedReport report;
        report.landscape = true;
        report.paper = QSizeF(297, 210);
        for (int number = 1; number <= 3; ++number) {
            RenderedPage page;
            page.ops.push_back(Styled(Text({5, 2, 200, 6}, "Farmácia Fórmula Viva (matriz) \\ filial", Qt::AlignLeft, 13), true, false));
            page.ops.push_back(Text({205, 2, 82, 4}, QStringLiteral("Página %1 de ").arg(number) + PagesToken, Qt::AlignRight, 7));
            DrawOp band = Text({5, 12, 282, 5}, "Atendente: ANA PAULA");
            band.fill = QColor(0xe8, 0xe8, 0xf4);
            band.bold = true;
            page.ops.push_back(band);
            DrawOp line;
            line.kind = ReportElement::Line;
            line.rect = QRectF(5, 18, 282, 0);
            page.ops.push_back(line);
            for (int row = 0; row < 20; ++row) {
                const double top = 20 + row * 4.6;
                page.ops.push_back(Text({5, top, 16, 4.6}, QStringLiteral("%1/11/26").arg(row + 10)));
                page.ops.push_back(Elided(Text({45, top, 50, 4.6}, QStringLiteral("CLIENTE DE TESTE NÚMERO %1 DA SILVA E SOUZA").arg(row * 977)), 0, 41));
                page.ops.push_back(Text({100, top, 30, 4.6}, QStringLiteral("%1,%2").arg(row * 131).arg(row % 10, 2, 10, QChar('0')), Qt::AlignRight));
                page.ops.push_back(Styled(Text({135, top, 40, 4.6}, "Tô AVATAR", Qt::AlignHCenter), false, true));
            }
            DrawOp note = Styled(Text({200, 120, 40, 8}, "Observação que não cabe no seu campo e é cortada na borda"), false, false, true);
            note.border = true;
            page.ops.push_back(note);
            report.addPage(page);
        }
        QTemporaryDir folder;
        const QString ours = folder.filePath("nosso.pdf");
        const QString title = QStringLiteral("Relação de Pedidos");
        WriteReportPdf(report, ours, title);
        const QString qts = folder.filePath("qt.pdf");
        {
            QPdfWriter writer(qts);
            writer.setResolution(300);
            SetUpPage(report, writer);
            QPainter painter(&writer);
            PaintReport(report, writer, painter);
        }

        QCOMPARE(PdfInfo(ours, "Title"), title);
        QStringList fonts = PdfFonts(ours);
        fonts.sort();
        QCOMPARE(fonts, QStringList({"Helvetica", "Helvetica-Bold", "Helvetica-Oblique"}));
        const std::vector<PdfPageSize> sizes = PdfPages(ours);
        QCOMPARE(sizes.size(), size_t(3));
        QCOMPARE(sizes[2].width, PdfPages(qts)[2].width);
        QCOMPARE(sizes[2].height, PdfPages(qts)[2].height);
        QVERIFY(PdfPlainText(ours).contains("Página 3 de 3"));

        std::vector<PdfWord> ourWords = PdfWordBoxes(ours), qtWords = PdfWordBoxes(qts);
        // The fonts' heights differ (Helvetica's against Liberation Sans'), not where words start
        // and end: the words are paired by page, text and column, then from the top.
        const auto byPlace = [](const PdfWord &a, const PdfWord &b) {
            return std::make_tuple(a.page, a.text, std::round(a.xMin), a.yMax)
                   < std::make_tuple(b.page, b.text, std::round(b.xMin), b.yMax);
        };
        std::sort(ourWords.begin(), ourWords.end(), byPlace);
        std::sort(qtWords.begin(), qtWords.end(), byPlace);
        QCOMPARE(ourWords.size(), qtWords.size());
        for (size_t i = 0; i < ourWords.size(); ++i) {
            const PdfWord &a = ourWords[i], &b = qtWords[i];
            const QString where = QStringLiteral("page %1: \"%2\" at %3-%4, Qt's \"%5\" at %6-%7")
                                      .arg(a.page).arg(a.text).arg(a.xMin).arg(a.xMax).arg(b.text).arg(b.xMin).arg(b.xMax);
            QCOMPARE(a.text, b.text);
            // Qt places each letter at its advance rounded to a 64th of a pixel, the reader at the
            // font's own widths: along a line of 40 letters they part by a tenth of a point at most.
            QVERIFY2(std::abs(a.xMin - b.xMin) < 0.15 && std::abs(a.xMax - b.xMax) < 0.15, qPrintable(where));
        }
    }
};

QTEST_MAIN(TestPdfWriter)
#include "test_pdfwriter.moc"
