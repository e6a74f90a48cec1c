/*
 * Builds the referral tables for one period inside one staging transaction. The user's INDICACOES
 * and REPRESENTANTES rows are deleted, and every distinct representative in MEDICOS is inserted
 * with a new ID. The period's orders, sorted by representative and doctor, are then walked in
 * nested groups: each doctor's group becomes one INDICACOES row, and each representative's sums
 * are written onto its REPRESENTANTES rows by an UPDATE. The representatives must exist before
 * those updates run, and the grouping works only because the query's sort keeps each group's rows
 * together.
 */
#include "reports/referrals.h"

#include "data/format.h"
#include "data/staging.h"
#include "reports/userperiod.h"

#include <algorithm>

namespace {

const QString IndicacoesColumns =
    QStringLiteral("REPRESENTANTE, MEDICO, CRMUF, QDEPEDIDOS, VALORTOTAL, DATAINICIAL, DATAFINAL, OBSERVACAO");

// USUARIO is named only where the table keeps users apart; otherwise the insert has just the two
// columns.
QString RepresentativeInsert(int id, const QString &representative, const UserRows &own)
{
    if (!own.separate())
        return "INSERT INTO REPRESENTANTES (ID, REPRESENTANTE) VALUES (" + QString::number(id) + ", '"
               + SqlQuote(representative) + "')";
    return "INSERT INTO REPRESENTANTES (ID, REPRESENTANTE, USUARIO) VALUES (" + QString::number(id) + ", '"
           + SqlQuote(representative) + "', '" + SqlQuote(own.user()) + "')";
}

// The largest ID other workstations have committed, read outside this build's transaction.
int CommittedMaxId(DataModule &dm)
{
    dm.KeyLookup(QStringLiteral("select max(ID) as MAIOR from REPRESENTANTES"), QStringLiteral("MAIOR"), false);
    return dm.LastKeyValue;
}

// Alone in the table the IDs count from 1. Shared with other users' rows they follow the
// table's maximum, and an ID another workstation took meanwhile is passed over.
void NumberRepresentatives(DataModule &dm, const UserRows &own)
{
    const Rows representatives = dm.sqlcon1.query(QStringLiteral(
        "SELECT DISTINCT(REPRESENTANTE) REPRES FROM MEDICOS WHERE REPRESENTANTE IS NOT NULL AND REPRESENTANTE <> ''"));
    // k is the last ID handed out, and each insert increments it first, so starting from 0 gives
    // the first representative ID 1.
    int k = own.separate() ? CommittedMaxId(dm) : 0;
    for (const Row &row : representatives) {
        // Each representative gets at most 10 attempts. A failure is retried only where users are
        // kept apart and the error is a duplicate key; any other error, or a tenth failure,
        // propagates and ends the build.
        for (int attempt = 1;; ++attempt) {
            try {
                dm.sqlcon1.execute(RepresentativeInsert(++k, row.text("REPRES"), own));
                break;
            } catch (const DatabaseError &error) {
                if (!own.separate() || attempt == 10 || !IsDuplicateKeyError(error))
                    throw;
                // k never moves backwards, so the next increment tries an ID above every committed
                // one: k = 7 failed, committed maximum 12, next try 13.
                k = std::max(k, CommittedMaxId(dm));
            }
        }
    }
}

// Used for one doctor and for one representative: value is order price less discount, and orders
// counts order rows.
struct Totals {
    double value = 0;
    int orders = 0;
};

// One doctor's rows (the CRM is not compared: two registrations of one name are one doctor).
Totals AddUpDoctor(ClientDataset &rows, const QString &representative, const QString &doctor)
{
    Totals doctorTotals;
    // Both names are cut to 40 characters before comparing, as the callers cut them. The loop
    // leaves the cursor on the next group's first row or at eof, and the caller's loops depend on
    // that.
    while (!rows.eof() && rows.text("REPRESENTANTE").left(40) == representative
           && rows.text("MEDICO").left(40) == doctor) {
        doctorTotals.value += rows.number("PRECOTOTAL") - rows.number("DESCONTO");
        ++doctorTotals.orders;
        rows.next();
    }
    return doctorTotals;
}

void WriteReferral(ClientDataset &referrals, const QString &representative, const QString &doctor,
                   const QString &crm, const Totals &totals, const ReferralsRequest &request, const UserRows &own)
{
    referrals.append();
    if (own.separate())
        referrals.setValue("USUARIO", own.user());
    referrals.setValue("REPRESENTANTE", representative);
    referrals.setValue("MEDICO", doctor);
    referrals.setValue("CRMUF", crm);
    referrals.setValue("VALORTOTAL", totals.value);
    referrals.setValue("QDEPEDIDOS", totals.orders);
    // These are the dates as typed, whereas the REPRESENTANTES update uses the period read by
    // ReadUserPeriod.
    referrals.setValue("DATAINICIAL", ParseShortDate(request.typedInitial));
    referrals.setValue("DATAFINAL", ParseShortDate(request.typedFinal));
    referrals.post();
}

} // namespace

