/*
 * Writes a PDF file in one pass to a QIODevice, with calls in the order begin(), addPage() per
 * page, then finish(). begin() writes the header. Each addPage() compresses a page's content
 * stream and writes it with its page object. finish() writes the page tree, the fonts and
 * resources, the Info and catalog dictionaries and the cross-reference table. Objects are numbered
 * by fixed role, not by writing order, so pages can point to the page tree before it exists. Bytes
 * collect in out_ and send() passes them on in large blocks; written_ plus out_'s size is always
 * the file offset of the next byte, which startObject records.
 */
#include "output/pdfdocument.h"

#include <QDateTime>
#include <QIODevice>

#include <charconv>
#include <cstdio>
#include <cmath>

namespace {

// Indexed by PdfFontStyle's value: style s is the resource /F(s+1) and the object FirstFontObject
// + s.
const char *const FontNames[PdfFontStyles] = {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique",
                                              "Helvetica-BoldOblique"};

// Bytes are handed to the device in blocks of about this size.
constexpr qsizetype SendAbove = 256 * 1024;

// Writes an integer in decimal without any locale; 24 characters hold any long long with its sign.
void AppendInt(QByteArray &out, long long value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end - digits);
}

// A text string as UTF-16BE with its byte order mark, in hexadecimal.
QByteArray TextString(const QString &text)
{
    // Each UTF-16 code unit goes high byte first, so a surrogate pair passes through as its two
    // units.
    QByteArray bytes("\xFE\xFF", 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    // Hexadecimal keeps the bytes clear of a literal string's escapes: "AB" becomes
    // <FEFF00410042>.
    return '<' + bytes.toHex().toUpper() + '>';
}

} // namespace

int PdfFontStyle(bool bold, bool italic)
{
    // 0 regular, 1 bold, 2 italic, 3 bold italic, the order of FontNames.
    return (bold ? 1 : 0) + (italic ? 2 : 0);
}

void AppendPdfNumber(QByteArray &out, double value, int decimals)
{
    static const long long scales[] = {1, 10, 100, 1000, 10000};
    // decimals indexes this table, so it must be 0 to 4.
    const long long scale = scales[decimals];
    // Rounds once, on the scaled value: 12.499 at two decimals gives 1250, so the integer part is
    // 12 and the fraction 50 loses its trailing zero, printing "12.5".
    long long scaled = std::llround(value * double(scale));
    // The sign goes apart so the division and remainder below see a non-negative value; -0.004
    // rounds to 0 and prints "0" with no sign.
    if (scaled < 0) {
        out.append('-');
        scaled = -scaled;
    }
    AppendInt(out, scaled / scale);
    long long fraction = scaled % scale;
    if (fraction == 0)
        return;
    char digits[8];
    int count = decimals;
    // Drops trailing zeros and the digits they took; a zero fraction returned above, so this loop
    // ends.
    while (fraction % 10 == 0) {
        fraction /= 10;
        --count;
    }
    // Fills from the right so leading zeros stay: 1.05 at two decimals has fraction 5 and count 2,
    // giving "05".
    for (int i = count - 1; i >= 0; --i, fraction /= 10)
        digits[i] = char('0' + fraction % 10);
    out.append('.');
    out.append(digits, count);
}

PdfDocument::PdfDocument(QIODevice &device, QSizeF pageSize) : device_(device), pageSize_(pageSize)
{
    // One block past the threshold plus room, so the usual appends do not reallocate before send()
    // empties it.
    out_.reserve(SendAbove + 64 * 1024);
}

