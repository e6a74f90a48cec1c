/*
 * Keeps rows of QVariant values as bytes: each row is a base-128 length followed by one tagged
 * value per column. write appends to tail_ in memory. Once the tail outgrows the budget, spillTail
 * writes it to the store's temporary file at its running offset, so places_ hold offsets in one
 * space shared by file and memory. at decodes a row from tail_ or from window_, a cache of file
 * bytes refilled by pread, and parks the result in a ring of RecentRows slots whose references
 * callers may hold. set writes new bytes at the end, and erase and clear drop the ring.
 */
#include "data/rowstore.h"

#include "data/database.h"
#include "platform/namelessfile.h"

#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTime>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// KORVINET_ROWS_IN_MEMORY=BYTES sets it for a whole run: a small figure sends every dataset
// through its file, which is how the tests are run once in a while.
qint64 BudgetAtStart()
{
    // Only a positive number is taken; anything else keeps DefaultMemoryBudget.
    bool number = false;
    const qint64 bytes = qEnvironmentVariable("KORVINET_ROWS_IN_MEMORY").toLongLong(&number);
    return number && bytes > 0 ? bytes : RowStore::DefaultMemoryBudget;
}

// Shared by every store; a change only affects spill decisions at later writes.
qint64 budget = BudgetAtStart();
constexpr qint64 WindowBytes = 256 * 1024;

// One byte before each value says what follows.
enum Tag : char {
    // The byte values follow the declaration order, and PutValue and TakeValue must agree on them.
    Invalid,
    Null, // a null of a known type: its type id follows
    Text,
    Int32,
    Int64,
    Double,
    Date,
    Time,
    LocalDateTime,
    Bytes,
    Bool,
    Other, // anything else, as QDataStream writes a QVariant
};

void PutNumber(QByteArray &out, quint64 n)
{
    // Seven bits per byte, low bits first, with the high bit set on every byte but the last: 300
    // becomes 0xAC 0x02.
    while (n >= 0x80) {
        out.append(char(n | 0x80));
        n >>= 7;
    }
    out.append(char(n));
}

