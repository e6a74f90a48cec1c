/*
 * Keeps a report's pages as compact bytes. encode() turns a page's drawing operations into the
 * format below, replacing each font, fill colour and place by its index in tables that all pages
 * of the report share and that only grow. decode() reads the fields back in the same order,
 * rebuilding each DrawOp from those tables. RenderedReport is a handle over one shared Pages, so
 * its copies see the same store, tables and charts, and page() decodes anew on every call. A
 * pending layout runs only when layOutMore() or layOutAll() asks it, adding pages through
 * addPage().
 */
#include "output/renderedreport.h"

#include "output/pagestore.h"
#include "output/reportchart.h"

#include <cstring>
#include <map>
#include <stdexcept>
#include <tuple>

// A page is its operations one after another. An operation is a byte of flags, then small
// numbers (7 bits a byte): its font, fill colour and place (x, width, height) as indexes
// into the report's tables, its alignment; its top only when it differs from the previous
// operation's (the elements of one band share it), exactly, as a double; the part of its
// text to shorten first, when it has one; a line's style, when it has one; its text in UTF-8,
// after its length.
namespace {

// The kind takes the two low bits, so only kinds 0 to 3 survive decoding; every other bit marks an
// optional field that follows or holds a boolean.
enum Flag : quint8 {
    KindMask = 0x03,
    Wrap = 0x04,
    Border = 0x08,
    Fill = 0x10,
    NewTop = 0x20,
    Elide = 0x40,
    LineStyle = 0x80, // a byte follows: 1 dashed, 2 thick
};

// Two operations share a font entry only when all four fields are equal, the size compared
// exactly.
struct Font {
    QString family;
    double size;
    bool bold;
    bool italic;
    bool operator==(const Font &o) const
    {
        return size == o.size && bold == o.bold && italic == o.italic && family == o.family;
    }
};

using Place = std::tuple<double, double, double>; // x, width, height

// Seven bits a byte, lowest first, the high bit set on every byte but the last: 300 becomes 0xAC
// 0x02, and any number below 128 a single byte.
void PutNumber(QByteArray &out, quint32 n)
{
    while (n >= 0x80) {
        out.append(char(n | 0x80));
        n >>= 7;
    }
    out.append(char(n));
}

// The double's bytes as the machine holds them, so decode restores the exact value encode compared
// against.
void PutDouble(QByteArray &out, double d)
{
    char bytes[sizeof d];
    std::memcpy(bytes, &d, sizeof d);
    out.append(bytes, sizeof d);
}

class Reader {
public:
    // Reads a page's bytes in order; every read checks what is left and throws std::runtime_error
    // on a page that ends too early.
    explicit Reader(const QByteArray &bytes) : at_(bytes.constData()), end_(at_ + bytes.size()) {}
    bool atEnd() const { return at_ >= end_; }
    quint8 byte()
    {
        need(1);
        return quint8(*at_++);
    }
    quint32 number()
    {
        quint32 n = 0;
        // Undoes PutNumber: 0xAC 0x02 gives 0x2C | 2 << 7 = 300.
        for (int shift = 0;; shift += 7) {
            const quint8 b = byte();
            n |= quint32(b & 0x7f) << shift;
            if (!(b & 0x80))
                return n;
        }
    }
    double real()
    {
        need(sizeof(double));
        double d;
        // memcpy, since a double in the byte stream can sit at any address.
        std::memcpy(&d, at_, sizeof d);
        at_ += sizeof d;
        return d;
    }
    QString text(qsizetype size)
    {
        need(size);
        // size counts UTF-8 bytes, as encode wrote them, not characters.
        const QString s = QString::fromUtf8(at_, size);
        at_ += size;
        return s;
    }

private:
    void need(qsizetype n) const
    {
        if (end_ - at_ < n)
            throw std::runtime_error("Página de relatório corrompida no arquivo temporário.");
    }
    const char *at_;
    const char *end_;
};

} // namespace

struct RenderedReport::Pages {
    PageStore store;
    std::vector<ChartData> charts;
    std::vector<Font> fonts;
    std::vector<QColor> colours;
    std::vector<Place> places;
    std::map<Place, quint32> placeIndex;
    quint32 lastFont = 0;

    // Tries the font found last before the linear search, which spares the search for a run of
    // operations in one font.
    quint32 fontOf(const DrawOp &op)
    {
        const Font font{op.family, op.size, op.bold, op.italic};
        if (lastFont < fonts.size() && fonts[lastFont] == font)
            return lastFont;
        for (quint32 i = 0; i < fonts.size(); ++i)
            if (fonts[i] == font)
                return lastFont = i;
        fonts.push_back(font);
        return lastFont = quint32(fonts.size() - 1);
    }

    // A linear search on exact colour equality; a new colour gets the next index.
    quint32 colourOf(const QColor &colour)
    {
        for (quint32 i = 0; i < colours.size(); ++i)
            if (colours[i] == colour)
                return i;
        colours.push_back(colour);
        return quint32(colours.size() - 1);
    }

