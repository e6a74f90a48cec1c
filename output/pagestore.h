#pragma once
// The laid-out pages of one report as bytes: the last few megabytes in memory, the rest in a
// temporary file that has no name (created and at once unlinked), so that a report of many
// thousand pages costs the program little memory and leaves nothing on the disk, not even
// after a crash. Pages are appended (or all dropped at once), and read back one at a time by
// number.
#include <QByteArray>

#include <cstdint>
#include <vector>

class PageStore {
public:
    // memoryLimit: how many bytes may wait in memory before they go to the file.
    explicit PageStore(qsizetype memoryLimit = 4 * 1024 * 1024);
    ~PageStore();
    PageStore(const PageStore &) = delete;
    PageStore &operator=(const PageStore &) = delete;

    // Raises std::runtime_error, with the reason in Portuguese, when the file cannot be written.
    void append(const QByteArray &page);
    // Raises std::runtime_error when the file cannot be read back.
    QByteArray read(int index) const;
    // Drops every page; the next appended is the first again.
    void clear();
    int count() const { return int(pages_.size()); }
    // Bytes of pages held in memory and in the file.
    qsizetype bytesInMemory() const { return memory_.size(); }
    std::int64_t bytesInFile() const { return spilled_; }

private:
    struct Place {
        std::int64_t offset; // from the first page's first byte
        std::int32_t size;
    };
    void spill();
    void openFile();

    qsizetype memoryLimit_;
    std::vector<Place> pages_;
    QByteArray memory_;        // the pages from offset spilled_ on
    std::int64_t spilled_ = 0; // bytes already in the file
    int fd_ = -1;
};
