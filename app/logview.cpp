/*
 * Shows a log as a read-only, scrollable list of lines with mouse selection, copy and select-all,
 * painting only the lines in sight. LogLines stores the lines as UTF-8 in blocks of LinesPerBlock.
 * The block being filled stays plain, while a full block is compressed, and reading a line from a
 * compressed block unpacks it into one of two cached slots. LogView feeds it through appendLines,
 * which splits any text that holds line breaks, and it tracks the longest line to size the
 * horizontal scroll range. The vertical scroll bar's value is the index of the first line shown,
 * and the selection is the span between anchor_ and caret_.
 */
#include "app/logview.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

// The margin around the text, that of a QPlainTextEdit's document.
constexpr int Margin = 4;

// What ends a line inside an appended text, as a text document takes it: LF, CR, CR LF, the
// paragraph and line separators and the frame marks.
bool IsLineBreak(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case 0x2028:
    case 0x2029:
    case 0xfdd0:
    case 0xfdd1:
        return true;
    default:
        return false;
    }
}

// Whether a line needs any change before it is kept: a break inside it, or a no-break
// space, which a text view gives as a plain space.
bool NeedsCleaning(const QString &line)
{
    // This lets appendLines keep a line that has neither as it is, without passing it through
    // SplitLines.
    for (QChar c : line)
        if (c.unicode() == QChar::Nbsp || IsLineBreak(c))
            return true;
    return false;
}

// The lines of a text as a text view takes them.
QStringList SplitLines(const QString &text)
{
    QStringList lines;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (IsLineBreak(c)) {
            // CR followed by LF counts as one break, and any other break character ends a line on
            // its own. For "a\r\nb\rc" the lines are "a", "b" and "c".
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            lines << current;
            current.clear();
        } else {
            current += c.unicode() == QChar::Nbsp ? QChar(u' ') : c;
        }
    }
    // The piece after the last break is always added, so "a\n" gives "a" and an empty line, and an
    // empty text gives one empty line.
    lines << current;
    return lines;
}

} // namespace

// LogLines -------------------------------------------------------------------------------

void LogLines::append(const QString &line)
{
    if (openStarts_.empty())
        openStarts_.reserve(LinesPerBlock);
    // The line's start is its byte offset in open_. Each line is followed by '\n', which lineOf
    // drops.
    openStarts_.push_back(quint32(open_.size()));
    open_ += line.toUtf8();
    open_ += '\n';
    ++count_;
    // Sealing at exactly LinesPerBlock lines keeps every sealed block full, which is what lets
    // line() find a line's block by division.
    if (openStarts_.size() == LinesPerBlock)
        seal();
}

void LogLines::seal()
{
    // Level 1 is the fastest of qCompress's levels.
    QByteArray packed = qCompress(open_, 1);
    packed.squeeze(); // qCompress leaves room for the worst case
    sealed_.push_back(std::move(packed));
    // resize(0) and clear() keep their storage for the next block, unlike LogLines::clear below,
    // which gives it back.
    open_.resize(0);
    openStarts_.clear();
}

void LogLines::clear()
{
    // Fresh empty containers and shrink_to_fit release the memory rather than only emptying it.
    sealed_.clear();
    sealed_.shrink_to_fit();
    open_ = QByteArray();
    openStarts_ = std::vector<quint32>();
    count_ = 0;
    // The cached blocks are dropped too, so a later read cannot return text from the old log.
    for (Unpacked &recent : recent_)
        recent = Unpacked{};
}

QString LogLines::lineOf(const QByteArray &text, const std::vector<quint32> &starts, qsizetype i)
{
    const qsizetype start = starts[i];
    const qsizetype end = (i + 1 < qsizetype(starts.size()) ? qsizetype(starts[i + 1]) : text.size()) - 1;
    return QString::fromUtf8(text.constData() + start, end - start);
}

