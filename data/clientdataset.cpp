/*
 * Keeps a statement's rows in memory as a dataset with a current row, a filter and browse, edit
 * and insert states, and writes changes back to one update table. Rows come all at once (open), in
 * blocks through a shared cursor as positions are asked for (openOnDemand), from the caller
 * (openWithRows, or beginRows, addRow and endRows), or not at all (openForAppend). visible_ holds
 * the cache places that pass the filter and current_ indexes visible_; a row being changed is kept
 * decoded in editing_ until keepEditing writes it back. A posted insert either runs a prepared
 * INSERT at once or, with rowsPerInsert_ above one, is held until a full block goes as one EXECUTE
 * BLOCK; close, edit and remove send the held rows first.
 */
#include "data/clientdataset.h"

#include "data/format.h"
#include "platform/answering.h"

#include <limits>

ClientDataset::ClientDataset(const QString &name, Database &connection, const QString &commandText,
                             const QString &updateTable, const QStringList &keyColumns, RowLocation location)
    : name_(name), connection_(connection), commandText_(commandText), updateTable_(updateTable),
      keyColumns_(keyColumns), location_(location)
{
}

ClientDataset::~ClientDataset()
{
    // Undoes the registration holdCurrentRow made with the connection; the destructor itself sends
    // no held rows.
    connection_.releaseRows(this);
}

void ClientDataset::open()
{
    // An open dataset is not queried again: to read fresh rows it must be closed first.
    if (active())
        return;
    rows_.clear();
    // queryEach streams each row into the cache and returns the column names; setColumns keeps the
    // prepared insert when they are unchanged.
    setColumns(connection_.queryEach(commandText_, [this](const QList<QVariant> &row) { rows_.append(row); }));
    state_ = DatasetState::Browse;
    rebuildVisible();
    // afterScroll fires only when there is a first row to stand on.
    goToFirstRow();
    if (!visible_.empty())
        scrolled();
}

void ClientDataset::openOnDemand()
{
    if (active())
        return;
    rows_.clear();
    // Shared, so that readVisibleRows can tell whether a close or reopen replaced the cursor
    // during a fetch.
    cursor_ = std::make_shared<ResultCursor>(connection_, commandText_);
    setColumns(cursor_->columns());
    state_ = DatasetState::Browse;
    visible_.clear();
    // Reads only the first block; later positions are fetched as they are asked for.
    readVisibleRows(1);
    goToFirstRow();
    if (!visible_.empty())
        scrolled();
}

// Reads blocks until `count` rows are visible or the statement has no more.
void ClientDataset::readVisibleRows(int count) const
{
    // A block may add no visible rows when the filter rejects them all, so the loop goes on until
    // enough pass or the cursor ends.
    while (cursor_ && int(visible_.size()) < count) {
        // Held here too: the window answers during the fetch, and a close then ends the
        // reading; the rows it fetched are then not this dataset's.
        const std::shared_ptr<ResultCursor> cursor = cursor_;
        const bool more = cursor->fetch(ResultCursor::BlockRows, [this, &cursor](const QList<QVariant> &row) {
            if (cursor_ != cursor)
                return;
            rows_.append(row);
            if (passesFilter(rows_.size() - 1))
                visible_.push_back(rows_.size() - 1);
        });
        if (cursor_ != cursor)
            return;
        // With the cursor gone, later calls read nothing and visible_ is complete.
        if (!more)
            cursor_.reset();
        KeepAnswering();
    }
}

void ClientDataset::readRest() const
{
    // The largest count is never reached, so this reads until the statement has no more rows.
    readVisibleRows(std::numeric_limits<int>::max());
}

bool ClientDataset::hasVisibleRow(int index) const
{
    requireActive();
    // A negative index asks for zero rows, reads nothing and gives false.
    readVisibleRows(index + 1);
    return index >= 0 && index < int(visible_.size());
}

void ClientDataset::openWithRows(const QStringList &columns, std::vector<QList<QVariant>> rows)
{
    beginRows(columns);
    for (const QList<QVariant> &row : rows)
        addRow(row);
    endRows();
}

void ClientDataset::beginRows(const QStringList &columns)
{
    // Closing first sends the held rows of the earlier content and runs beforeClose.
    close();
    setColumns(columns);
    rows_.clear();
    // Open, so that a close gives the rows up, but showing none of them yet.
    state_ = DatasetState::Browse;
    visible_.clear();
    current_ = -1;
}