QString ReferralsQuery(const ReferralsRequest &request, const QString &initial, const QString &final)
{
    QString sql = "SELECT B.REPRESENTANTE, A.NOME, A.MEDICO, A.CRM, A.PRECOTOTAL, A.DESCONTO, A.DATAPEDIDO FROM "
                  "PEDIDOS A, MEDICOS B WHERE A.DATAPEDIDO BETWEEN '"
                  + initial + "' and '" + final;
    // With option "S", both Pedido and Orçam orders count; otherwise only Pedido orders count.
    // Both branches order by representative and then doctor, which the grouping loops need.
    sql += request.settleInQuoteOption == u"S"
               ? "' and (A.TIPOPEDIDO = 'Pedido' OR a.tipopedido='Orçam') and B.REPRESENTANTE IS NOT NULL and "
                 "B.REPRESENTANTE <> '' and a.medico=b.nome and a.crm=b.crm order by B.REPRESENTANTE, A.MEDICO"
               : "' and (A.TIPOPEDIDO = 'Pedido') and B.REPRESENTANTE IS NOT NULL and B.REPRESENTANTE <> '' and "
                 "a.medico=b.nome and a.crm=b.crm  order by B.REPRESENTANTE, A.MEDICO";
    return sql;
}

bool BuildReferralsByRepresentative(DataModule &dm, ProgressDisplay &progress, const ReferralsRequest &request)
{
    CloseOnExit closing{&dm.CDS2, &dm.ParamEsp};
    StagingTransaction staging(dm.sqlcon1);
    progress.BeginProgress();
    const UserRows ownReferrals(dm.sqlcon1, QStringLiteral("INDICACOES"), request.sessionUser);
    const UserRows ownRepresentatives(dm.sqlcon1, QStringLiteral("REPRESENTANTES"), request.sessionUser);
    // Both deletes run inside the staging transaction, before anything is inserted again.
    dm.sqlcon1.execute("delete from INDICACOES" + ownReferrals.where());
    dm.sqlcon1.execute("delete from REPRESENTANTES" + ownRepresentatives.where());
    NumberRepresentatives(dm, ownRepresentatives);
    progress.ShowLog();
    ClientDataset &referrals = dm.Indicacoes;
    referrals.close();
    // The report shows the rows of this build.
    referrals.setCommandText(ownReferrals.select(IndicacoesColumns));
    referrals.openForAppend();
    progress.appendLine(QStringLiteral("Procurando pedidos para o período solicitado. Por favor aguarde..."));
    const UserPeriod period = ReadUserPeriod(dm, request.sessionUser);
    staging.executeOnSharedRow("Update periodo set datainicial = '" + period.initial + "', datafinal = '" + period.final
                               + "'");
    dm.OpenCDS2(ReferralsQuery(request, period.initial, period.final));
    ClientDataset &rows = dm.CDS2;
    // This early return skips the null-total delete at the end, and it finishes the staging here
    // just as the normal path does.
    if (rows.isEmpty()) {
        referrals.close();
        staging.finish();
        progress.EndProgress();
        return false;
    }
    rows.first();
    progress.SetRowCount(rows.recordCount());
    progress.LetMessagesRun();
    progress.ClearLog();
    int g = 0;
    // One pass per representative. The inner loop takes one doctor per pass, and AddUpDoctor
    // advances the cursor, so neither loop calls next itself.
    while (!rows.eof()) {
        const QString representative = rows.text("REPRESENTANTE").left(40);
        progress.Step(QStringLiteral("Representante"), ++g, rows.recordCount());
        progress.SetStatus(QStringLiteral("Representante ") + representative);
        progress.LetMessagesRun();
        progress.appendLine(QStringLiteral(" Representante: ") + representative);
        Totals representativeTotals;
        while (!rows.eof() && rows.text("REPRESENTANTE").left(40) == representative) {
            const QString doctor = rows.text("MEDICO").left(40);
            const QString crm = rows.text("CRM").left(15);
            const Totals doctorTotals = AddUpDoctor(rows, representative, doctor);
            representativeTotals.value += doctorTotals.value;
            representativeTotals.orders += doctorTotals.orders;
            progress.appendLine("- " + doctor + "/" + crm + "  Total: " + FormatFloat(QStringLiteral("0.00"), doctorTotals.value));
            WriteReferral(referrals, representative, doctor, crm, doctorTotals, request, ownReferrals);
            progress.appendLine(QStringLiteral("--------------------------------------------------"));
            staging.keepFresh();
        }
        // The sums go onto every REPRESENTANTES row with that name (only this user's rows where
        // users are kept apart), formatted with two decimals.
        dm.sqlcon1.execute("UPDATE REPRESENTANTES SET VALORTOTAL = " + FormatFloatSql("0.00", representativeTotals.value)
                           + ", QDEPEDIDOS = " + QString::number(representativeTotals.orders) + ", DATAINICIAL = '"
                           + period.initial + "', DATAFINAL = '" + period.final + "' WHERE REPRESENTANTE = '"
                           + SqlQuote(representative) + "'" + ownRepresentatives.andOwn());
    }
    rows.close();
    referrals.close();
    progress.EndProgress();
    // A representative with no order in the period got no UPDATE from this build, so its
    // VALORTOTAL was never set and its row is removed here.
    dm.sqlcon1.execute("delete from representantes where VALORTOTAL is null" + ownRepresentatives.andOwn());
    staging.finish();
    // Reopened after the staging is finished, with the command text set earlier, so it holds this
    // build's rows.
    referrals.open();
    return true;
}
