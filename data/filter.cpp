/*
 * Parses a row filter into a tree of Nodes. The filter is made of comparisons of a column, or of
 * UPPER of a column, using = or <> against a quoted text or a number, joined by and, or and
 * parentheses. The tree is built once, and accepts evaluates it against a row through a
 * ColumnReader. and binds tighter than or, and both group from the left. Malformed text throws
 * std::runtime_error naming the whole filter, and empty or blank text accepts every row.
 */
#include "data/filter.h"

#include <stdexcept>
#include <vector>

struct RowFilter::Node {
    enum Kind { And, Or, Compare } kind = Compare;
    // left and right are set only on And and Or nodes; a Compare node uses column, upper, notEqual
    // and literal.
    std::shared_ptr<const Node> left, right;
    QString column;
    bool upper = false;
    bool notEqual = false;
    QVariant literal;

    bool eval(const ColumnReader &read) const
    {
        switch (kind) {
        // Short-circuit evaluation: the right side is not read when the left side already decides.
        case And: return left->eval(read) && right->eval(read);
        case Or: return left->eval(read) || right->eval(read);
        case Compare: break;
        }
        const QVariant value = read(column);
        bool equal;
        // A number literal compares numerically and a null never equals it, so column <> 5 accepts
        // null rows.
        if (literal.typeId() == QMetaType::Double)
            equal = !value.isNull() && value.toDouble() == literal.toDouble();
        else {
            // Only the column value is upper-cased, never the literal, so UPPER(NOME) = 'Ana'
            // never matches because the literal keeps its lowercase letters.
            const QString text = upper ? value.toString().toUpper() : value.toString();
            equal = text == literal.toString();
        }
        return notEqual ? !equal : equal;
    }
};

namespace {

class Parser {
public:
    explicit Parser(const QString &text) : text_(text) {}

    std::shared_ptr<const RowFilter::Node> parse()
    {
        auto node = orExpression();
        skipBlanks();
        // Text left over after a whole expression, such as a stray ')', is an error rather than
        // being ignored.
        if (pos_ < text_.size())
            fail();
        return node;
    }

private:
    using NodePtr = std::shared_ptr<const RowFilter::Node>;

    [[noreturn]] void fail() const
    {
        throw std::runtime_error(QStringLiteral("Filtro inválido: %1").arg(text_).toStdString());
    }
    void skipBlanks()
    {
        while (pos_ < text_.size() && text_[pos_].isSpace())
            ++pos_;
    }
    bool takeWord(const QString &word)
    {
        skipBlanks();
        if (text_.mid(pos_, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype end = pos_ + word.size();
        // Requires a word boundary, so "ordem" is not read as or followed by "dem".
        if (end < text_.size() && (text_[end].isLetterOrNumber() || text_[end] == u'_'))
            return false;
        pos_ = end;
        return true;
    }
    bool take(QChar c)
    {
        skipBlanks();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    QString identifier()
    {
        skipBlanks();
        const qsizetype start = pos_;
        while (pos_ < text_.size() && (text_[pos_].isLetterOrNumber() || text_[pos_] == u'_'))
            ++pos_;
        if (start == pos_)
            fail();
        return text_.mid(start, pos_ - start);
    }
    QVariant literal()
    {
        skipBlanks();
        // Inside quotes, two quotes stand for one: 'O''Brien' gives O'Brien. Reaching the end
        // without a closing quote fails.
        if (take(u'\'')) {
            QString value;
            while (pos_ < text_.size()) {
                if (text_[pos_] == u'\'') {
                    if (pos_ + 1 < text_.size() && text_[pos_ + 1] == u'\'') {
                        value += u'\'';
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    return value;
                }
                value += text_[pos_++];
            }
            fail();
        }
        const qsizetype start = pos_;
        while (pos_ < text_.size() && (text_[pos_].isDigit() || text_[pos_] == u'.' || text_[pos_] == u'-'))
            ++pos_;
        bool ok = false;
        const double number = text_.mid(start, pos_ - start).toDouble(&ok);
        if (!ok)
            fail();
        return number;
    }
    NodePtr comparison()
    {
        // A parenthesized group returns its inner tree; the parentheses get no node of their own.
        if (take(u'(')) {
            auto inner = orExpression();
            if (!take(u')'))
                fail();
            return inner;
        }
        auto node = std::make_shared<RowFilter::Node>();
        if (takeWord(QStringLiteral("UPPER"))) {
            if (!take(u'('))
                fail();
            node->column = identifier();
            node->upper = true;
            if (!take(u')'))
                fail();
        } else {
            node->column = identifier();
        }
        // = and <> are the only comparisons; a lone < fails.
        if (take(u'<')) {
            if (!take(u'>'))
                fail();
            node->notEqual = true;
        } else if (!take(u'=')) {
            fail();
        }
        node->literal = literal();
        return node;
    }
    NodePtr andExpression()
    {
        NodePtr node = comparison();
        // Example: a=1 and b=2 or c=3 becomes Or(And(a, b), c).
        while (takeWord(QStringLiteral("and"))) {
            auto both = std::make_shared<RowFilter::Node>();
            both->kind = RowFilter::Node::And;
            both->left = node;
            both->right = comparison();
            node = both;
        }
        return node;
    }
    NodePtr orExpression()
    {
        NodePtr node = andExpression();
        // Groups from the left: a=1 or b=2 or c=3 becomes Or(Or(a, b), c).
        while (takeWord(QStringLiteral("or"))) {
            auto either = std::make_shared<RowFilter::Node>();
            either->kind = RowFilter::Node::Or;
            either->left = node;
            either->right = andExpression();
            node = either;
        }
        return node;
    }

    QString text_;
    qsizetype pos_ = 0;
};

} // namespace

RowFilter::RowFilter(const QString &text)
{
    // Whitespace-only text leaves root_ null; a malformed filter throws from here, so no RowFilter
    // is made.
    if (!text.trimmed().isEmpty())
        root_ = Parser(text).parse();
}

bool RowFilter::accepts(const ColumnReader &column) const
{
    // A null root accepts every row.
    return !root_ || root_->eval(column);
}