const LogLines::Unpacked &LogLines::unpacked(qsizetype block) const
{
    // There are two cached blocks, and older_ names the slot to overwrite next. A hit on one slot
    // makes the other the older, so going back and forth between two blocks unpacks neither of
    // them again.
    for (int i = 0; i < 2; ++i)
        if (recent_[i].block == block) {
            older_ = 1 - i;
            return recent_[i];
        }
    Unpacked &fresh = recent_[older_];
    older_ = 1 - older_;
    fresh.block = block;
    fresh.text = qUncompress(sealed_[block]);
    fresh.starts.clear();
    fresh.starts.reserve(LinesPerBlock);
    fresh.starts.push_back(0);
    // A start is recorded after every '\n' except the final one, which ends the block's last line,
    // so starts holds one entry per line.
    for (qsizetype at = fresh.text.indexOf('\n'); at >= 0 && at + 1 < fresh.text.size();
         at = fresh.text.indexOf('\n', at + 1))
        fresh.starts.push_back(quint32(at + 1));
    return fresh;
}

QString LogLines::line(qsizetype index) const
{
    if (index < 0 || index >= count_)
        return QString();
    const qsizetype block = index / LinesPerBlock;
    const qsizetype inBlock = index % LinesPerBlock;
    // Only the unsealed block has the block number just past the sealed ones.
    if (block == qsizetype(sealed_.size()))
        return lineOf(open_, openStarts_, inBlock);
    const Unpacked &unpackedBlock = unpacked(block);
    return lineOf(unpackedBlock.text, unpackedBlock.starts, inBlock);
}

QString LogLines::joined() const
{
    QString text;
    for (const QByteArray &block : sealed_)
        text += QString::fromUtf8(qUncompress(block));
    text += QString::fromUtf8(open_);
    text.chop(1); // the last line's '\n'
    return text;
}

qsizetype LogLines::bytesHeld() const
{
    // Capacities are counted, not sizes, so the total includes room held for growth and the two
    // cached blocks.
    qsizetype bytes = open_.capacity() + qsizetype(openStarts_.capacity() * sizeof(quint32));
    for (const QByteArray &block : sealed_)
        bytes += block.capacity();
    for (const Unpacked &recent : recent_)
        bytes += recent.text.capacity() + qsizetype(recent.starts.capacity() * sizeof(quint32));
    return bytes;
}

// LogView --------------------------------------------------------------------------------

LogView::LogView(QWidget *parent) : QAbstractScrollArea(parent)
{
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    // One step is one line, since the vertical value counts lines.
    verticalScrollBar()->setSingleStep(1);
    updateScrollBars();
}

bool LogView::showsNoText() const
{
    // A single empty line counts as no text, so appendLines replaces it instead of leaving a blank
    // first line.
    return lines_.count() == 0 || (lines_.count() == 1 && lines_.line(0).isEmpty());
}

void LogView::addLine(const QString &line)
{
    // The longest line is judged by character count, and only that line's pixel width is measured.
    // That width alone sets the horizontal range, so a shorter line of wider characters can reach
    // past it.
    if (line.size() > longestLength_) {
        longestLength_ = line.size();
        longestLine_ = lines_.count();
        widest_ = fontMetrics().horizontalAdvance(line);
    }
    lines_.append(line);
}

void LogView::appendLines(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    QScrollBar *vertical = verticalScrollBar();
    // This is read before adding, because new lines raise the maximum. The view follows the end
    // only when it was already there.
    const bool atEnd = vertical->value() >= vertical->maximum();
    if (showsNoText())
        clear();
    for (const QString &line : lines) {
        if (!NeedsCleaning(line)) {
            addLine(line);
            continue;
        }
        for (const QString &piece : SplitLines(line))
            addLine(piece);
    }
    updateScrollBars();
    if (atEnd && followsEnd_)
        vertical->setValue(vertical->maximum());
    viewport()->update();
}

