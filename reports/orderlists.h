#pragma once
// The order lists: one RP_LISTPED row per order of the period, by attendant (code 4) or
// by order date (code 8), tagged with the user and the report's title.
#include "data/datamodule.h"
#include "reports/progress.h"
#include "reports/workflow.h"

struct OrderListRequest {
    QString sessionUser;
    QString settleInQuoteOption; // "S": quotes instead of orders
    QString kind;                // "M" (Manipulados), "R" (Revenda) or empty (Completo)
};

// The statements, composed from the options, the chosen attendant and the period (mm/dd/yy).
QString OrderListByAttendantStatement(const ReportWorkflow &workflow, const OrderListRequest &request,
                                      const QString &initial, const QString &final);
QString OrderListByDateStatement(const ReportWorkflow &workflow, const OrderListRequest &request,
                                 const QString &initial, const QString &final);

// False when the server refused the statement: the build stopped after writing it to the
// diagnostic file, and there is nothing to show.
bool BuildOrderListByAttendant(DataModule &dm, ProgressDisplay &progress, ReportWorkflow &workflow,
                               const OrderListRequest &request);
void BuildOrderListByDate(DataModule &dm, ProgressDisplay &progress, ReportWorkflow &workflow,
                          const OrderListRequest &request);

// c:\zephiron\diag.txt, where a refused order-list statement is written.
QString DiagnosticFilePath();