quint64 TakeNumber(const char *&p)
{
    quint64 n = 0;
    for (int shift = 0;; shift += 7) {
        // Advances p past the number's last byte.
        const auto byte = quint8(*p++);
        n |= quint64(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return n;
    }
}

template <class T> void PutRaw(QByteArray &out, T value)
{
    // Native byte order and size, read back by TakeRaw in the same process.
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

template <class T> T TakeRaw(const char *&p)
{
    T value;
    // memcpy because p need not be aligned for T.
    std::memcpy(&value, p, sizeof value);
    p += sizeof value;
    return value;
}

void PutBytes(QByteArray &out, const QByteArray &bytes)
{
    PutNumber(out, quint64(bytes.size()));
    out.append(bytes);
}

QByteArray TakeBytes(const char *&p)
{
    const auto n = qsizetype(TakeNumber(p));
    QByteArray bytes(p, n);
    p += n;
    return bytes;
}

void PutValue(QByteArray &out, const QVariant &v)
{
    // An invalid QVariant and a typed null stay distinct, and the null keeps its type id so
    // TakeValue rebuilds a null of the same type.
    if (!v.isValid()) {
        out.append(Invalid);
        return;
    }
    if (v.isNull()) {
        out.append(Null);
        PutNumber(out, quint64(v.typeId()));
        return;
    }
    switch (v.typeId()) {
    case QMetaType::QString:
        out.append(Text);
        PutBytes(out, v.toString().toUtf8());
        return;
    case QMetaType::Int:
        out.append(Int32);
        PutRaw(out, qint32(v.toInt()));
        return;
    case QMetaType::LongLong:
        out.append(Int64);
        PutRaw(out, qint64(v.toLongLong()));
        return;
    case QMetaType::Double:
        out.append(Double);
        PutRaw(out, v.toDouble());
        return;
    case QMetaType::QDate:
        out.append(Date);
        // The Julian day number, as 64 bits.
        PutRaw(out, qint64(v.toDate().toJulianDay()));
        return;
    case QMetaType::QTime:
        if (v.toTime().isValid()) {
            out.append(Time);
            PutRaw(out, qint32(v.toTime().msecsSinceStartOfDay()));
            return;
        }
        break;
    case QMetaType::QDateTime: {
        const QDateTime t = v.toDateTime();
        // Only a valid local date-time gets the compact form of day plus milliseconds; the
        // QDateTime constructor in TakeValue restores it as local time. Any other date-time, and
        // an invalid time, falls through to Other.
        if (t.isValid() && t.timeSpec() == Qt::LocalTime) {
            out.append(LocalDateTime);
            PutRaw(out, qint64(t.date().toJulianDay()));
            PutRaw(out, qint32(t.time().msecsSinceStartOfDay()));
            return;
        }
        break;
    }
    case QMetaType::QByteArray:
        out.append(Bytes);
        PutBytes(out, v.toByteArray());
        return;
    case QMetaType::Bool:
        out.append(Bool);
        out.append(char(v.toBool()));
        return;
    default:
        break;
    }
    // Other holds the whole QVariant as QDataStream writes it, with a byte length in front.
    QByteArray other;
    QDataStream stream(&other, QIODevice::WriteOnly);
    stream << v;
    out.append(Other);
    PutBytes(out, other);
}

QVariant TakeValue(const char *&p)
{
    // Consumes exactly the bytes PutValue wrote for one value; a tag outside the enum ends in
    // DatabaseError.
    switch (Tag(*p++)) {
    case Invalid:
        return QVariant();
    case Null:
        return QVariant(QMetaType(int(TakeNumber(p))));
    case Text: {
        const auto n = qsizetype(TakeNumber(p));
        // The length counts UTF-8 bytes, not characters.
        const QString text = QString::fromUtf8(p, n);
        p += n;
        return text;
    }
    case Int32:
        return int(TakeRaw<qint32>(p));
    case Int64:
        return qlonglong(TakeRaw<qint64>(p));
    case Double:
        return TakeRaw<double>(p);
    case Date:
        return QDate::fromJulianDay(TakeRaw<qint64>(p));
    case Time:
        return QTime::fromMSecsSinceStartOfDay(TakeRaw<qint32>(p));
    case LocalDateTime: {
        const QDate date = QDate::fromJulianDay(TakeRaw<qint64>(p));
        return QDateTime(date, QTime::fromMSecsSinceStartOfDay(TakeRaw<qint32>(p)));
    }
    case Bytes:
        return TakeBytes(p);
    case Bool:
        return bool(*p++);
    case Other: {
        const QByteArray bytes = TakeBytes(p);
        QDataStream stream(bytes);
        QVariant v;
        stream >> v;
        return v;
    }
    }
    throw DatabaseError(QStringLiteral("Dados temporários do relatório ilegíveis."));
}

[[noreturn]] void TemporaryFileFailed(const QString &what)
{
    throw DatabaseError(QStringLiteral("Não foi possível gravar os dados temporários do relatório em %1: %2")
                            .arg(QDir::toNativeSeparators(QDir::tempPath()), what));
}

int OpenRowFile()
{
    const int fd = OpenNamelessFile(QStringLiteral("korvinet-linhas"));
    if (fd < 0)
        TemporaryFileFailed(QString::fromLocal8Bit(std::strerror(errno)));
    return fd;
}

void WriteAll(int fd, const QByteArray &bytes, qint64 position)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        // pwrite at an explicit offset leaves the descriptor's position irrelevant. A partial
        // write loops for the rest, EINTR retries, and a zero-byte write is reported as ENOSPC.
        const ssize_t n = pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(position + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            TemporaryFileFailed(QString::fromLocal8Bit(std::strerror(n < 0 ? errno : ENOSPC)));
        done += n;
    }
}

} // namespace

void RowStore::setMemoryBudget(qint64 bytes)
{
    budget = bytes;
}

qint64 RowStore::memoryBudget()
{
    return budget;
}

RowStore::~RowStore()
{
    CloseInBackground(file_);
}

void RowStore::clear()
{
    // Memory is handed back, and file_ = -1 makes the next spill open a new file, with offsets
    // restarting at 0. The ring is dropped because its place numbers no longer mean anything.
    places_.clear();
    places_.shrink_to_fit();
    tail_.clear();
    tail_.squeeze();
    tailStart_ = 0;
    window_.clear();
    windowStart_ = -1;
    CloseInBackground(file_);
    file_ = -1;
    forgetRecent();
}

void RowStore::forgetRecent()
{
    // Any reference earlier returned by at() now refers to an emptied list.
    for (Recent &slot : recent_)
        slot = Recent();
    recentSlot_.clear();
    nextSlot_ = 0;
}

// Each row: its length, then its values.
qint64 RowStore::write(const QList<QVariant> &row)
{
    QByteArray values;
    for (const QVariant &v : row)
        PutValue(values, v);
    // The offset this row will have once every earlier byte is in the file; places_ keeps it.
    const qint64 position = tailStart_ + tail_.size();
    PutNumber(tail_, quint64(values.size()));
    tail_.append(values);
    // The first budget's worth stays in memory (most datasets are small); once the rows go to
    // the file, they go half a megabyte at a time, so that no single write holds the window.
    const qint64 spillAt = file_ < 0 ? budget : std::min<qint64>(budget, 512 * 1024);
    // Tested after appending, so the row that crosses the limit spills with the rest.
    if (tail_.size() > spillAt)
        spillTail();
    return position;
}

