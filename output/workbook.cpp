#include "output/workbook.h"

#include "data/format.h"
#include "output/reportpainter.h"
#include "platform/answering.h"

#include <QFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <tuple>

namespace {

const QString DateFormat = QStringLiteral("dd/mm/yy");
const QString DateTimeFormat = QStringLiteral("dd/mm/yy hh:mm");
// Numbers as the sheet's general format shows them: no grouping, only the decimals they have.
const QString GeneralNumber = QStringLiteral("0.##############");

void CheckAddress(int row, int column)
{
    if (row < 1 || row > Workbook::MaxRows || column < 1 || column > Workbook::MaxColumns)
        throw std::out_of_range(
            QStringLiteral("Célula (%1, %2) fora da planilha.").arg(row).arg(column).toStdString());
}

// Advance widths of Arial (and of its metric twin Liberation Sans) in thousandths of the
// font size, for the printable ASCII characters from the space on.
constexpr short ArialWidths[95] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278, // space to /
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, // 0 to ?
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778, // @ to O
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,  // P to _
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,  // ` to o
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};      // p to ~

double CharacterWidth(QChar c)
{
    // An accented letter is as wide as its letter (ç as c, Á as A).
    if (c.unicode() > 126 && c.decompositionTag() == QChar::Canonical)
        c = c.decomposition().at(0);
    if (c.unicode() >= 32 && c.unicode() <= 126)
        return ArialWidths[c.unicode() - 32];
    return c.unicode() < 0x2E80 ? 556 : 1000; // wide scripts take a full square
}

// The width of a text in the sheet's column units: characters of the default font's digit,
// 7 pixels each at 96 dots per inch. The default font (Calibri 11) is measured as Arial 11,
// which runs a little wider, so such a column comes out a little roomy rather than cut.
double TextWidth(const QString &text, const CellFormat &format)
{
    double thousandths = 0;
    for (QChar c : text)
        thousandths += CharacterWidth(c);
    const double points = format.fontSize > 0 ? format.fontSize : 11.0;
    double pixels = thousandths / 1000.0 * points * 96.0 / 72.0;
    if (format.bold)
        pixels *= 1.1;
    return pixels / 7.0;
}

QString SaveReason(lxw_error error)
{
    switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("Memória insuficiente.");
    case LXW_ERROR_CREATING_XLSX_FILE:
        return QStringLiteral("A pasta não existe ou não permite gravar.");
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        return QStringLiteral("Não foi possível usar um arquivo temporário.");
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        return QStringLiteral("Um texto passa de 32.767 caracteres, o limite de uma célula.");
    default:
        return QStringLiteral("Erro da biblioteca de planilhas: ") + QString::fromUtf8(lxw_strerror(error));
    }
}

lxw_datetime ToSheetDate(const QDateTime &moment)
{
    const QDate d = moment.date();
    const QTime t = moment.time();
    return lxw_datetime{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
}

} // namespace

Workbook::Workbook() : formats_(1) {}

Workbook::Cell &Workbook::at(int row, int column)
{
    CheckAddress(row, column);
    if (int(rows_.size()) < row)
        rows_.resize(row);
    std::vector<Cell> &cells = rows_[row - 1];
    if (int(cells.size()) < column)
        cells.resize(column);
    return cells[column - 1];
}

Workbook::Cell Workbook::cell(int row, int column) const
{
    CheckAddress(row, column);
    if (row > int(rows_.size()) || column > int(rows_[row - 1].size()))
        return Cell{};
    return rows_[row - 1][column - 1];
}

CellFormat Workbook::format(int row, int column) const
{
    return formats_[cell(row, column).format];
}

int Workbook::columnCount() const
{
    size_t columns = 0;
    for (const std::vector<Cell> &cells : rows_)
        columns = std::max(columns, cells.size());
    return int(columns);
}

void Workbook::setText(int row, int column, const QString &text)
{
    Cell &c = at(row, column);
    c.kind = text.isEmpty() ? Kind::Empty : Kind::Text;
    c.text = text;
    c.number = 0;
    c.date = QDateTime();
}

