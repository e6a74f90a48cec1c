#pragma once
// The rows of a dataset kept compactly: each row is written to bytes, the first two megabytes
// stay in memory and the rest go to a temporary file of their own, so that a dataset of a
// million rows costs the program a dozen bytes a row. A row read is decoded into a small
// ring of recent rows.
#include <QByteArray>
#include <QList>
#include <QVariant>

#include <array>
#include <unordered_map>
#include <vector>

class RowStore {
public:
    RowStore() = default;
    ~RowStore();
    RowStore(const RowStore &) = delete;
    RowStore &operator=(const RowStore &) = delete;

    int size() const { return int(places_.size()); }
    bool empty() const { return places_.empty(); }
    void clear();
    void reserve(int rows) { places_.reserve(rows); }

    void append(const QList<QVariant> &row);
    void set(int place, const QList<QVariant> &row);
    // Later rows move up one place.
    void erase(int place);
    // The reference stays valid until RecentRows other rows have been read, or the store changes.
    const QList<QVariant> &at(int place) const;

    static constexpr int RecentRows = 64;
    // Some 20,000 rows of a report: the datasets of an ordinary build never touch the file.
    static constexpr qint64 DefaultMemoryBudget = 2 * 1024 * 1024;
    // How many bytes of rows a store keeps in memory before it writes them to its file.
    static void setMemoryBudget(qint64 bytes);
    static qint64 memoryBudget();

private:
    qint64 write(const QList<QVariant> &row);
    void spillTail();
    const char *bytesAt(qint64 position, qint64 length) const;
    qint64 lengthAt(qint64 position) const;
    void forgetRecent();

    std::vector<qint64> places_; // where each row's bytes begin
    QByteArray tail_;            // the bytes from tailStart_ on, not yet in the file
    qint64 tailStart_ = 0;
    int file_ = -1;
    mutable QByteArray window_; // bytes read back from the file
    mutable qint64 windowStart_ = -1;

    struct Recent {
        int place = -1;
        QList<QVariant> row;
    };
    const QList<QVariant> &keepRecent(int place, QList<QVariant> row) const;
    mutable std::array<Recent, RecentRows> recent_;
    mutable std::unordered_map<int, int> recentSlot_; // place -> slot in recent_
    mutable int nextSlot_ = 0;
};
