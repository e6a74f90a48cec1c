#pragma once
// Reads back the first sheet of an .xlsx file as a spreadsheet program would show it: each
// cell's value and its style (font, bold, size, alignment, number format). Unpacks the
// file with `unzip -p`.
#include <QDate>
#include <QMap>
#include <QPair>
#include <QString>

struct XlsxCell {
    enum Kind { Text, Number } kind = Text;
    QString text;
    double number = 0;
    bool bold = false;
    QString fontName;
    double fontSize = 0;
    QString alignment;    // "center", "right"... empty: general
    QString numberFormat; // the format code, e.g. "dd/mm/yy"; empty: general

    // A number shown with a date format is a date.
    bool isDate() const;
    QDate date() const;
};

struct XlsxSheet {
    QMap<QPair<int, int>, XlsxCell> cells; // by (row, column), from 1
    QMap<int, double> columnWidths;        // by column, from 1; only the columns given a width
    int lastRow = 0;

    bool has(int row, int column) const { return cells.contains({row, column}); }
    XlsxCell cell(int row, int column) const { return cells.value({row, column}); }
    // The texts of a row from column 1 to its last cell; an absent cell reads as "".
    QStringList rowTexts(int row) const;
};

// Raises std::runtime_error when the file cannot be read as a workbook.
XlsxSheet ReadXlsx(const QString &path);