void Workbook::setNumber(int row, int column, double value)
{
    Cell &c = at(row, column);
    c.kind = Kind::Number;
    c.text.clear();
    c.number = value;
    c.date = QDateTime();
}

void Workbook::setDate(int row, int column, const QDateTime &moment)
{
    if (!moment.isValid()) {
        setText(row, column, QString());
        return;
    }
    Cell &c = at(row, column);
    c.kind = Kind::Date;
    c.text.clear();
    c.number = 0;
    c.date = moment;
}

void Workbook::setValue(int row, int column, const QVariant &value)
{
    if (value.isNull()) {
        setText(row, column, QString());
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QDate:
        setDate(row, column, value.toDate());
        break;
    case QMetaType::QDateTime:
        setDate(row, column, value.toDateTime());
        break;
    case QMetaType::QTime:
        setText(row, column, FormatTime(QStringLiteral("hh:nn"), value.toTime()));
        break;
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        setNumber(row, column, value.toDouble());
        break;
    default:
        setText(row, column, value.toString());
        break;
    }
}

int Workbook::formatIndex(const CellFormat &format)
{
    const auto found = std::find(formats_.begin(), formats_.end(), format);
    if (found != formats_.end())
        return int(found - formats_.begin());
    formats_.push_back(format);
    return int(formats_.size()) - 1;
}

template <typename Change> void Workbook::changeFormat(int row, int column, Change change)
{
    Cell &c = at(row, column);
    CellFormat format = formats_[c.format];
    change(format);
    c.format = formatIndex(format);
}

void Workbook::setBold(int row, int column, bool bold)
{
    changeFormat(row, column, [bold](CellFormat &f) { f.bold = bold; });
}

void Workbook::setFontName(int row, int column, const QString &name)
{
    changeFormat(row, column, [&name](CellFormat &f) { f.fontName = name; });
}

void Workbook::setFontSize(int row, int column, double size)
{
    changeFormat(row, column, [size](CellFormat &f) { f.fontSize = size; });
}

void Workbook::setHorizontalAlignment(int row, int column, int alignment)
{
    changeFormat(row, column, [alignment](CellFormat &f) { f.horizontalAlignment = alignment; });
}

QString Workbook::shownText(const Cell &c) const
{
    switch (c.kind) {
    case Kind::Text:
        return c.text;
    case Kind::Number:
        return FormatFloat(GeneralNumber, c.number);
    case Kind::Date:
        return c.date.time() == QTime(0, 0) ? DateFormat : DateTimeFormat;
    case Kind::Empty:
        break;
    }
    return QString();
}

void Workbook::autoFitColumns()
{
    widths_.assign(columnCount(), 0.0);
    for (const std::vector<Cell> &cells : rows_)
        for (size_t i = 0; i < cells.size(); ++i) {
            const QString shown = shownText(cells[i]);
            if (!shown.isEmpty())
                widths_[i] = std::max(widths_[i], TextWidth(shown, formats_[cells[i].format]));
        }
    // The cell's margins and a little room, within the sheet's limit of 255.
    for (double &width : widths_)
        if (width > 0)
            width = std::min(255.0, std::ceil(width + 1.0));
}

double Workbook::columnWidth(int column) const
{
    CheckAddress(1, column);
    return column <= int(widths_.size()) ? widths_[column - 1] : 0.0;
}

