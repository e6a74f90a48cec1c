/*
 * Composes a step's status text, such as "Pedido 3 de 10...".
 */
#include "reports/progress.h"

QString StepText(const QString &noun, int row, int rows)
{
    return noun + u' ' + QString::number(row) + QStringLiteral(" de ") + QString::number(rows) + QStringLiteral("...");
}
