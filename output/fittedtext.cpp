/*
 * Fills in the page count and shortens texts to their field's width. FittedText tries, in turn,
 * the whole text, the text with only its marked part shortened, and the text cut at its end.
 */
#include "output/fittedtext.h"

#include "output/reportlayout.h" // PagesToken

QString WithPages(QString text, const QString &pages)
{
    return text.replace(PagesToken, pages);
}

QString FittedText(const QFontMetricsF &metrics, const DrawOp &op, const QString &pages, double width)
{
    const QString whole = WithPages(op.text, pages);
    if (metrics.horizontalAdvance(whole) <= width)
        return whole;
    if (op.elideFrom >= 0 && op.elideLength > 0) {
        const QString head = WithPages(op.text.left(op.elideFrom), pages);
        const QString value = WithPages(op.text.mid(op.elideFrom, op.elideLength), pages);
        const QString tail = WithPages(op.text.mid(op.elideFrom + op.elideLength), pages);
        // E.g. a field 100 wide whose head and tail take 70 leaves 30 for the value; if 30 is no
        // wider than "…", the value could show only the ellipsis, so the whole text is cut
        // instead.
        const double room = width - metrics.horizontalAdvance(head + tail);
        if (room > metrics.horizontalAdvance(QStringLiteral("…"))) {
            const QString fitted = head + metrics.elidedText(value, Qt::ElideRight, room) + tail;
            if (metrics.horizontalAdvance(fitted) <= width)
                return fitted;
        }
    }
    return metrics.elidedText(whole, Qt::ElideRight, width);
}

bool FitsIn(const QFontMetricsF &metrics, const QRectF &rect, const QString &text, bool wrap)
{
    const QRectF needed = wrap ? metrics.boundingRect(rect, Qt::TextWordWrap, text)
                               : QRectF(0, 0, metrics.horizontalAdvance(text), metrics.height());
    return needed.width() <= rect.width() && needed.height() <= rect.height();
}