void ClientDataset::addRow(const QList<QVariant> &row)
{
    // Not added to visible_: rows given between beginRows and endRows show only once endRows
    // rebuilds the visible list.
    rows_.append(row);
}

void ClientDataset::endRows()
{
    rebuildVisible();
    goToFirstRow();
    if (!visible_.empty())
        scrolled();
}

void ClientDataset::openForAppend()
{
    if (active())
        return;
    // Only the column names are taken, with no cursor, so append finds no statement rows to read
    // first.
    setColumns(connection_.columnsOf(commandText_));
    rows_.clear();
    state_ = DatasetState::Browse;
    rebuildVisible();
    goToFirstRow();
}

void ClientDataset::setColumns(const QStringList &columns)
{
    // The prepared insert stays while the columns do: reopening for the next row of a
    // build costs no new statement.
    if (columns == columns_ && !columns_.isEmpty())
        return;
    columns_ = columns;
    index_.clear();
    for (int i = 0; i < columns_.size(); ++i)
        index_.insert(columns_[i].toUpper(), i);
    // The prepared statements list the old columns, so they are made again on the next insert.
    insert_.reset();
    blockInsert_.reset();
}

void ClientDataset::goToFirstRow()
{
    readVisibleRows(1);
    // An empty dataset has no current row (-1) and is at its end.
    current_ = visible_.empty() ? -1 : 0;
    eof_ = visible_.empty();
}

// Removes the current row from the cache; the row after it (or the new last one) is current.
void ClientDataset::eraseCurrentRow()
{
    // Erasing shifts the places after the erased one, so the decoded copy could no longer be tied
    // to its place.
    dropEditing();
    rows_.erase(visible_[current_]);
    rebuildVisible();
    // E.g. three visible rows with the last (2) erased: two remain and current_ = min(2, 1) = 1;
    // with none left it is -1.
    current_ = std::min(current_, int(visible_.size()) - 1);
    eof_ = visible_.empty();
}

void ClientDataset::close()
{
    if (!active())
        return;
    // The dataset closes even when its held rows cannot be sent; the failure is raised
    // after, unless an error is already on its way (a second one would only hide it).
    std::exception_ptr failure;
    try {
        sendHeldRows();
    } catch (const DatabaseError &) {
        dropHeldRows();
        if (std::uncaught_exceptions() == 0)
            failure = std::current_exception();
    }
    // Runs while the rows are still cached and the state is still active, so the handler can read
    // them.
    if (beforeClose)
        beforeClose(*this);
    // A row still being appended or edited is dropped with the cache: it never reached
    // the server, or the server refused it.
    state_ = DatasetState::Inactive;
    cursor_.reset();
    dropEditing();
    rows_.clear();
    visible_.clear();
    current_ = -1;
    eof_ = true;
    if (failure)
        std::rethrow_exception(failure);
}

void ClientDataset::requireActive() const
{
    if (!active())
        throw DatabaseError(QStringLiteral("%1: Não é possível executar esta operação num conjunto de dados fechado.")
                                .arg(name_));
}

int ClientDataset::recordCount() const
{
    requireActive();
    // On a dataset opened on demand this reads the whole statement; the count is of visible,
    // filtered rows only.
    readRest();
    return int(visible_.size());
}

bool ClientDataset::isEmpty() const
{
    requireActive();
    readVisibleRows(1);
    return visible_.empty();
}

bool ClientDataset::eof() const
{
    requireActive();
    // Set only by a next past the last row or by an empty dataset; it does not look ahead.
    return eof_;
}

const QList<QVariant> &ClientDataset::visibleRow(int index) const
{
    requireActive();
    readVisibleRows(index + 1);
    return rowAt(visible_[index]);
}

const QList<QVariant> &ClientDataset::rowAt(int place) const
{
    // Readers of the place being changed see the unposted values of the decoded copy.
    return place == editingPlace_ ? editing_ : rows_.at(place);
}

// The row being changed stays decoded until it is posted or cancelled.
QList<QVariant> &ClientDataset::editingRow(int place)
{
    if (place != editingPlace_) {
        // Moving to another place first writes the previous copy back into the cache.
        keepEditing();
        editing_ = rows_.at(place);
        editingPlace_ = place;
    }
    return editing_;
}

void ClientDataset::keepEditing()
{
    if (editingPlace_ >= 0)
        rows_.set(editingPlace_, editing_);
    dropEditing();
}

void ClientDataset::dropEditing()
{
    editingPlace_ = -1;
    editing_.clear();
}

