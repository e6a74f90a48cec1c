#pragma once
// A workbook of one sheet written as an .xlsx file: the cells the spreadsheet export fills,
// addressed (row, column) from 1, each with a text, a number or a date and its own format.
// A cell's format and its value are kept apart, so a format set before the value and one
// set after it both stay.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <memory>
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

    // A workbook whose cells stay in memory until save(path), which may be called more than
    // once: for small sheets.
    Workbook();
    // A workbook written to path as it is filled, for sheets of any size: the rows are filled
    // in order, and a row goes out to the file's staging as soon as a later row is begun, so
    // that only the row being filled is held. save() completes the file; a workbook destroyed
    // unsaved leaves nothing at path. Raises as save does when the file cannot be started.
    explicit Workbook(const QString &path);
    ~Workbook();
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    // Writing a cell replaces its value and keeps its format. An empty text empties it.
    // An address outside the sheet raises std::out_of_range; in a workbook written as it is
    // filled, a row already gone out raises std::logic_error.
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

    // On saving, every filled column is widened (or narrowed) to its longest content, as shown.
    void autoFitColumns() { fitColumns_ = true; }

    // Writes the sheet as an .xlsx file. Dates are date cells shown "dd/mm/yy". A failure
    // raises std::runtime_error with "Não foi possível gravar o arquivo " + path + CR + why,
    // and leaves no file at path. A workbook written as it is filled takes no path, or the
    // one it was made with, and is saved once.
    void save(const QString &path);
    void save();

    class SheetFile; // the .xlsx file being written (workbook.cpp)

private:
    Cell &at(int row, int column);
    int formatIndex(const CellFormat &format);
    template <typename Change> void changeFormat(int row, int column, Change change);
    // Sends the rows before row out to the file.
    void writeRowsBefore(int row);

    std::vector<std::vector<Cell>> open_; // the rows held, from firstOpenRow_ on
    int firstOpenRow_ = 1;
    std::vector<CellFormat> formats_; // formats_[0] is the plain format
    bool fitColumns_ = false;
    std::unique_ptr<SheetFile> file_; // only for a workbook written as it is filled
};