    // emplace keeps an existing entry, so a repeated place returns its first index, while a new
    // one gets places.size() before it is pushed, which is its position.
    quint32 placeOf(const QRectF &rect)
    {
        const Place place{rect.x(), rect.width(), rect.height()};
        const auto [it, added] = placeIndex.emplace(place, quint32(places.size()));
        if (added)
            places.push_back(place);
        return it->second;
    }

    QByteArray encode(const RenderedPage &page)
    {
        QByteArray out;
        // About 24 bytes an operation as a first guess; the array grows past it for longer texts.
        out.reserve(qsizetype(page.ops.size()) * 24);
        double top = 0;
        for (size_t i = 0; i < page.ops.size(); ++i) {
            const DrawOp &op = page.ops[i];
            // Compared exactly, so any difference writes the new top, and the first operation
            // always writes one: decode never uses its initial 0.
            const bool newTop = i == 0 || op.rect.y() != top;
            // A negative elideFrom means none, so the values written are never negative.
            const bool elide = op.elideFrom >= 0;
            // Zero when neither is set, and then no style byte follows.
            const quint8 style = (op.dashed ? 1 : 0) | (op.thick ? 2 : 0);
            top = op.rect.y();
            out.append(char(quint8(op.kind) | (op.wrap ? Wrap : 0) | (op.border ? Border : 0)
                            | (op.fill.isValid() ? Fill : 0) | (newTop ? NewTop : 0) | (elide ? Elide : 0)
                            | (style ? LineStyle : 0)));
            // The fields go in the one order decode reads them; a change on one side needs the
            // same change on the other.
            PutNumber(out, fontOf(op));
            if (op.fill.isValid())
                PutNumber(out, colourOf(op.fill));
            PutNumber(out, quint32(op.align.toInt()));
            PutNumber(out, placeOf(op.rect));
            if (newTop)
                PutDouble(out, top);
            if (elide) {
                PutNumber(out, quint32(op.elideFrom));
                PutNumber(out, quint32(op.elideLength));
            }
            if (style)
                out.append(char(style));
            const QByteArray text = op.text.toUtf8();
            PutNumber(out, quint32(text.size()));
            out.append(text);
        }
        return out;
    }

    RenderedPage decode(const QByteArray &bytes) const
    {
        // Fields absent from the bytes keep DrawOp's defaults: no fill leaves an invalid QColor,
        // no line style leaves dashed and thick false.
        RenderedPage page;
        Reader in(bytes);
        double top = 0;
        while (!in.atEnd()) {
            DrawOp op;
            const quint8 flags = in.byte();
            op.kind = ReportElement::Kind(flags & KindMask);
            op.wrap = flags & Wrap;
            op.border = flags & Border;
            // at() throws std::out_of_range for an index past a table, not the std::runtime_error
            // of a short page.
            const Font &font = fonts.at(in.number());
            op.family = font.family;
            op.size = font.size;
            op.bold = font.bold;
            op.italic = font.italic;
            if (flags & Fill)
                op.fill = colours.at(in.number());
            op.align = Qt::Alignment::fromInt(int(in.number()));
            // A top read here stays for the following operations until the next NewTop.
            const auto &[x, width, height] = places.at(in.number());
            if (flags & NewTop)
                top = in.real();
            op.rect = QRectF(x, top, width, height);
            if (flags & Elide) {
                op.elideFrom = int(in.number());
                op.elideLength = int(in.number());
            }
            if (flags & LineStyle) {
                const quint8 style = in.byte();
                op.dashed = style & 1;
                op.thick = style & 2;
            }
            // The length is read before the text it measures.
            op.text = in.text(qsizetype(in.number()));
            page.ops.push_back(std::move(op));
        }
        return page;
    }
};

// Each new report gets its own tables and store; only copies of this handle share them.
RenderedReport::RenderedReport() : pages_(std::make_shared<Pages>()) {}

int RenderedReport::pageCount() const
{
    return pages_->store.count();
}

RenderedPage RenderedReport::page(int index) const
{
    return pages_->decode(pages_->store.read(index));
}

void RenderedReport::addPage(const RenderedPage &page)
{
    pages_->store.append(pages_->encode(page));
}

void RenderedReport::dropPages()
{
    // The font, colour and place tables stay as they are, so pages encoded afterwards reuse their
    // entries.
    pages_->store.clear();
    pages_->charts.clear();
}

void RenderedReport::addChart(const ChartData &chart)
{
    pages_->charts.push_back(chart);
}

std::vector<ChartData> RenderedReport::charts() const
{
    return pages_->charts;
}

bool RenderedReport::complete() const
{
    // Complete when no layout is pending or the pending one has finished.
    return !pending_ || pending_->finished();
}

bool RenderedReport::layOutMore(int milliseconds) const
{
    // Runs nothing when already complete; otherwise one step of about the given time, whose answer
    // says whether all is now laid out.
    return complete() || pending_->layOutFor(milliseconds);
}

void RenderedReport::layOutAll() const
{
    if (!complete())
        pending_->layOutRest();
}

qint64 RenderedReport::storedBytes() const
{
    // Encoded pages live partly in the temporary file and partly in memory; the total is the sum
    // of both.
    return pages_->store.bytesInFile() + pages_->store.bytesInMemory();
}

qint64 RenderedReport::storedBytesInMemory() const
{
    return pages_->store.bytesInMemory();
}