void ClientDataset::rebuildVisible()
{
    visible_.clear();
    visible_.reserve(size_t(rows_.size()));
    for (int i = 0; i < rows_.size(); ++i) {
        // Every 1024th row (i = 1023, 2047, ...) lets the window answer.
        if ((i & 1023) == 1023)
            KeepAnswering(); // a filter over a million rows takes seconds
        if (passesFilter(i))
            visible_.push_back(i);
    }
}

bool ClientDataset::passesFilter(int place) const
{
    if (!filtered_ || !filter_)
        return true;
    const auto &row = rowAt(place);
    // Field names are matched in capitals; an unknown field raises, also from inside
    // rebuildVisible.
    const auto read = [&](const QString &field) {
        const int c = index_.value(field.toUpper(), -1);
        if (c < 0)
            throw DatabaseError(QStringLiteral("Campo '%1' não encontrado.").arg(field));
        return row[c];
    };
    return filter_->accepts(read);
}

void ClientDataset::scrolled()
{
    if (afterScroll)
        afterScroll(*this);
}

void ClientDataset::first()
{
    requireActive();
    // A pending change is posted before the dataset moves.
    if (state_ == DatasetState::Edit || state_ == DatasetState::Insert)
        post();
    goToFirstRow();
    if (!visible_.empty())
        scrolled();
}

void ClientDataset::next()
{
    requireActive();
    if (state_ == DatasetState::Edit || state_ == DatasetState::Insert)
        post();
    // A next row needs current_ + 2 visible rows: standing on row 0, two must be read.
    readVisibleRows(current_ + 2);
    // Past the last row the current row stays the last one and afterScroll does not run.
    if (current_ + 1 >= int(visible_.size())) {
        eof_ = true;
        return;
    }
    ++current_;
    scrolled();
}

void ClientDataset::moveTo(int recNo)
{
    requireActive();
    // recNo counts from 1: moveTo(3) makes current_ 2; a number out of range changes nothing.
    readVisibleRows(recNo);
    if (recNo < 1 || recNo > int(visible_.size()))
        return;
    current_ = recNo - 1;
    eof_ = false;
    scrolled();
}

int ClientDataset::column(const QString &field) const
{
    const int c = index_.value(field.toUpper(), -1);
    if (c < 0)
        throw DatabaseError(QStringLiteral("%1: Campo '%2' não encontrado.").arg(name_, field));
    return c;
}

const QList<QVariant> &ClientDataset::currentRow() const
{
    requireActive();
    if (current_ < 0 || current_ >= int(visible_.size()))
        throw DatabaseError(QStringLiteral("%1: Não há registro atual.").arg(name_));
    return rowAt(visible_[current_]);
}

QList<QVariant> &ClientDataset::currentRow()
{
    std::as_const(*this).currentRow(); // raises when there is none
    // Even reading through this overload makes the row the decoded editing copy.
    return editingRow(visible_[current_]);
}

QVariant ClientDataset::value(const QString &field) const
{
    requireActive();
    // The field is checked before emptiness, so an unknown field raises even with no rows.
    const int c = column(field);
    if (current_ < 0 || current_ >= int(visible_.size()))
        return QVariant(); // an empty dataset reads as nulls, like an empty record
    return currentRow()[c];
}

