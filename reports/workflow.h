#pragma once
// What the report buttons leave for the builders: the title and the order-list options.
#include <QString>

struct ReportWorkflow {
    QString ReportTitle; // at most 30 characters
    bool ExcludeConvenio = false;
    bool ByPaymentDate = false;
    bool OnlyUnpaid = false;
    bool OnlyPaid = false;
    QString AttendantFilter; // at most 40 characters
    QString ConvenioFilter;  // at most 40 characters

    void setReportTitle(const QString &title) { ReportTitle = title.left(30); }
};
