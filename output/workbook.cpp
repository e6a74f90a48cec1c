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
#include <utility>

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

// The .xlsx file of a workbook, written a row at a time in the order of the rows: the
// library streams each row to its staging file, so nothing of the sheet is held twice.
// The widths of the columns are measured as the cells go out.
class Workbook::SheetFile {
public:
    SheetFile(const QString &path, const std::vector<CellFormat> &formats);
    ~SheetFile();
    SheetFile(const SheetFile &) = delete;
    SheetFile &operator=(const SheetFile &) = delete;

    void writeRow(int row, const std::vector<Cell> &cells);
    // Sets the measured widths when asked, writes the file and gives it its name.
    void finish(bool fitColumns);
    const QString &path() const { return path_; }

private:
    void keep(lxw_error error)
    {
        if (failure_ == LXW_NO_ERROR)
            failure_ = error;
    }
    lxw_format *libraryFormat(int index, int numberFormat);
    void writeCell(lxw_row_t row, lxw_col_t column, const Cell &c);
    void measure(size_t column, const Cell &c);

    QString path_;
    QString partial_;
    const std::vector<CellFormat> &formats_;
    lxw_workbook *book_ = nullptr;
    lxw_worksheet *sheet_ = nullptr;
    lxw_error failure_ = LXW_NO_ERROR;
    // One library format per format and kind of value that the cells use; the workbook
    // owns them and frees them when it is closed.
    std::map<std::pair<int, int>, lxw_format *> made_;
    std::vector<double> widths_; // by column - 1, in characters; 0: nothing shown
};

Workbook::SheetFile::SheetFile(const QString &path, const std::vector<CellFormat> &formats)
    : path_(path), partial_(path + QStringLiteral(".parcial")), formats_(formats)
{
    // The rows go out in order, so the library can stream them to disk instead of keeping
    // the sheet in memory.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // Written under a name of its own and given the file's name only when complete: a
    // failure (a full disk) leaves no truncated workbook, nor a gap where an older one was.
    book_ = workbook_new_opt(QFile::encodeName(partial_).constData(), &options);
    if (!book_)
        throw std::runtime_error(WriteFailedMessage(path, SaveReason(LXW_ERROR_MEMORY_MALLOC_FAILED)).toStdString());
    sheet_ = workbook_add_worksheet(book_, "Planilha1");
    if (!sheet_)
        keep(LXW_ERROR_MEMORY_MALLOC_FAILED);
}

Workbook::SheetFile::~SheetFile()
{
    // Not finished (the export stopped half-way): nothing was written under the file's
    // name; the library's staging goes with the workbook.
    if (book_)
        lxw_workbook_free(book_);
}

lxw_format *Workbook::SheetFile::libraryFormat(int index, int numberFormat)
{
    const CellFormat &f = formats_[index];
    if (index == 0 && numberFormat == 0)
        return nullptr;
    lxw_format *&format = made_[{index, numberFormat}];
    if (format)
        return format;
    format = workbook_add_format(book_);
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
}

// The text a cell shows (numbers and dates as the sheet shows them), for its column's width.
void Workbook::SheetFile::measure(size_t column, const Cell &c)
{
    QString shown;
    switch (c.kind) {
    case Kind::Text:
        shown = c.text;
        break;
    case Kind::Number:
        shown = FormatFloat(GeneralNumber, c.number);
        break;
    case Kind::Date:
        shown = c.date.time() == QTime(0, 0) ? DateFormat : DateTimeFormat;
        break;
    case Kind::Empty:
        return;
    }
    if (shown.isEmpty())
        return;
    if (widths_.size() <= column)
        widths_.resize(column + 1, 0.0);
    widths_[column] = std::max(widths_[column], TextWidth(shown, formats_[c.format]));
}