QDate ClientDataset::date(const QString &field) const
{
    const QVariant v = value(field);
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

QTime ClientDataset::time(const QString &field) const
{
    const QVariant v = value(field);
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime();
}

void ClientDataset::setDisplayFormat(const QString &field, const QString &format)
{
    displayFormats_.insert(field.toUpper(), format);
}

void ClientDataset::setEditMask(const QString &field, const QString &mask)
{
    editMasks_.insert(field.toUpper(), mask);
}

QString ClientDataset::displayText(const QString &field) const
{
    return displayTextOf(field, value(field));
}

QString ClientDataset::displayTextOf(const QString &field, const QVariant &v) const
{
    if (v.isNull())
        return QString();
    // An edit mask takes precedence over any display format.
    if (const QString mask = editMasks_.value(field.toUpper()); !mask.isEmpty())
        return ApplyEditMask(mask, v.toString());
    const QString format = displayFormats_.value(field.toUpper());
    switch (v.typeId()) {
    case QMetaType::QDate:
        return FormatDate(format.isEmpty() ? QStringLiteral("dd/mm/yy") : format, v.toDate());
    case QMetaType::QTime:
        return FormatTime(format.isEmpty() ? QStringLiteral("hh:nn") : format, v.toTime());
    case QMetaType::QDateTime:
        return FormatDateTime(format.isEmpty() ? QStringLiteral("dd/mm/yy hh:nn") : format, v.toDateTime());
    case QMetaType::Double:
    case QMetaType::Float:
        // Without a format only the decimal point changes: 12.5 reads "12,5" where the
        // workstation's separator is a comma.
        return format.isEmpty() ? v.toString().replace(u'.', WorkstationSeparators().decimal)
                                : FormatFloat(format, v.toDouble());
    default:
        return v.toString();
    }
}

void ClientDataset::setValue(const QString &field, const QVariant &value)
{
    if (state_ != DatasetState::Edit && state_ != DatasetState::Insert)
        throw DatabaseError(QStringLiteral("%1: o conjunto de dados não está em edição.").arg(name_));
    // Goes through the editing copy, so the cache keeps the old value until the row is posted.
    currentRow()[column(field)] = value;
}

void ClientDataset::append()
{
    requireActive();
    readRest(); // an appended row comes after every row of the statement
    // A pending insert or edit is posted before the new row starts.
    if (state_ != DatasetState::Browse)
        post();
    if (beforeInsert)
        beforeInsert(*this);
    QList<QVariant> row;
    // The new row has one null per column and is shown whatever the filter says.
    row.resize(columns_.size());
    rows_.append(row);
    visible_.push_back(rows_.size() - 1);
    current_ = int(visible_.size()) - 1;
    eof_ = false;
    // Insert is set before afterInsert, so the handler can already set values.
    state_ = DatasetState::Insert;
    if (afterInsert)
        afterInsert(*this);
}

void ClientDataset::edit()
{
    // A second edit keeps the first snapshot; a closed or inserting dataset is left as it is.
    if (state_ != DatasetState::Browse)
        return;
    sendHeldRows(); // an edited row must be on the server to be found there
    // The snapshot finds the row on the server and picks the changed columns in applyUpdate, and
    // cancel restores it.
    beforeEdit_ = currentRow();
    state_ = DatasetState::Edit;
}

void ClientDataset::post()
{
    if (state_ != DatasetState::Edit && state_ != DatasetState::Insert)
        return;
    // If apply raises, the state stays Edit or Insert and the copy is not written back, so the row
    // can be posted again or cancelled.
    apply();
    keepEditing();
    state_ = DatasetState::Browse;
    if (afterPost)
        afterPost(*this);
}

void ClientDataset::cancel()
{
    if (state_ == DatasetState::Insert) {
        eraseCurrentRow();
    } else if (state_ == DatasetState::Edit) {
        // Restores the snapshot through the editing copy, then writes it back into the cache.
        currentRow() = beforeEdit_;
        keepEditing();
    }
    if (active())
        state_ = DatasetState::Browse;
}

void ClientDataset::remove()
{
    // isEmpty raises on a closed dataset.
    if (isEmpty())
        return;
    readRest(); // erasing renumbers the rows, those still to come too
    sendHeldRows(); // erasing a row moves the places of the held ones
    if (state_ == DatasetState::Insert) {
        cancel();
        return;
    }
    // Without an update table the row leaves only the cache.
    if (!updateTable_.isEmpty())
        applyDelete(currentRow());
    eraseCurrentRow();
    state_ = DatasetState::Browse;
    if (afterDelete)
        afterDelete(*this);
}

void ClientDataset::apply()
{
    if (updateTable_.isEmpty())
        return; // a plain query keeps its changes in memory only
    // Only inserts are held; updates always go to the server at once.
    if (state_ == DatasetState::Insert && rowsPerInsert_ > 1)
        holdCurrentRow();
    else
        applyHandlingErrors();
}

void ClientDataset::applyHandlingErrors()
{
    for (;;) {
        try {
            if (state_ == DatasetState::Insert)
                applyInsert(currentRow());
            else
                applyUpdate(beforeEdit_, currentRow());
            return;
        } catch (const DatabaseError &error) {
            // With no handler the error is raised; Ignore keeps the row in the cache although the
            // server refused it.
            const ApplyErrorAction action = onApplyError ? onApplyError(*this, error) : ApplyErrorAction::Raise;
            if (action == ApplyErrorAction::Retry)
                continue;
            if (action == ApplyErrorAction::Ignore)
                return;
            throw;
        }
    }
}

QString ClientDataset::insertText() const
{
    // E.g. table T with columns A, B: "INSERT INTO T (A, B) VALUES (?,?)".
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(updateTable_, columns_.join(QStringLiteral(", ")), QStringList(columns_.size(), QStringLiteral("?")).join(u','));
}

void ClientDataset::applyInsert(const QList<QVariant> &row)
{
    // Prepared once and reused until setColumns resets it.
    if (!insert_)
        insert_.emplace(connection_.prepare(insertText()));
    for (int i = 0; i < row.size(); ++i)
        insert_->bind(i, row[i]);
    insert_->execute();
}

void ClientDataset::holdCurrentRow()
{
    // held_ keeps cache places, not visible positions.
    held_.push_back(visible_[current_]);
    connection_.holdRows(this);
    // E.g. with rowsPerInsert_ 50 the fiftieth held row sends the block.
    if (int(held_.size()) >= rowsPerInsert_)
        sendHeldRows();
}

void ClientDataset::sendHeldRows()
{
    // Released before the empty test, so the registration ends even when nothing is held.
    connection_.releaseRows(this);
    if (held_.empty())
        return;
    // held_ is emptied before sending, so a failure or a call from within the send finds nothing
    // to send twice.
    const std::vector<int> rows = std::move(held_);
    held_.clear();
    try {
        insertInOneStatement(rows);
    } catch (const DatabaseError &error) {
        // A refused block wrote nothing: one row by one finds the refused row. A lost
        // connection fails every row alike.
        if (IsConnectionLost(error.message()))
            throw;
        insertOneByOne(rows);
    }
}

void ClientDataset::dropHeldRows()
{
    held_.clear();
}

// EXECUTE BLOCK (P0_0 TYPE OF COLUMN T.A = ?, ...) AS BEGIN INSERT INTO T (A, ...) VALUES (:P0_0, ...); ... END
QString ClientDataset::blockInsertText(int rows) const
{
    QStringList parameters;
    QStringList inserts;
    for (int r = 0; r < rows; ++r) {
        QStringList names;
        for (int c = 0; c < columns_.size(); ++c) {
            const QString name = QStringLiteral("P%1_%2").arg(r).arg(c);
            // Names follow row and column: two rows of columns A and B give P0_0, P0_1, P1_0,
            // P1_1.
            parameters << name + QStringLiteral(" TYPE OF COLUMN ") + updateTable_ + u'.' + columns_[c] + QStringLiteral(" = ?");
            names << u':' + name;
        }
        inserts << QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);")
                       .arg(updateTable_, columns_.join(QStringLiteral(", ")), names.join(QStringLiteral(", ")));
    }
    return QStringLiteral("EXECUTE BLOCK (") + parameters.join(QStringLiteral(", ")) + QStringLiteral(") AS BEGIN ")
        + inserts.join(u' ') + QStringLiteral(" END");
}

