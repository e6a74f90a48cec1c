/*
 * Keeps a report's pages as one byte stream, each page found by its offset and size: the first
 * spilled_ bytes are in the nameless file, the rest in memory_. The whole memory buffer is spilled
 * at once, so a page lies wholly in memory or wholly in the file, and read tells which by its
 * offset.
 */
#include "output/pagestore.h"

#include "platform/namelessfile.h"

#include <QDir>
#include <QString>

#include <cerrno>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const QString &what, int error)
{
    throw std::runtime_error(QStringLiteral("%1 na pasta temporária %2: %3")
                                 .arg(what, QDir::tempPath(), qt_error_string(error))
                                 .toStdString());
}

[[noreturn]] void WriteFailed(int error)
{
    Fail(QStringLiteral("Não foi possível guardar as páginas do relatório"), error);
}

} // namespace

PageStore::PageStore(qsizetype memoryLimit) : memoryLimit_(memoryLimit) {}

PageStore::~PageStore()
{
    CloseInBackground(fd_);
}

void PageStore::append(const QByteArray &page)
{
    // The offset is taken before appending: with 3000 bytes spilled and 500 in memory, the new
    // page starts at 3500.
    pages_.push_back({spilled_ + memory_.size(), std::int32_t(page.size())});
    memory_.append(page);
    // With the 4 MiB limit and 1 MiB pages, the fifth append makes 5 MiB, and all 5 MiB go to the
    // file.
    if (memory_.size() > memoryLimit_)
        spill();
}

void PageStore::clear()
{
    pages_.clear();
    memory_.clear();
    spilled_ = 0;
    // An opened file is emptied but kept open for the next pages.
    if (fd_ >= 0 && ::ftruncate(fd_, 0) != 0)
        WriteFailed(errno);
}

void PageStore::openFile()
{
    fd_ = OpenNamelessFile(QStringLiteral("korvinet-paginas"));
    if (fd_ < 0)
        WriteFailed(errno);
}

void PageStore::spill()
{
    if (fd_ < 0)
        openFile();
    const char *from = memory_.constData();
    qsizetype left = memory_.size();
    std::int64_t at = spilled_;
    while (left > 0) {
        // pwrite may write less than asked or be interrupted; the loop goes on from where it
        // stopped.
        const ssize_t written = ::pwrite(fd_, from, size_t(left), off_t(at));
        if (written < 0 && errno == EINTR)
            continue;
        // A write of zero bytes would loop forever, so it is reported as a full disk.
        if (written <= 0)
            WriteFailed(written < 0 ? errno : ENOSPC);
        from += written;
        left -= written;
        at += written;
    }
    spilled_ = at;
    memory_.clear();
}

QByteArray PageStore::read(int index) const
{
    const Place &place = pages_.at(size_t(index));
    // Pages at or past spilled_ are copied from memory without touching the file.
    if (place.offset >= spilled_)
        return memory_.mid(qsizetype(place.offset - spilled_), place.size);
    QByteArray bytes(place.size, Qt::Uninitialized);
    qsizetype done = 0;
    while (done < place.size) {
        const ssize_t got = ::pread(fd_, bytes.data() + done, size_t(place.size - done), off_t(place.offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero bytes read means the file ends before the recorded place; it is reported as an I/O
        // error.
        if (got <= 0)
            Fail(QStringLiteral("Não foi possível ler as páginas do relatório"), got < 0 ? errno : EIO);
        done += got;
    }
    return bytes;
}
