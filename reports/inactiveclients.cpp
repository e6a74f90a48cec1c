#include "reports/inactiveclients.h"

#include "data/format.h"
#include "data/staging.h"

namespace {

QString SqlDate(const QDate &date)
{
    return FormatDate(QStringLiteral("yyyy-mm-dd"), date);
}

QString ShownDate(const QDate &date)
{
    return FormatDate(QStringLiteral("dd/mm/yy"), date);
}

// How long a run waits for another user's run over the same marks.
constexpr int SharedMarksPatienceMs = 10 * 60 * 1000;

} // namespace

QString InactiveCandidatesQuery(const QDate &initial, const QDate &final, const QString &letter)
{
    const QString initialLetter =
        letter.isEmpty() ? QString() : "and Substring(NOME FROM 1 FOR 1) = '" + SqlQuote(letter) + "' ";
    return "Select DISTINCT(ESTACAOCLIENTE||CODIGOCLIENTE) AS ESTACAOCODIGO, ESTACAOCLIENTE, CODIGOCLIENTE, NOME, "
           "FONE from PEDIDOS WHERE (DATAPEDIDO BETWEEN '"
           + SqlDate(initial) + "' and '" + SqlDate(final) + "') " + "AND NOME IS NOT NULL "
           + "AND ESTACAOCLIENTE IS NOT NULL " + "AND CODIGOCLIENTE IS NOT NULL " + "and TIPOPEDIDO = 'Pedido' "
           + "and nome is not null " + "and nome <> '' " + initialLetter + "ORDER BY NOME";
}

QString InactiveClientsCount(int listed)
{
    return QStringLiteral(" Total: %1 cliente(s) inativo(s)").arg(listed);
}

QString InactiveClientLine(const QString &name, const QString &phone)
{
    return name.left(60).leftJustified(40, u'.') + u' ' + phone.left(60).leftJustified(30, u' ');
}

int BuildInactiveClients(DataModule &dm, InactiveClientsView &view, const QDate &initial, const QDate &final,
                         const QString &letter)
{
    view.SetPrintEnabled(false);
    view.HideClientsPeriodPanel();
    ClientDataset &candidates = dm.SQLQuery1;
    CloseOnExit closing{&candidates};
    candidates.close();
    candidates.setCommandText(InactiveCandidatesQuery(initial, final, letter));
    candidates.open();

    view.ShowResultPanel();
    view.SetCaptions("Clientes ativos entre " + ShownDate(initial) + " e " + ShownDate(final),
                     "que não fizeram mais pedidos após " + ShownDate(final));
    view.LetMessagesRun();

    // The marks are written in one transaction committed every quarter second and on every
    // way out, so that a run that stops keeps the marks of the clients it has listed.
    StagingTransaction marks(dm.sqlcon1);
    // The marks are every user's: another user's run may be writing them now. Its marks
    // are waited for (the last run decides), never shown as the server's refusal.
    marks.onSharedRows([&dm] { dm.sqlcon1.execute(QStringLiteral("UPDATE CLIENTES SET STATUS = NULL")); },
                       SharedMarksPatienceMs);
    dm.SQLQuery2.close();
    const int rows = candidates.recordCount();
    view.ShowGauge(rows);

    // Orders of every kind count as later activity, estimates included.
    PreparedStatement laterOrders = dm.sqlcon1.prepare(QStringLiteral(
        "Select Count(*) as QdePedidos from PEDIDOS where DATAPEDIDO > ? and ESTACAOCLIENTE||CODIGOCLIENTE = ?"));
    PreparedStatement mark =
        dm.sqlcon1.prepare(QStringLiteral("UPDATE CLIENTES SET STATUS = 'I' WHERE ESTACAO||CODIGO = ?"));
    laterOrders.bind(0, final);
    int done = 0;
    int listed = 0;
    // What the list shows, in its order, is what "Imprimir" prints: kept as it is listed (a
    // million orders list a great many clients), and given up if the run stops half-way.
    ClientDataset &printed = dm.Clientes;
    printed.beginRows({QStringLiteral("ESTACAO"), QStringLiteral("CODIGO"), QStringLiteral("NOME"),
                       QStringLiteral("FONE"), QStringLiteral("STATUS")});
    struct GiveUpUnfinished {
        ClientDataset *rows;
        ~GiveUpUnfinished()
        {
            if (rows)
                rows->close();
        }
    } unfinished{&printed};
    for (candidates.first(); !candidates.eof(); candidates.next()) {
        const QString client = candidates.text(QStringLiteral("ESTACAOCODIGO"));
        laterOrders.bind(1, client);
        if (laterOrders.query().front().integer(QStringLiteral("QdePedidos")) == 0) {
            view.AddLine(InactiveClientLine(candidates.text(QStringLiteral("NOME")),
                                            candidates.text(QStringLiteral("FONE"))));
            mark.bind(0, client);
            marks.onSharedRows([&mark] { mark.execute(); }, SharedMarksPatienceMs);
            printed.addRow({candidates.value(QStringLiteral("ESTACAOCLIENTE")),
                            candidates.value(QStringLiteral("CODIGOCLIENTE")), candidates.value(QStringLiteral("NOME")),
                            candidates.value(QStringLiteral("FONE")), QStringLiteral("I")});
            ++listed;
        }
        view.SetGaugePosition(++done);
        marks.keepFresh();
        // Every row, not every few listed clients: a long list of clients who did order
        // again would otherwise hold the window still.
        view.LetMessagesRun();
    }
    candidates.close();
    marks.finish();
    view.AddLine(QStringLiteral("  "));
    view.AddLine(InactiveClientsCount(listed));
    view.AddLine(QStringLiteral(" FIM "));
    printed.endRows();
    unfinished.rows = nullptr;
    view.HideGauge();
    view.SetPrintEnabled(true);
    return listed;
}
