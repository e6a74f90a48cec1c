#pragma once
// What poppler's tools read in a PDF: the words with their boxes, the pages, the fonts.
#include <QString>
#include <QStringList>

#include <vector>

struct PdfWord {
    int page = 0; // from 1
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0; // points from the page's top-left corner
    QString text;
};

struct PdfPageSize {
    double width = 0, height = 0; // points
};

// Standard output of a program that must end well within a minute.
QString RunTool(const QString &program, const QStringList &arguments);
std::vector<PdfWord> PdfWordBoxes(const QString &path);
std::vector<PdfPageSize> PdfPages(const QString &path);
// The names of the fonts used, as pdffonts gives them (without a subset prefix).
QStringList PdfFonts(const QString &path);
// One field of pdfinfo, e.g. "Title".
QString PdfInfo(const QString &path, const QString &field);
// The text of the pages, pages separated by form feeds, as pdftotext gives it (not laid out).
QString PdfPlainText(const QString &path);