void LogView::clear()
{
    lines_.clear();
    longestLine_ = -1;
    longestLength_ = 0;
    widest_ = 0;
    anchor_ = caret_ = Place{};
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

void LogView::showFromTheStart()
{
    anchor_ = caret_ = Place{};
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

QString LogView::toPlainText() const
{
    return lines_.joined();
}

QString LogView::selectedText() const
{
    // Ordering the two places lets the selection be made in either direction.
    const Place from = std::min(anchor_, caret_);
    const Place to = std::max(anchor_, caret_);
    if (from == to)
        return QString();
    if (from.line == to.line)
        return line(from.line).mid(from.column, to.column - from.column);
    QString text = line(from.line).mid(from.column);
    for (qsizetype i = from.line + 1; i < to.line; ++i)
        text += u'\n' + line(i);
    text += u'\n' + line(to.line).left(to.column);
    return text;
}

void LogView::selectAll()
{
    anchor_ = Place{};
    // The caret goes just past the last character of the last line.
    caret_ = lines_.count() == 0 ? Place{} : Place{lines_.count() - 1, line(lines_.count() - 1).size()};
    viewport()->update();
}

void LogView::copy() const
{
    if (hasSelection())
        QApplication::clipboard()->setText(selectedText());
}

qsizetype LogView::firstVisibleLine() const
{
    return verticalScrollBar()->value();
}

int LogView::lineHeight() const
{
    // The result is at least 1, so linesInSight and placeAt never divide by zero.
    return std::max(1, fontMetrics().lineSpacing());
}

int LogView::linesInSight() const
{
    return std::max(1, (viewport()->height() - 2 * Margin) / lineHeight());
}

void LogView::updateScrollBars()
{
    const int inSight = linesInSight();
    QScrollBar *vertical = verticalScrollBar();
    // The range stops where the last line shows at the bottom, so 100 lines with 20 in sight give
    // a range of 0 to 80. It is cut to int, the scroll bar's type.
    const qsizetype last = std::max<qsizetype>(0, lines_.count() - inSight);
    vertical->setRange(0, int(std::min<qsizetype>(last, std::numeric_limits<int>::max())));
    vertical->setPageStep(inSight);
    QScrollBar *horizontal = horizontalScrollBar();
    // The range is the widest line plus both margins, less the width the viewport shows.
    horizontal->setRange(0, std::max(0, widest_ + 2 * Margin - viewport()->width()));
    horizontal->setPageStep(viewport()->width());
    horizontal->setSingleStep(std::max(1, fontMetrics().averageCharWidth() * 2));
}

LogView::Place LogView::placeAt(const QPoint &point) const
{
    if (lines_.count() == 0)
        return Place{};
    // Integer division rounds toward zero, so a point above the top margin would land on the first
    // visible line. The subtraction puts it on the line before, and the clamp keeps the result a
    // real line.
    const qsizetype row = firstVisibleLine() + (point.y() - Margin) / lineHeight() - (point.y() < Margin ? 1 : 0);
    const qsizetype index = std::clamp<qsizetype>(row, 0, lines_.count() - 1);
    const QString text = line(index);
    const QFontMetrics metrics = fontMetrics();
    // This puts x in the line's own coordinates, with the horizontal scroll added back.
    const int x = point.x() - Margin + horizontalScrollBar()->value();
    int left = 0;
    for (qsizetype column = 0; column < text.size(); ++column) {
        const int width = metrics.horizontalAdvance(text[column]);
        // A point on the left half of a character places the caret before it, and on the right
        // half after it. A point past the end places it after the last character.
        if (x < left + width / 2)
            return Place{index, column};
        left += width;
    }
    return Place{index, text.size()};
}

void LogView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const QFontMetrics metrics = fontMetrics();
    const QPalette &colours = palette();
    const int height = lineHeight();
    const int left = Margin - horizontalScrollBar()->value();
    const Place from = std::min(anchor_, caret_);
    const Place to = std::max(anchor_, caret_);
    int top = Margin;
    // Painting starts at the first visible line and stops at the viewport's bottom or at the last
    // line.
    for (qsizetype i = firstVisibleLine(); i < lines_.count() && top < viewport()->height(); ++i, top += height) {
        const QString text = line(i);
        painter.setPen(colours.color(QPalette::Text));
        // Every line is drawn plainly first, and the selected parts are drawn over it below.
        painter.drawText(QPoint(left, top + metrics.ascent()), text);
        if (!hasSelection() || i < from.line || i > to.line)
            continue;
        // The selected part again, in the selection's colours; a line break that is
        // selected shows as a little room after the line's end.
        const qsizetype start = i == from.line ? from.column : 0;
        const qsizetype end = i == to.line ? to.column : text.size();
        const int x0 = left + metrics.horizontalAdvance(text.left(start));
        int x1 = left + metrics.horizontalAdvance(text.left(end));
        if (i != to.line)
            x1 += metrics.averageCharWidth();
        const QRect selected(x0, top, x1 - x0, height);
        painter.fillRect(selected, colours.color(QPalette::Highlight));
        painter.save();
        painter.setClipRect(selected);
        painter.setPen(colours.color(QPalette::HighlightedText));
        painter.drawText(QPoint(left, top + metrics.ascent()), text);
        painter.restore();
    }
}

void LogView::resizeEvent(QResizeEvent *event)
{
    QScrollBar *vertical = verticalScrollBar();
    // This is read before the resize changes the range.
    const bool atEnd = vertical->value() >= vertical->maximum();
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    if (atEnd && followsEnd_)
        vertical->setValue(vertical->maximum());
}

void LogView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() != QEvent::FontChange)
        return;
    // Only the longest line's width is measured again with the new font.
    widest_ = longestLine_ < 0 ? 0 : fontMetrics().horizontalAdvance(line(longestLine_));
    updateScrollBars();
    viewport()->update();
}