bool PdfDocument::begin()
{
    // The second line's high bytes tell transfer programs that the file is binary.
    out_.append("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    return send();
}

void PdfDocument::startObject(int number)
{
    // Grows the table up to this number; objects written out of order leave zeros for those not
    // yet written.
    if (offsets_.size() < size_t(number))
        offsets_.resize(size_t(number), 0);
    // The absolute file offset of the object: what the device already took plus what waits in
    // out_.
    offsets_[size_t(number - 1)] = written_ + out_.size();
    AppendInt(out_, number);
    out_.append(" 0 obj\n");
}

bool PdfDocument::addPage(const QByteArray &content)
{
    // qCompress gives a zlib stream after four bytes of length of its own.
    const QByteArray packed = qCompress(content, 6);
    // Each page takes two numbers after the fixed objects, its content stream then its page
    // object: page 0 uses 9 and 10.
    const int contentObject = FirstPageObject + 2 * pages_;
    startObject(contentObject);
    out_.append("<</Length ");
    // The Length counts the stream as written, without qCompress's four bytes.
    AppendInt(out_, packed.size() - 4);
    out_.append("/Filter/FlateDecode>>stream\n");
    out_.append(packed.constData() + 4, packed.size() - 4);
    out_.append("\nendstream\nendobj\n");
    startObject(contentObject + 1);
    // The page names object 2, the page tree finish() writes, from which it inherits its resources
    // and MediaBox.
    out_.append("<</Type/Page/Parent 2 0 R/Contents ");
    AppendInt(out_, contentObject);
    out_.append(" 0 R>>\nendobj\n");
    ++pages_;
    return send();
}

void PdfDocument::writeFonts(const std::array<PdfFontWidths, PdfFontStyles> &widths,
                             const std::array<bool, PdfFontStyles> &used)
{
    // Only the used styles appear in the resources, yet all four font objects are written, so
    // every number below InfoObject has an object.
    startObject(ResourcesObject);
    out_.append("<</ProcSet[/PDF/Text]/Font<<");
    for (int style = 0; style < PdfFontStyles; ++style) {
        if (!used[size_t(style)])
            continue;
        out_.append("/F");
        AppendInt(out_, style + 1);
        out_.append(' ');
        AppendInt(out_, FirstFontObject + style);
        out_.append(" 0 R");
    }
    out_.append(">>>>\nendobj\n");
    for (int style = 0; style < PdfFontStyles; ++style) {
        startObject(FirstFontObject + style);
        out_.append("<</Type/Font/Subtype/Type1/BaseFont/");
        out_.append(FontNames[style]);
        out_.append("/Encoding/WinAnsiEncoding");
        // The widths the layout measured, so that every reader spaces the letters as the
        // layout did, whatever Helvetica it has.
        if (used[size_t(style)]) {
            // 224 widths for the codes 32 to 255, one decimal each, as PdfFontWidths holds them.
            out_.append("/FirstChar 32/LastChar 255/Widths[");
            for (size_t code = 0; code < widths[size_t(style)].size(); ++code) {
                if (code > 0)
                    out_.append(' ');
                AppendPdfNumber(out_, widths[size_t(style)][code], 1);
            }
            out_.append(']');
        }
        out_.append(">>\nendobj\n");
    }
}

bool PdfDocument::finish(const QString &title, const std::array<PdfFontWidths, PdfFontStyles> &widths,
                         const std::array<bool, PdfFontStyles> &used)
{
    // Written last, once the page count is known; Kids lists the second object of each page's
    // pair.
    startObject(PagesObject);
    out_.append("<</Type/Pages/Count ");
    AppendInt(out_, pages_);
    out_.append("/MediaBox[0 0 ");
    AppendPdfNumber(out_, pageSize_.width());
    out_.append(' ');
    AppendPdfNumber(out_, pageSize_.height());
    out_.append("]/Resources 3 0 R/Kids[");
    for (int page = 0; page < pages_; ++page) {
        AppendInt(out_, FirstPageObject + 2 * page + 1);
        out_.append(" 0 R ");
        // A report of many pages makes a long Kids array, so it is sent in blocks as it grows.
        if (!send())
            return false;
    }
    out_.append("]>>\nendobj\n");
    writeFonts(widths, used);
    startObject(InfoObject);
    out_.append("<</Title ");
    out_.append(TextString(title));
    out_.append("/Creator ");
    out_.append(TextString(QStringLiteral("Korvinet")));
    out_.append("/CreationDate(D:");
    // The time in UTC, which the trailing Z marks.
    out_.append(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1());
    out_.append("Z)>>\nendobj\n");
    startObject(CatalogObject);
    out_.append("<</Type/Catalog/Pages 2 0 R>>\nendobj\n");
    writeCrossReference();
    return send(true);
}

void PdfDocument::writeCrossReference()
{
    // startxref must give the offset of the xref keyword itself, so it is taken before the keyword
    // is appended.
    const qint64 start = written_ + out_.size();
    out_.append("xref\n0 ");
    // One more than the objects: entry 0 is the free head every table starts with.
    AppendInt(out_, qint64(offsets_.size()) + 1);
    out_.append("\n0000000000 65535 f \n");
    for (qint64 offset : offsets_) {
        char entry[21];
        // Each entry is exactly 20 bytes; the buffer's 21st holds snprintf's terminator, which is
        // not appended.
        std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(offset));
        out_.append(entry, 20);
        if (out_.size() > SendAbove)
            send();
    }
    out_.append("trailer\n<</Size ");
    AppendInt(out_, qint64(offsets_.size()) + 1);
    out_.append("/Root 1 0 R/Info ");
    AppendInt(out_, InfoObject);
    out_.append(" 0 R>>\nstartxref\n");
    AppendInt(out_, start);
    out_.append("\n%%EOF\n");
}

bool PdfDocument::send(bool all)
{
    // Below the threshold nothing is written unless all is asked; an empty buffer writes nothing
    // either way.
    if (!all && out_.size() < SendAbove)
        return true;
    if (out_.isEmpty())
        return true;
    // A short write leaves out_ and written_ as they were and reports failure.
    if (device_.write(out_) != out_.size())
        return false;
    written_ += out_.size();
    out_.resize(0); // keeps the buffer for the next block
    return true;
}