void Workbook::SheetFile::writeCell(lxw_row_t row, lxw_col_t column, const Cell &c)
{
    switch (c.kind) {
    case Kind::Empty:
        // Only a styled empty cell is written: it keeps its style for a later text.
        if (c.format != 0)
            keep(worksheet_write_blank(sheet_, row, column, libraryFormat(c.format, 0)));
        break;
    case Kind::Text:
        keep(worksheet_write_string(sheet_, row, column, c.text.toUtf8().constData(), libraryFormat(c.format, 0)));
        break;
    case Kind::Number:
        keep(worksheet_write_number(sheet_, row, column, c.number, libraryFormat(c.format, 0)));
        break;
    case Kind::Date: {
        // The sheet's calendar starts in 1900; an earlier date can only be shown as text.
        if (c.date.date().year() < 1900) {
            keep(worksheet_write_string(sheet_, row, column, FormatDate(DateFormat, c.date.date()).toUtf8().constData(),
                                        libraryFormat(c.format, 0)));
            break;
        }
        lxw_datetime moment = ToSheetDate(c.date);
        const int numberFormat = c.date.time() == QTime(0, 0) ? 1 : 2;
        keep(worksheet_write_datetime(sheet_, row, column, &moment, libraryFormat(c.format, numberFormat)));
        break;
    }
    }
}

void Workbook::SheetFile::writeRow(int row, const std::vector<Cell> &cells)
{
    if (!sheet_ || cells.empty())
        return;
    KeepAnswering();
    for (size_t col = 0; col < cells.size(); ++col) {
        measure(col, cells[col]);
        writeCell(lxw_row_t(row - 1), lxw_col_t(col), cells[col]);
    }
}

void Workbook::SheetFile::finish(bool fitColumns)
{
    // The cell's margins and a little room, within the sheet's limit of 255.
    for (size_t col = 0; fitColumns && sheet_ && col < widths_.size(); ++col)
        if (widths_[col] > 0)
            keep(worksheet_set_column(sheet_, lxw_col_t(col), lxw_col_t(col),
                                      std::min(255.0, std::ceil(widths_[col] + 1.0)), nullptr));

    // Closing writes the file and frees the workbook, also after an error above.
    // Compressing a large sheet takes a while: the window answers meanwhile.
    lxw_workbook *book = std::exchange(book_, nullptr);
    keep(WhileAnswering([book] { return workbook_close(book); }));
    if (failure_ != LXW_NO_ERROR) {
        QFile::remove(partial_);
        throw std::runtime_error(WriteFailedMessage(path_, SaveReason(failure_)).toStdString());
    }
    QFile::remove(path_);
    QFile complete(partial_);
    if (!complete.rename(path_)) {
        const QString reason = complete.errorString();
        QFile::remove(partial_);
        throw std::runtime_error(WriteFailedMessage(path_, reason).toStdString());
    }
}

Workbook::Workbook() : formats_(1) {}

Workbook::Workbook(const QString &path) : formats_(1)
{
    file_ = std::make_unique<SheetFile>(path, formats_);
}

Workbook::~Workbook() = default;

Workbook::Cell &Workbook::at(int row, int column)
{
    CheckAddress(row, column);
    if (row < firstOpenRow_)
        throw std::logic_error(
            QStringLiteral("A linha %1 da planilha já foi gravada.").arg(row).toStdString());
    if (file_)
        writeRowsBefore(row);
    const size_t index = size_t(row - firstOpenRow_);
    if (open_.size() <= index)
        open_.resize(index + 1);
    std::vector<Cell> &cells = open_[index];
    if (int(cells.size()) < column)
        cells.resize(column);
    return cells[column - 1];
}

void Workbook::writeRowsBefore(int row)
{
    size_t done = 0;
    for (; done < open_.size() && firstOpenRow_ + int(done) < row; ++done)
        file_->writeRow(firstOpenRow_ + int(done), open_[done]);
    open_.erase(open_.begin(), open_.begin() + qsizetype(done));
    firstOpenRow_ = std::max(firstOpenRow_, row);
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

void Workbook::save()
{
    if (!file_)
        throw std::logic_error("Workbook::save() sem arquivo: use save(path).");
    writeRowsBefore(Workbook::MaxRows + 1);
    // Saved once: from here on every row counts as gone out.
    const std::unique_ptr<SheetFile> file = std::move(file_);
    file->finish(fitColumns_);
}

void Workbook::save(const QString &path)
{
    if (file_) {
        if (path != file_->path())
            throw std::logic_error("Workbook::save(path) com outro arquivo que o da planilha.");
        save();
        return;
    }
    if (firstOpenRow_ > 1)
        throw std::logic_error("Workbook::save(path) de uma planilha já gravada.");
    SheetFile file(path, formats_);
    for (size_t i = 0; i < open_.size(); ++i)
        file.writeRow(int(i) + 1, open_[i]);
    file.finish(fitColumns_);
}
