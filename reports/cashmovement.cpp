/*
 * Totals a period's cash inflows by payment method and keeps them in MCAIXAPORFPAGTO for the
 * report. CashMovementQuery builds the grouped statement. BuildCashMovementByPaymentMethod runs it
 * on SQLQuery5, then, inside one staging transaction, deletes the old rows and appends one row per
 * group. It then reopens MCaixaPorFP and reads the user's period for the heading.
 */
#include "reports/cashmovement.h"

#include "data/format.h"
#include "data/staging.h"
#include "reports/userperiod.h"

QString CashMovementQuery(const QString &initial, const QString &final)
{
    // The dates arrive already as text and are spliced in between quotes. Each result row is one
    // payment method with its summed value, with the rows sorted by method.
    return "SELECT Movcaixa.entradasaida, Movcaixa.formapag, SUM(Movcaixa.valor) VALOR_TOTAL FROM movcaixa, PERIODO "
           "WHERE Movcaixa.datamov BETWEEN '"
           + initial + "' AND '" + final + "' " + " and MovCaixa.EntradaSaida = 'Entrada' "
           + " GROUP BY Movcaixa.entradasaida, Movcaixa.FORMAPAG" + " ORDER BY Movcaixa.entradasaida, Movcaixa.formapag";
}

void BuildCashMovementByPaymentMethod(DataModule &dm, const QDate &initial, const QDate &final)
{
    ClientDataset &totals = dm.SQLQuery5;
    CloseOnExit closing{&totals};
    totals.close();
    totals.setCommandText(CashMovementQuery(FormatDate(QStringLiteral("mm/dd/yy"), initial),
                                            FormatDate(QStringLiteral("mm/dd/yy"), final)));
    totals.open();
    StagingTransaction staging(dm.sqlcon1);
    const UserRows own(dm.sqlcon1, QStringLiteral("MCAIXAPORFPAGTO"), dm.sessionUser);
    // The old rows are deleted before any new one is appended, so a build never mixes periods.
    dm.sqlcon1.execute("DELETE FROM MCAIXAPORFPAGTO" + own.where());
    ClientDataset &rows = dm.MCaixaPorFP;
    rows.close();
    rows.setCommandText(own.select(QStringLiteral("ENTRADASAIDA, FORMAPAGTO, VALOR, DATAINICIAL, DATAFINAL")));
    rows.openForAppend();
    for (totals.first(); !totals.eof(); totals.next()) {
        rows.append();
        // USUARIO is filled only when the table keeps users apart; otherwise the column is left as
        // the append made it.
        if (own.separate())
            rows.setValue("USUARIO", own.user());
        // Each row also carries the period, so a heading can read it from any row.
        rows.setValue("ENTRADASAIDA", totals.text("ENTRADASAIDA"));
        rows.setValue("FORMAPAGTO", totals.text("FORMAPAG"));
        rows.setValue("VALOR", totals.number("VALOR_TOTAL"));
        rows.setValue("DATAINICIAL", initial);
        rows.setValue("DATAFINAL", final);
        rows.post();
    }
    // The staging work is finished before the reopen below, so the reopen sees the appended rows.
    staging.finish();
    // The report reads the table as the server now holds it.
    rows.close();
    rows.open();
    // Its heading prints the period asked for, which a period without inflows or with its
    // dates reversed still has, though no row carries it.
    ReadUserPeriod(dm, dm.sessionUser);
}