void RowStore::spillTail()
{
    if (file_ < 0)
        file_ = OpenRowFile();
    // The tail goes right after the bytes already in the file, so offsets handed out before stay
    // valid.
    WriteAll(file_, tail_, tailStart_);
    tailStart_ += tail_.size();
    tail_.clear();
}

void RowStore::append(const QList<QVariant> &row)
{
    places_.push_back(write(row));
}

void RowStore::set(int place, const QList<QVariant> &row)
{
    // The old bytes stay where they are, unused: a dataset rewrites few of its rows.
    places_[size_t(place)] = write(row);
    // A copy in the ring is overwritten in place, so a reference from at() shows the new values.
    if (const auto it = recentSlot_.find(place); it != recentSlot_.end())
        recent_[size_t(it->second)].row = row;
}

void RowStore::erase(int place)
{
    // Later rows change place numbers, so every cached place is wrong and the whole ring is
    // dropped; the row's bytes remain where they are.
    places_.erase(places_.begin() + place);
    forgetRecent();
}

// The length prefix of the row at position, which may lie across the file and the memory.
qint64 RowStore::lengthAt(qint64 position) const
{
    // Each byte of the length is fetched through its own bytesAt call, so a window refill between
    // bytes does no harm.
    const char *p = bytesAt(position, 1);
    qint64 length = 0;
    for (int shift = 0, i = 0;; shift += 7, ++i) {
        const auto byte = quint8(p[0]);
        length |= qint64(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return length;
        p = bytesAt(position + i + 1, 1);
    }
}

const char *RowStore::bytesAt(qint64 position, qint64 length) const
{
    // The window serves a range only if it holds all of it. Otherwise it is refilled from position
    // with at least 256 KiB, but never past tailStart_, so only file bytes are read. A returned
    // pointer lasts until the next refill.
    if (position >= tailStart_)
        return tail_.constData() + (position - tailStart_);
    if (windowStart_ >= 0 && position >= windowStart_ && position + length <= windowStart_ + window_.size())
        return window_.constData() + (position - windowStart_);
    window_.resize(qsizetype(std::min(std::max(length, WindowBytes), tailStart_ - position)));
    qint64 done = 0;
    while (done < window_.size()) {
        const ssize_t n = pread(file_, window_.data() + done, size_t(window_.size() - done), off_t(position + done));
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte read means the file ended before the window filled, and is reported as EIO.
        if (n <= 0)
            throw DatabaseError(QStringLiteral("Não foi possível ler os dados temporários do relatório: %1")
                                    .arg(QString::fromLocal8Bit(std::strerror(n < 0 ? errno : EIO))));
        done += n;
    }
    windowStart_ = position;
    return window_.constData();
}

// Every read takes the next slot of the ring, a row read before being moved there too: a
// reference then holds for the next RecentRows - 1 reads, whatever they hit.
const QList<QVariant> &RowStore::at(int place) const
{
    const int newest = (nextSlot_ + RecentRows - 1) % RecentRows;
    if (const auto it = recentSlot_.find(place); it != recentSlot_.end()) {
        // A hit in the newest slot is returned in place. A hit elsewhere is copied first, because
        // keepRecent may overwrite the very slot it came from.
        if (it->second == newest)
            return recent_[size_t(newest)].row;
        QList<QVariant> row = recent_[size_t(it->second)].row;
        return keepRecent(place, std::move(row));
    }
    const qint64 position = places_[size_t(place)];
    const qint64 length = lengthAt(position);
    // One prefix byte per seven bits of length: 200 >> 7 is 1 and 200 >> 14 is 0, so prefix 2.
    int prefix = 1;
    while (length >> (7 * prefix))
        ++prefix;
    // The whole row is fetched as one range, so the pointer stays valid while TakeValue decodes up
    // to end.
    const char *p = bytesAt(position + prefix, length);
    const char *end = p + length;
    QList<QVariant> row;
    while (p < end)
        row.append(TakeValue(p));
    return keepRecent(place, std::move(row));
}

const QList<QVariant> &RowStore::keepRecent(int place, QList<QVariant> row) const
{
    Recent &slot = recent_[size_t(nextSlot_)];
    // The reused slot's old place is unmapped only if its mapping still points here, since that
    // place may have been cached again in a newer slot.
    if (slot.place >= 0) {
        const auto it = recentSlot_.find(slot.place);
        if (it != recentSlot_.end() && it->second == nextSlot_)
            recentSlot_.erase(it);
    }
    slot.place = place;
    slot.row = std::move(row);
    recentSlot_[place] = nextSlot_;
    nextSlot_ = (nextSlot_ + 1) % RecentRows;
    return slot.row;
}
