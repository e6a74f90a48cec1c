#pragma once
// A cached dataset: the rows of a statement held in memory, read by column name, with a
// current row, client-side filters and display formats. Rows appended or edited are
// applied to the server at once when posted (prepared statements, no re-reading of the
// table), so what a builder posts is on the server when it goes on.
#include "data/database.h"
#include "data/filter.h"
#include "data/rowstore.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

enum class RowLocation { KeyOnly, AllColumns };
enum class DatasetState { Inactive, Browse, Edit, Insert };
enum class ApplyErrorAction { Raise, Retry, Ignore };

class ClientDataset : private HeldRows {
public:
    // updateTable empty: a read-only dataset (a plain query).
    ClientDataset(const QString &name, Database &connection, const QString &commandText = QString(),
                  const QString &updateTable = QString(), const QStringList &keyColumns = QStringList(),
                  RowLocation location = RowLocation::KeyOnly);
    ~ClientDataset();
    ClientDataset(const ClientDataset &) = delete;
    ClientDataset &operator=(const ClientDataset &) = delete;

    // Appended rows go to the server `rows` to a statement instead of one by one: a staging
    // table of many thousand rows then costs few round trips to a central server. The rows
    // are sent when that many are posted, and before any other statement or commit of the
    // connection; a statement the server refuses is retried row by row, so onApplyError
    // sees the refused row as the current one, as without holding.
    void holdInserts(int rows) { rowsPerInsert_ = std::max(1, rows); }

    QString name() const { return name_; }
    Database &connection() { return connection_; }
    void setCommandText(const QString &sql) { commandText_ = sql; }
    QString commandText() const { return commandText_; }

    void open();
    // Opens reading only the rows asked for: a report's first page needs its first rows, not
    // a million. The rest is read as rows further on are asked for (recordCount reads all);
    // the filter applies to rows as they arrive. close() ends the reading.
    void openOnDemand();
    // No row of the statement is left unread.
    bool allRead() const { return !cursor_; }
    // There is a visible row at the 0-based `index`, reading rows until there is or none is left.
    bool hasVisibleRow(int index) const;
    // Opens with the statement's columns but none of its rows: a staging dataset that
    // only appends needs no copy of the table it writes to.
    void openForAppend();
    // Opens on rows the program computed instead of a statement's; they are gone at close.
    void openWithRows(const QStringList &columns, std::vector<QList<QVariant>> rows);
    // The same, a row at a time as the program computes them, so that they need not be held
    // twice: addRow between beginRows and endRows, which shows them from the first.
    void beginRows(const QStringList &columns);
    void addRow(const QList<QVariant> &row);
    void endRows();
    void close();
    bool active() const { return state_ != DatasetState::Inactive; }
    DatasetState state() const { return state_; }

    // Navigation over the rows the filter lets through. Reading a closed dataset raises:
    // a loop over rows that someone closed must fail, not end as if it had run out.
    int recordCount() const;
    bool isEmpty() const;
    bool eof() const;
    int recNo() const { return current_ + 1; } // 1-based
    void first();
    void next();
    void moveTo(int recNo);

    // Fields of the current row. A null reads as empty text or 0; an unknown name raises.
    QStringList fieldNames() const { return columns_; }
    bool hasField(const QString &name) const { return index_.contains(name.toUpper()); }
    QVariant value(const QString &field) const;
    bool isNull(const QString &field) const { return value(field).isNull(); }
    QString text(const QString &field) const { return value(field).toString(); }
    int integer(const QString &field) const { return value(field).toInt(); }
    double number(const QString &field) const { return value(field).toDouble(); }
    QDate date(const QString &field) const;
    QTime time(const QString &field) const;
    // The value as the report engine and bound controls show it (display format, edit mask).
    QString displayText(const QString &field) const;
    // The same for a value of any row of this dataset.
    QString displayTextOf(const QString &field, const QVariant &value) const;
    // A row the filter lets through, by its 0-based place, without moving the current row.
    // The reference holds until some RowStore::RecentRows other rows are read: copy a row
    // to keep it (the copy is cheap, its values are shared).
    const QList<QVariant> &visibleRow(int index) const;
    int columnIndex(const QString &field) const { return column(field); }
    void setDisplayFormat(const QString &field, const QString &format);
    void setEditMask(const QString &field, const QString &mask);
    void setValue(const QString &field, const QVariant &value);

