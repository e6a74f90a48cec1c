#pragma once
// Client-side filters on cached rows, in the system's filter texts:
//   (UPPER(USUARIO) = 'ANA') and OBSERVACAO = 'Data Pedido'
// Comparisons of a column (or UPPER of a column) with a quoted text or a number by
// = or <>, joined by and / or, with parentheses.
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

using ColumnReader = std::function<QVariant(const QString &column)>;

class RowFilter {
public:
    // An empty text accepts every row; a text it cannot read raises std::runtime_error.
    explicit RowFilter(const QString &text);
    bool accepts(const ColumnReader &column) const;

    struct Node;

private:
    std::shared_ptr<const Node> root_;
};
