#pragma once
// The continuous-use follow-up: the formulas whose next-order date falls in the period,
// with the client's name and telephone, staged in RP_FECONV for the call list, and the
// semicolon-separated file of whatever RP_FECONV holds.
#include "data/datamodule.h"
#include "reports/convenios.h"
#include "reports/progress.h"
#include "reports/workflow.h"

// The statement over the next-order dates of the period (mm/dd/yy).
QString ContinuousUseQuery(const StatementRequest &request, const QString &initial, const QString &final);

// A row the server refuses is named in a message and the build goes on.
void BuildContinuousUseList(DataModule &dm, ProgressDisplay &progress, const ReportWorkflow &workflow,
                            const StatementRequest &request);

// The lines of the file, header first. A row whose FORMULA is not a next-order date (the
// table holds a convênio statement) raises a ConversionError naming it: no file then.
QStringList ContinuousUseCsvLines(DataModule &dm, ProgressDisplay &progress, const QString &sessionUser);
// C:\ZEPHIRON\USO_CONTINUO_dd.mm.yy_hh.nn.CSV for that moment.
QString ContinuousUseCsvPath(const QDateTime &moment);
