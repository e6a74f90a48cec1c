#pragma once
// The file structure of a PDF written page by page: each page's content stream is
// compressed and written as soon as it is given, so the memory does not grow with the
// pages (but for a file offset per object, kept for the cross-reference table at the end).
// Text uses the four Helvetica fonts of every PDF reader, not embedded, in WinAnsiEncoding.
#include <QByteArray>
#include <QSizeF>
#include <QString>

#include <array>
#include <vector>

class QIODevice;

// Helvetica, Helvetica-Bold, Helvetica-Oblique, Helvetica-BoldOblique: /F1 to /F4.
constexpr int PdfFontStyles = 4;
int PdfFontStyle(bool bold, bool italic);

// Appends a number as PDF writes it: at most `decimals` decimals, no trailing zeros.
void AppendPdfNumber(QByteArray &out, double value, int decimals = 2);

// The advance of each WinAnsi code from 32 to 255, in thousandths of the font's size.
using PdfFontWidths = std::array<double, 224>;

class PdfDocument {
public:
    // pageSize in points; every page has it.
    PdfDocument(QIODevice &device, QSizeF pageSize);

    // Each returns false when the device did not take every byte (a full disk); the device's
    // errorString() says why, and the document is then unusable.
    bool begin();
    bool addPage(const QByteArray &content);
    // The fonts' widths for the styles the pages used (empty for the others); the title goes
    // in the Info dictionary.
    bool finish(const QString &title, const std::array<PdfFontWidths, PdfFontStyles> &widths,
                const std::array<bool, PdfFontStyles> &used);

private:
    // Object numbers: the fixed objects, then a content stream and a page per page.
    enum : int { CatalogObject = 1, PagesObject, ResourcesObject, FirstFontObject,
                 InfoObject = FirstFontObject + PdfFontStyles, FirstPageObject };

    void startObject(int number);
    void writeFonts(const std::array<PdfFontWidths, PdfFontStyles> &widths, const std::array<bool, PdfFontStyles> &used);
    void writeCrossReference();
    bool send(bool all = false);

    QIODevice &device_;
    QSizeF pageSize_;
    QByteArray out_;      // bytes not yet given to the device
    qint64 written_ = 0;  // bytes already given
    std::vector<qint64> offsets_; // of objects 1, 2, ...; 0 while not written
    int pages_ = 0;
};
