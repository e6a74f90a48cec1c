#pragma once
// The content stream of a PDF page made from a laid-out page's drawing operations: texts in
// the standard Helvetica fonts, lines, borders and fills as path operators. Every text is
// measured, shortened, wrapped and placed exactly as the painter does it on a 300 dpi PDF
// (FittedText, QPainter::drawText), with the same fonts' metrics, so the PDF shows what the
// preview and the printer show. The font and the colours are set only when they change, and
// consecutive texts share a text object.
#include "output/pdfdocument.h"
#include "output/renderedreport.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>

#include <array>
#include <memory>
#include <vector>

// One font of a report as the painter resolves it at 300 dpi, with the advance of every
// WinAnsi letter and the kerning of each pair of letters, so that a text's width is a sum
// instead of a shaping of the whole text. Every family is drawn as Helvetica, whose widths
// Arial and Liberation Sans share: the reports are in Arial.
class PdfTextFont {
public:
    PdfTextFont(const DrawOp &op, const QPaintDevice *device);

    bool same(const DrawOp &op) const;
    const QFont &font() const { return font_; }
    const QFontMetricsF &metrics() const { return metrics_; }
    int style() const { return style_; }
    // The size the letters are drawn at, in points (the painter's, rounded to whole pixels).
    double pointSize() const { return pixelSize_ * 72.0 / 300.0; }
    double pixelSize() const { return pixelSize_; }
    // Device pixels, as QFontMetricsF::horizontalAdvance gives them.
    double width(const QByteArray &winAnsi);
    // What a letter pair's kerning moves the second letter, in device pixels.
    double kerning(uchar first, uchar second);

private:
    QString family_;
    double size_;
    bool bold_, italic_;
    QFont font_;
    QFontMetricsF metrics_;
    int style_;
    double pixelSize_;
    std::vector<double> advances_; // by WinAnsi code
    std::vector<float> kernings_;  // by pair of codes; NaN until measured
};

// A line of text as placed: its start and baseline in device pixels.
struct PdfPlacedLine {
    QString text;
    double x = 0, baseline = 0;
};

// A text's letters as the PDF fonts have them: a character outside WinAnsi becomes "?"
// (line breaks and the "{pages}" token are kept for the layout).
QString DrawableText(const QString &text);
QByteArray ToWinAnsi(const QString &text);

class PdfPageContent {
public:
    // pageHeight in points; "{pages}" becomes `pages`.
    PdfPageContent(double pageHeight, const QString &pages);

    void add(const DrawOp &op);
    // The page's content stream; the next add() starts a new page.
    QByteArray takePage();
    // Where a text op's lines go, in device pixels at 300 dpi; whether they are clipped to the
    // field.
    std::vector<PdfPlacedLine> placeText(const DrawOp &op, bool *clipped = nullptr);

    std::array<PdfFontWidths, PdfFontStyles> fontWidths() const;
    std::array<bool, PdfFontStyles> fontsUsed() const { return used_; }

private:
    struct State {
        int font = -1; // index in fonts_
        QRgb fill = qRgb(0, 0, 0);
        bool strokeSet = false;
        QRgb stroke = qRgb(0, 0, 0);
        bool thick = false;
        bool dashed = false;
    };

    int fontFor(const DrawOp &op);
    PdfPlacedLine placeLine(PdfTextFont &font, const QRectF &rect, Qt::Alignment align, const QString &text);
    std::vector<PdfPlacedLine> placeLines(PdfTextFont &font, const QRectF &rect, Qt::Alignment align,
                                       const QString &text, bool wrap);
    void useFont(int index);
    void useFill(QRgb color);
    void appendColour(QRgb color, const char *setting);
    void useStroke(QRgb colour = qRgb(0, 0, 0), bool thick = false, bool dashed = false);
    void addText(const DrawOp &op);
    void addLine(const QRectF &rect, const DrawOp &op);
    void addBox(const QRectF &rect, const QColor &fill, bool border);
    void appendText(PdfTextFont &font, const PdfPlacedLine &line);
    void appendRect(const QRectF &rect);
    void moveText(double x, double y);
    void endText();
    void appendX(double x);
    void appendY(double y);

    double pageHeight_;
    QString pages_;
    QImage device_; // 300 dpi, for the metrics only
    std::vector<std::unique_ptr<PdfTextFont>> fonts_;
    int lastFont_ = -1;
    std::array<bool, PdfFontStyles> used_{};
    State state_;
    bool inText_ = false;
    long long textX_ = 0, textY_ = 0; // the text object's line start, hundredths of a point
    QByteArray out_;
};