void ClientDataset::insertInOneStatement(const std::vector<int> &rows)
{
    // A single row takes the plain prepared insert.
    if (rows.size() == 1) {
        applyInsert(rowAt(rows.front()));
        return;
    }
    std::optional<PreparedStatement> partial;
    PreparedStatement *block = nullptr;
    try {
        // The full-size block is kept in blockInsert_; a shorter one, such as the last rows sent
        // at close, is prepared each time.
        if (int(rows.size()) == rowsPerInsert_) {
            if (!blockInsert_)
                blockInsert_.emplace(connection_.prepare(blockInsertText(rowsPerInsert_)));
            block = &*blockInsert_;
        } else {
            partial.emplace(connection_.prepare(blockInsertText(int(rows.size()))));
            block = &*partial;
        }
    } catch (const DatabaseError &error) {
        // A table the block cannot describe (a server without TYPE OF COLUMN, say) gets
        // its rows one by one from now on.
        if (!IsConnectionLost(error.message()))
            rowsPerInsert_ = 1;
        throw;
    }
    QStringList logged;
    // The per-row statements are built only while the statement log is on.
    const QString loggedInsert = StatementLogOn() ? insertText() : QString();
    int position = 0;
    for (int place : rows) {
        const QList<QVariant> &row = rowAt(place);
        // Bound row after row, so a value's position is row × columns + column, as in
        // blockInsertText.
        for (const QVariant &value : row)
            block->bind(position++, value);
        if (!loggedInsert.isEmpty())
            logged << StatementWithValues(loggedInsert, row);
    }
    block->execute(logged);
}