void LogView::keyPressEvent(QKeyEvent *event)
{
    // Copy, select-all and moves to the start or end of the document are handled here. Other keys
    // go to QAbstractScrollArea.
    if (event == QKeySequence::Copy) {
        copy();
    } else if (event == QKeySequence::SelectAll) {
        selectAll();
    } else if (event == QKeySequence::MoveToStartOfDocument) {
        verticalScrollBar()->setValue(0);
    } else if (event == QKeySequence::MoveToEndOfDocument) {
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    } else {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void LogView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    caret_ = placeAt(event->position().toPoint());
    // Shift keeps the anchor, so a shift-click extends the selection.
    if (!(event->modifiers() & Qt::ShiftModifier))
        anchor_ = caret_;
    viewport()->update();
}

void LogView::mouseMoveEvent(QMouseEvent *event)
{
    // Moves count only while the left button is held.
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint at = event->position().toPoint();
    // Dragging past the top or the bottom scrolls a line at a time.
    if (at.y() < 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
    else if (at.y() > viewport()->height())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + 1);
    caret_ = placeAt(at);
    viewport()->update();
}

void LogView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        QAbstractScrollArea::mouseReleaseEvent(event);
}

void LogView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || lines_.count() == 0)
        return;
    // A double click takes the whole line.
    const Place at = placeAt(event->position().toPoint());
    anchor_ = Place{at.line, 0};
    caret_ = Place{at.line, line(at.line).size()};
    viewport()->update();
}

void LogView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copying = menu.addAction(QStringLiteral("&Copiar"), this, [this] { copy(); });
    copying->setShortcut(QKeySequence::Copy);
    copying->setEnabled(hasSelection());
    QAction *all = menu.addAction(QStringLiteral("Selecionar &tudo"), this, [this] { selectAll(); });
    all->setShortcut(QKeySequence::SelectAll);
    // Select all is offered only when there are lines.
    all->setEnabled(lines_.count() > 0);
    menu.exec(event->globalPos());
}

void LogView::scrollContentsBy(int, int)
{
    // Painting reads the scroll bars' values itself, so a full repaint takes the place of
    // scrolling pixels.
    viewport()->update();
}