    void append();
    void edit();
    void post();
    void cancel();
    void remove();

    void setFilter(const QString &text);
    QString filter() const { return filterText_; }
    void setFiltered(bool on);
    bool filtered() const { return filtered_; }

    std::function<void(ClientDataset &)> beforeInsert;
    std::function<void(ClientDataset &)> afterInsert;
    std::function<void(ClientDataset &)> afterPost;
    std::function<void(ClientDataset &)> afterScroll;
    std::function<void(ClientDataset &)> beforeClose;
    std::function<void(ClientDataset &)> afterDelete;
    // A change the server refused: raise it (the default), retry the apply (after the
    // handler mended the row) or leave it cached and go on.
    std::function<ApplyErrorAction(ClientDataset &, const DatabaseError &)> onApplyError;

private:
    void requireActive() const;
    int column(const QString &field) const;
    QList<QVariant> &currentRow();
    const QList<QVariant> &currentRow() const;
    const QList<QVariant> &rowAt(int place) const;
    QList<QVariant> &editingRow(int place);
    void keepEditing();
    void dropEditing();
    void setColumns(const QStringList &columns);
    void rebuildVisible();
    bool passesFilter(int place) const;
    void readVisibleRows(int count) const;
    void readRest() const;
    void goToFirstRow();
    void eraseCurrentRow();
    void scrolled();
    void apply();
    void applyHandlingErrors();
    void applyInsert(const QList<QVariant> &row);
    void holdCurrentRow();
    void sendHeldRows() override;
    void dropHeldRows() override;
    void insertInOneStatement(const std::vector<int> &rows);
    void insertOneByOne(const std::vector<int> &rows);
    QString blockInsertText(int rows) const;
    QString insertText() const;
    void applyUpdate(const QList<QVariant> &before, const QList<QVariant> &after);
    void applyDelete(const QList<QVariant> &row);
    QString whereClause(const QList<QVariant> &row, QList<QVariant> &values) const;

    QString name_;
    Database &connection_;
    QString commandText_;
    QString updateTable_;
    QStringList keyColumns_;
    RowLocation location_;

    DatasetState state_ = DatasetState::Inactive;
    QStringList columns_;
    QHash<QString, int> index_;
    // Reading rows on demand changes what is in memory, not what the dataset holds: a const
    // reader may read further.
    mutable RowStore rows_;
    mutable std::shared_ptr<ResultCursor> cursor_; // the rows not yet read; none: all are

    // The row being set, decoded, and its place in rows_ (-1: none).
    QList<QVariant> editing_;
    int editingPlace_ = -1;
    mutable std::vector<int> visible_;
    int current_ = -1;
    bool eof_ = true;
    QList<QVariant> beforeEdit_;
    QHash<QString, QString> displayFormats_;
    QHash<QString, QString> editMasks_;
    QString filterText_;
    bool filtered_ = false;
    std::optional<RowFilter> filter_;
    std::optional<PreparedStatement> insert_;
    int rowsPerInsert_ = 1;
    std::vector<int> held_; // places in rows_ of posted rows not yet sent
    std::optional<PreparedStatement> blockInsert_;
};

// Closes the datasets a command used on every way out of it (end, error, interruption),
// so that no pending row outlives the command and the next one reads the server afresh.
class CloseOnExit {
public:
    CloseOnExit(std::initializer_list<ClientDataset *> datasets) : datasets_(datasets) {}
    // Closing sends rows still held back; when that fails at the normal end of a command,
    // every dataset is closed all the same and the failure is the command's error.
    ~CloseOnExit() noexcept(false);
    CloseOnExit(const CloseOnExit &) = delete;
    CloseOnExit &operator=(const CloseOnExit &) = delete;

private:
    std::vector<ClientDataset *> datasets_;
};

// Applies a mask such as "00\.000\.000\/0000\-99;0;_" to stored characters, showing its punctuation.
QString ApplyEditMask(const QString &mask, const QString &value);
