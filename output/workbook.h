#pragma once
// A workbook of one sheet held in memory and written as an .xlsx file: the cells the
// spreadsheet export fills, addressed (row, column) from 1, each with a text, a number or
// a date and its own format. A cell's format and its value are kept apart, so a format set
// before the value and one set after it both stay.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <vector>

// The horizontal alignments by the numbers the program gives them.
namespace CellAlignment {
constexpr int General = 1;
constexpr int Left = 2;
constexpr int Centre = 3;
constexpr int Right = 4;
} // namespace CellAlignment

struct CellFormat {
    bool bold = false;
    QString fontName; // empty: the workbook's default font
    double fontSize = 0; // 0: the default size
    int horizontalAlignment = 0; // 0: not set (general)

    bool operator==(const CellFormat &) const = default;
};

class Workbook {
public:
    enum class Kind { Empty, Text, Number, Date };

    struct Cell {
        Kind kind = Kind::Empty;
        QString text;      // Kind::Text
        double number = 0; // Kind::Number
        QDateTime date;    // Kind::Date; a time other than midnight is kept
        int format = 0;    // index into the workbook's formats; 0 is the plain format
    };

    static constexpr int MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;

    Workbook();

    // Writing a cell replaces its value and keeps its format. An empty text empties it.
    // An address outside the sheet raises std::out_of_range.
    void setText(int row, int column, const QString &text);
    void setNumber(int row, int column, double value);
    void setDate(int row, int column, const QDateTime &moment);
    void setDate(int row, int column, const QDate &date) { setDate(row, column, date.startOfDay()); }
    // A field's own value: a date stays a date, a number a number, anything else its text;
    // a null empties the cell.
    void setValue(int row, int column, const QVariant &value);

    void setBold(int row, int column, bool bold);
    void setFontName(int row, int column, const QString &name);
    void setFontSize(int row, int column, double size);
    void setHorizontalAlignment(int row, int column, int alignment);

    // Reading; a cell never written reads as empty with the plain format.
    Cell cell(int row, int column) const;
    CellFormat format(int row, int column) const;
    int rowCount() const { return int(rows_.size()); }
    int columnCount() const;

    // Widens (or narrows) every filled column to its longest content, as shown.
    void autoFitColumns();
    // The width of a column in characters of the default font; 0: the default width.
    double columnWidth(int column) const;

    // Writes the sheet as an .xlsx file. Dates are date cells shown "dd/mm/yy". A failure
    // raises std::runtime_error with "Não foi possível gravar o arquivo " + path + CR + why,
    // and leaves no file at path.
    void save(const QString &path) const;

private:
    // The text a cell shows (numbers and dates as the sheet shows them).
    QString shownText(const Cell &cell) const;
    Cell &at(int row, int column);
    int formatIndex(const CellFormat &format);
    template <typename Change> void changeFormat(int row, int column, Change change);

    std::vector<std::vector<Cell>> rows_;
    std::vector<CellFormat> formats_; // formats_[0] is the plain format
    std::vector<double> widths_;      // by column - 1; 0: default
};
