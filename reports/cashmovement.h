#pragma once
// The cash inflows of a period by payment method: one MCAIXAPORFPAGTO row per method.
#include "data/datamodule.h"

#include <QDate>

// The grouped statement over the period (mm/dd/yy).
QString CashMovementQuery(const QString &initial, const QString &final);

// Replaces the rows of MCAIXAPORFPAGTO with the period's totals (the signed-in user's rows,
// where the table keeps them apart); MCaixaPorFP is left open on them for the report.
void BuildCashMovementByPaymentMethod(DataModule &dm, const QDate &initial, const QDate &final);