void ClientDataset::insertOneByOne(const std::vector<int> &rows)
{
    const int current = current_;
    const DatasetState state = state_;
    const auto restore = [&] {
        current_ = current;
        state_ = state;
    };
    try {
        for (int place : rows) {
            // The row's visible position makes it current, so currentRow and onApplyError see that
            // row.
            current_ = int(std::find(visible_.begin(), visible_.end(), place) - visible_.begin());
            // Insert sends applyHandlingErrors down the insert path; the caller's row and state
            // come back afterwards, also on failure.
            state_ = DatasetState::Insert;
            applyHandlingErrors();
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

CloseOnExit::~CloseOnExit() noexcept(false)
{
    std::exception_ptr failure;
    // Every dataset is closed even when one fails; the first error is kept.
    for (ClientDataset *dataset : datasets_) {
        try {
            dataset->close();
        } catch (const DatabaseError &) {
            if (!failure)
                failure = std::current_exception();
        } catch (const WorkCancelled &) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    // Raised only when no exception is already unwinding, since two at once would end the program.
    if (failure && std::uncaught_exceptions() == 0)
        std::rethrow_exception(failure);
}

QString ClientDataset::whereClause(const QList<QVariant> &row, QList<QVariant> &values) const
{
    QStringList conditions;
    // KeyOnly with key columns locates by the keys; otherwise every column must match.
    const QStringList located = location_ == RowLocation::KeyOnly && !keyColumns_.isEmpty() ? keyColumns_ : columns_;
    for (const QString &name : located) {
        const QVariant v = row[column(name)];
        if (v.isNull()) {
            // A null becomes IS NULL with no parameter, since "= NULL" matches no row in SQL.
            conditions << name + QStringLiteral(" IS NULL");
        } else {
            conditions << name + QStringLiteral(" = ?");
            // Appended after the SET values, so the WHERE placeholders follow those of the
            // assignments.
            values << v;
        }
    }
    return conditions.join(QStringLiteral(" AND "));
}

void ClientDataset::applyUpdate(const QList<QVariant> &before, const QList<QVariant> &after)
{
    QStringList assignments;
    QList<QVariant> values;
    for (int i = 0; i < columns_.size(); ++i)
        if (before[i] != after[i] || before[i].isNull() != after[i].isNull()) {
            assignments << columns_[i] + QStringLiteral(" = ?");
            values << after[i];
        }
    // With no changed column no statement is sent.
    if (assignments.isEmpty())
        return;
    const QString where = whereClause(before, values);
    PreparedStatement update = connection_.prepare(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(updateTable_, assignments.join(QStringLiteral(", ")), where));
    for (int i = 0; i < values.size(); ++i)
        update.bind(i, values[i]);
    update.execute();
}

void ClientDataset::applyDelete(const QList<QVariant> &row)
{
    QList<QVariant> values;
    const QString where = whereClause(row, values);
    PreparedStatement remove = connection_.prepare(QStringLiteral("DELETE FROM %1 WHERE %2").arg(updateTable_, where));
    for (int i = 0; i < values.size(); ++i)
        remove.bind(i, values[i]);
    remove.execute();
}

void ClientDataset::setFilter(const QString &text)
{
    filterText_ = text;
    // The text is parsed at once even when filtering is off.
    filter_.emplace(text);
    if (filtered_ && active()) {
        rebuildVisible();
        // first posts a pending change and runs afterScroll.
        first();
    }
}

void ClientDataset::setFiltered(bool on)
{
    // Turning filtering on without a parsed filter parses the last text given.
    if (on && !filter_)
        filter_.emplace(filterText_);
    filtered_ = on;
    if (active()) {
        rebuildVisible();
        // Unlike setFilter, this moves without posting and without afterScroll.
        goToFirstRow();
    }
}

QString ApplyEditMask(const QString &mask, const QString &value)
{
    // Only the part before the first ';' is used: "!99/99/00;1;_" with "120324" drops '!', takes
    // digits for 9 and 0, keeps '/', and gives "12/03/24".
    const QString pattern = mask.section(u';', 0, 0);
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar m = pattern[i];
        // A backslash makes the next mask character literal.
        if (m == u'\\' && i + 1 < pattern.size()) {
            out += pattern[++i];
        } else if (m == u'0' || m == u'9' || m == u'#' || m == u'L' || m == u'l' || m == u'A' || m == u'a'
                   || m == u'C' || m == u'c') {
            // Value characters fill the placeholders in order; with a shorter value the remaining
            // placeholders are left out.
            if (next < value.size())
                out += value[next++];
        } else if (m != u'!' && m != u'>' && m != u'<') {
            // '!', '>' and '<' are dropped; every other character is copied as a literal.
            out += m;
        }
    }
    return out;
}
