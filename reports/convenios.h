#pragma once
// The convênio statements: the orders of a period charged to one convênio or to all,
// not settled yet (no payment date) or settled, one RP_FECONV row per compounded formula
// (codes 2 and 3) or per order (codes 5 and 6), with each convênio's totals.
#include "data/datamodule.h"
#include "reports/progress.h"
#include "reports/userperiod.h"
#include "reports/workflow.h"

struct StatementRequest {
    QString sessionUser;
    QString settleInQuoteOption; // "S": quotes instead of orders
    QString kind;                // order statements: "M" (Manipulados), "R" (Revenda) or empty
};

enum class Settlement { Unsettled, Settled };

// The start every RP_FECONV build shares: the progress panel, the user's staging rows removed,
// the log's first line, a refused row described in this build's log, and the user's
// period read afresh.
UserPeriod BeginFeConvBuild(DataModule &dm, ProgressDisplay &progress, const QString &sessionUser,
                            const QString &reportTitle, const QString &firstLine);

// The statements over the period (mm/dd/yy); an empty convênio means every convênio.
QString FormulaStatementQuery(Settlement settlement, const StatementRequest &request, const QString &convenio,
                              const QString &initial, const QString &final);
QString OrderStatementQuery(Settlement settlement, const StatementRequest &request, const QString &convenio,
                            const QString &initial, const QString &final);

void BuildUnsettledFormulaStatement(DataModule &dm, ProgressDisplay &progress, ReportWorkflow &workflow,
                                    const StatementRequest &request);
void BuildSettledFormulaStatement(DataModule &dm, ProgressDisplay &progress, ReportWorkflow &workflow,
                                  const StatementRequest &request);
// A row the server refuses is written to the statement diagnostic file and the build goes on.
void BuildUnsettledOrderStatement(DataModule &dm, ProgressDisplay &progress, ReportWorkflow &workflow,
                                  const StatementRequest &request);
// Takes the convênio stored with the period (PARAMESP.DESCRICAO) into ConvenioFilter.
void BuildSettledOrderStatement(DataModule &dm, ProgressDisplay &progress, ReportWorkflow &workflow,
                                const StatementRequest &request);

// C:\ZEPHIRON\DIAGNOSTICO.TXT, where refused statement rows are described.
QString StatementDiagnosticFilePath();