void Workbook::save(const QString &path) const
{
    // The rows go out in order, so the library can stream them to disk instead of keeping
    // a second copy of the sheet in memory.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // Written under a name of its own and given the file's name only when complete: a
    // failure (a full disk) leaves no truncated workbook, nor a gap where an older one was.
    const QString partial = path + QStringLiteral(".parcial");
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(partial).constData(), &options);
    if (!book)
        throw std::runtime_error(WriteFailedMessage(path, SaveReason(LXW_ERROR_MEMORY_MALLOC_FAILED)).toStdString());
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Planilha1");
    lxw_error failure = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    const auto keep = [&failure](lxw_error error) {
        if (failure == LXW_NO_ERROR)
            failure = error;
    };

    // One library format per format and kind of value that the cells use; the workbook
    // owns them and frees them when it is closed.
    std::map<std::pair<int, int>, lxw_format *> made;
    const auto libraryFormat = [&](int index, int numberFormat) -> lxw_format * {
        const CellFormat &f = formats_[index];
        if (index == 0 && numberFormat == 0)
            return nullptr;
        lxw_format *&format = made[{index, numberFormat}];
        if (format)
            return format;
        format = workbook_add_format(book);
        if (f.bold)
            format_set_bold(format);
        if (!f.fontName.isEmpty())
            format_set_font_name(format, f.fontName.toUtf8().constData());
        if (f.fontSize > 0)
            format_set_font_size(format, f.fontSize);
        if (f.horizontalAlignment == CellAlignment::Left)
            format_set_align(format, LXW_ALIGN_LEFT);
        else if (f.horizontalAlignment == CellAlignment::Centre)
            format_set_align(format, LXW_ALIGN_CENTER);
        else if (f.horizontalAlignment == CellAlignment::Right)
            format_set_align(format, LXW_ALIGN_RIGHT);
        if (numberFormat == 1)
            format_set_num_format(format, DateFormat.toUtf8().constData());
        else if (numberFormat == 2)
            format_set_num_format(format, DateTimeFormat.toUtf8().constData());
        return format;
    };

    for (size_t r = 0; sheet && r < rows_.size(); ++r)
        for (size_t col = 0; col < rows_[r].size(); ++col) {
            if (col == 0)
                KeepAnswering();
            const Cell &c = rows_[r][col];
            const auto row = lxw_row_t(r);
            const auto column = lxw_col_t(col);
            switch (c.kind) {
            case Kind::Empty:
                // Only a styled empty cell is written: it keeps its style for a later text.
                if (c.format != 0)
                    keep(worksheet_write_blank(sheet, row, column, libraryFormat(c.format, 0)));
                break;
            case Kind::Text:
                keep(worksheet_write_string(sheet, row, column, c.text.toUtf8().constData(),
                                            libraryFormat(c.format, 0)));
                break;
            case Kind::Number:
                keep(worksheet_write_number(sheet, row, column, c.number, libraryFormat(c.format, 0)));
                break;
            case Kind::Date: {
                // The sheet's calendar starts in 1900; an earlier date can only be shown as text.
                if (c.date.date().year() < 1900) {
                    keep(worksheet_write_string(sheet, row, column,
                                                FormatDate(DateFormat, c.date.date()).toUtf8().constData(),
                                                libraryFormat(c.format, 0)));
                    break;
                }
                lxw_datetime moment = ToSheetDate(c.date);
                const int numberFormat = c.date.time() == QTime(0, 0) ? 1 : 2;
                keep(worksheet_write_datetime(sheet, row, column, &moment, libraryFormat(c.format, numberFormat)));
                break;
            }
            }
        }
    for (size_t col = 0; sheet && col < widths_.size(); ++col)
        if (widths_[col] > 0)
            keep(worksheet_set_column(sheet, lxw_col_t(col), lxw_col_t(col), widths_[col], nullptr));

    // Closing writes the file and frees the workbook, also after an error above.
    // Compressing a large sheet takes a while: the window answers meanwhile.
    const lxw_error closed = WhileAnswering([book] { return workbook_close(book); });
    keep(closed);
    if (failure != LXW_NO_ERROR) {
        QFile::remove(partial);
        throw std::runtime_error(WriteFailedMessage(path, SaveReason(failure)).toStdString());
    }
    QFile::remove(path);
    QFile complete(partial);
    if (!complete.rename(path)) {
        const QString reason = complete.errorString();
        QFile::remove(partial);
        throw std::runtime_error(WriteFailedMessage(path, reason).toStdString());
    }
}
