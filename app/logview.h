#pragma once
// The window's log (Memo1): a read-only plain-text view for the lines a build writes, which
// may be millions. The lines are kept as UTF-8 in blocks of LogLines::LinesPerBlock, a full
// block compressed, and only the lines in sight are painted. It shows the same lines that a
// QPlainTextEdit fed with appendPlainText would, and follows the end as lines arrive.
#include <QAbstractScrollArea>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// The lines of the log, compactly: the rule lines and the orders' lines repeat so much that
// a compressed block takes a small part of its text.
class LogLines {
public:
    static constexpr int LinesPerBlock = 1024;

    void append(const QString &line);
    void clear();
    qsizetype count() const { return count_; }
    QString line(qsizetype index) const;
    // Every line, each followed by '\n' but the last.
    QString joined() const;
    // The bytes held, for the measurements.
    qsizetype bytesHeld() const;

private:
    struct Unpacked {
        qsizetype block = -1;
        QByteArray text;
        std::vector<quint32> starts;
    };
    void seal();
    const Unpacked &unpacked(qsizetype block) const;
    static QString lineOf(const QByteArray &text, const std::vector<quint32> &starts, qsizetype i);

    std::vector<QByteArray> sealed_; // the full blocks, qCompress'ed: lines each ended by '\n'
    QByteArray open_;                // the block being filled, as it is
    std::vector<quint32> openStarts_;
    qsizetype count_ = 0;
    // The two blocks unpacked last: the lines in sight may run across a block's end.
    mutable Unpacked recent_[2];
    mutable int older_ = 0;
};

class LogView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit LogView(QWidget *parent = nullptr);

    // Adds a batch of lines at the end, as appendPlainText(lines.join('\n')) would: a line
    // break inside a line starts another line, and a log that shows no text yet is replaced
    // by the batch. The view stays at the end unless the user has scrolled up.
    void appendLines(const QStringList &lines);
    void clear();
    // A text report (Memo5) opens at its start and stays where the user put it while lines
    // arrive; a log follows its end.
    void setFollowsEnd(bool follows) { followsEnd_ = follows; }
    // The view at its first line and column, as a report opens.
    void showFromTheStart();

    qsizetype lineCount() const { return lines_.count(); }
    QString line(qsizetype index) const { return lines_.line(index); }
    // The whole log, lines separated by '\n' (the scripted run, the tests).
    QString toPlainText() const;
    QString selectedText() const;
    void selectAll();
    void copy() const;
    // The first line in sight.
    qsizetype firstVisibleLine() const;
    const LogLines &lines() const { return lines_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // A place in the text: a line and a position in it (UTF-16 units).
    struct Place {
        qsizetype line = 0;
        qsizetype column = 0;
        bool operator==(const Place &) const = default;
        auto operator<=>(const Place &) const = default;
    };
    void addLine(const QString &line);
    bool showsNoText() const;
    int lineHeight() const;
    int linesInSight() const;
    void updateScrollBars();
    Place placeAt(const QPoint &point) const;
    bool hasSelection() const { return anchor_ != caret_; }

    LogLines lines_;
    qsizetype longestLine_ = -1; // the line of most characters: the widest in a fixed-width font
    qsizetype longestLength_ = 0;
    int widest_ = 0; // its width in pixels
    bool followsEnd_ = true;
    Place anchor_;
    Place caret_;
};
