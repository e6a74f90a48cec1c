#pragma once
// Choosing the staging rows of the user (and title) and running the report that shows them.
#include "data/datamodule.h"
#include "output/rm.h"

struct ReportViewer {
    DataModule &dm;
    ReportModule &rm;
    QString sessionUser;
    QString reportTitle;
};

// "(UPPER(USUARIO) = 'U') and OBSERVACAO = 'T'" and the others; OwnRowsFilter: the rows the
// signed-in user staged, whatever the report.
QString OwnRowsFilter(const QString &sessionUser);
QString DeliveriesFilter(const QString &sessionUser);
QString OrderListFilter(const QString &sessionUser, const QString &reportTitle);
QString ContinuousUseFilter(const QString &sessionUser, const QString &reportTitle, const QString &convenioFilter);

// panelName "PainelRED" or "PainelPeriodo" and that panel's code.
void ShowListReport(const ReportViewer &viewer, const QString &panelName, int code);
// periodoCode: the code of PainelPeriodo; periodo3Code: the code of PainelPeriodo3;
// convenioFilter: the text of the box bound to the user's PARAMESP.DESCRICAO.
void ShowStatementReport(const ReportViewer &viewer, int periodoCode, int periodo3Code, const QString &convenioFilter);

QString NoDataMessage(int number);
