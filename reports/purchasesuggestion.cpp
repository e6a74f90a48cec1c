#include "reports/purchasesuggestion.h"

#include "data/format.h"
#include "data/staging.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/privatefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// A lot balance beyond this is a typing slip, not stock.
constexpr double MaxStock = 999999;
// What a consumption that cannot be read counts as: enough to stand out in the list.
constexpr double UnreadableConsumption = 1000000;
// The largest magnitude a decimal(15,8) column holds (its 64-bit integer over 10^8). The
// client library converts a bound number beyond it without a word, into a wrong value:
// such a row is refused here, as the server refuses it in a statement's text.
constexpr double MaxStagedNumber = 92233720368.0;

const QString NumberPattern = QStringLiteral("0.000000");
const QString PricePattern = QStringLiteral("##,##0.00000");
const QString FilePattern = QStringLiteral("##,###,##0.000000");

// Replaces the file with the lines, each ended by CR LF.
void WriteTextFile(const QString &path, const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    WriteWholeFile(path, bytes);
}

// The stock of the material's lots that are still valid today.
double LotBalance(DataModule &dm, const QString &code)
{
    ClientDataset &query = dm.SQLQuery5;
    CloseOnExit closing{&query};
    query.close();
    query.setCommandText("select sum(estlote.saldocorrente) SALDO from estlote where estlote.codigo = '"
                         + SqlQuote(code) + "' " + "and estlote.validade >= '"
                         + FormatDate(QStringLiteral("mm/dd/yy"), Today()) + "'");
    query.open();
    return query.isEmpty() ? 0 : query.number("SALDO");
}

struct LastPurchase {
    double price = 0; // 0: none to show
    QString unit;     // at most 4 characters
    bool hasPrice() const { return price > 0; }
};

LastPurchase FindLastPurchase(DataModule &dm, const QString &name)
{
    ClientDataset &query = dm.SQLQuery5;
    CloseOnExit closing{&query};
    query.close();
    query.setCommandText("Select precounitr, unidade from compras where data = (select max(data) from compras where "
                         "componente = '"
                         + SqlQuote(name) + "') " + "and componente = '" + SqlQuote(name) + "' ");
    query.open();
    LastPurchase purchase;
    if (!query.isEmpty()) {
        purchase.price = query.number("PRECOUNITR");
        purchase.unit = query.text("UNIDADE").left(4);
    }
    return purchase;
}

// What one material came to. Stock and suggestion outlive a material whose stock could not
// be read: the inconsistency file then shows those of the material before.
struct Figures {
    QString code;
    QString name;
    QString dilution;
    QString unit;
    double consumption = 0;
    double daily = 0;
    double stock = 0;
    double forecast = 0;
    double suggestion = 0; // forecast - stock, negative for a surplus
};

QString ListedName(const QString &name)
{
    return u' ' + name.left(34).leftJustified(34, u'.');
}

QString Column(double value)
{
    return FormatFloat(NumberPattern, value).rightJustified(15, u' ');
}

QString SuggestionLine(const Figures &f, const LastPurchase &purchase)
{
    const QString price =
        purchase.hasPrice() ? "R$ " + FormatFloat(PricePattern, purchase.price) + " / " : QString();
    return ListedName(f.name) + u' ' + Column(f.daily) + u' ' + Column(f.stock) + u' ' + Column(f.forecast) + u' '
           + Column(f.suggestion).left(15) + u' ' + f.unit.left(4).leftJustified(4, u' ') + u' '
           + price.rightJustified(17, u' ') + purchase.unit.leftJustified(4, u' ');
}

double Staged(double value, const char *column)
{
    if (!(std::fabs(value) <= MaxStagedNumber))
        throw DatabaseError(QStringLiteral("arithmetic exception, numeric overflow, or string truncation - numeric "
                                           "value is out of range (%1 = %2)")
                                .arg(QLatin1String(column), FormatFloat(NumberPattern, value)));
    return value;
}

void AppendRow(ClientDataset &row, const Figures &f, const LastPurchase &purchase, const UserRows &own)
{
    const double consumption = Staged(f.consumption, "CONSUMO_ULTIMOS_X_DIAS");
    const double daily = Staged(f.daily, "CONSUMO_DE_UM_DIA");
    const double forecast = Staged(f.forecast, "CONSUMO_PREVISTO");
    const double stock = Staged(f.stock, "ESTOQUE_ATUAL");
    const double suggestion = Staged(std::max(f.suggestion, 0.0), "SUGESTAO_COMPRA");
    row.append();
    if (own.separate())
        row.setValue("USUARIO", own.user());
    row.setValue("CODIGOCOMP", f.code);
    row.setValue("COMPONENTE", f.name);
    row.setValue("CONSUMO_ULTIMOS_X_DIAS", consumption);
    row.setValue("CONSUMO_DE_UM_DIA", daily);
    row.setValue("CONSUMO_PREVISTO", forecast);
    row.setValue("UN", f.unit);
    row.setValue("ESTOQUE_ATUAL", stock);
    row.setValue("SUGESTAO_COMPRA", suggestion);
    row.setValue("DILUICAO", f.dilution);
    row.setValue("ULTIMOPRECOCOMPRA", purchase.hasPrice() ? FormatFloat(PricePattern, purchase.price) + " / "
                                                                + purchase.unit.leftJustified(4, u' ')
                                                          : QStringLiteral("    "));
    try {
        row.post();
    } catch (const DatabaseError &) {
        row.cancel(); // the refused row must not stay pending for the next one
        throw;
    }
}

void WriteInconsistency(const QString &centralServerAddress, const Figures &f)
{
    // No folder is made: a share that is not there is the error to report.
    WriteTextFile(InconsistencyFilePath(centralServerAddress, Now()),
                  {QStringLiteral("Não foi possível salvar em SUGEST_COMPRA: "), "Codigo: " + f.code,
                   "Componente: " + f.name, "Diluição: " + f.dilution, "Unidade: " + f.unit,
                   "Consumo total últimos dias: " + FormatFloat(FilePattern, f.consumption),
                   "Consumo médio diário: " + FormatFloat(FilePattern, f.daily),
                   "Consumo previsto: " + FormatFloat(FilePattern, f.forecast),
                   "Estoque atual: " + FormatFloat(FilePattern, f.stock),
                   "Sugestão de compra: " + FormatFloat(FilePattern, f.suggestion)});
}

double ReadConsumption(const ClientDataset &rows)
{
    bool ok = false;
    const double value = rows.value("QDE").toDouble(&ok);
    return ok ? value : UnreadableConsumption;
}

} // namespace

int ConsumptionDays(const QDate &start, const QDate &end)
{
    return int(std::abs(start.daysTo(end)));
}

int SupplyDays(const QDateTime &now, const QDate &until)
{
    // Counted on the calendar, so that a daylight-saving change does not cost a day.
    const double days = double(now.date().daysTo(until)) - now.time().msecsSinceStartOfDay() / 86400000.0;
    return int(std::fabs(days));
}

QString ConsumptionQuery(const QDate &start, const QDate &end)
{
    const QString p1 = FormatDate(QStringLiteral("mm/dd/yy"), start);
    const QString p2 = FormatDate(QStringLiteral("mm/dd/yy"), end);
    return QStringLiteral(
               "Select com.codigo, c.componente Item, case com.fatordiluicao when 1 then ' ' else 'Dil. "
               "('||round(com.fatordiluicao)||')' end Diluicao, sum(c.qdeestoque) Qde, c.unid Unidade from compedid "
               "c, pedidos p, periodo pr, componen com where ((Upper(p.tipopedido) = 'PEDIDO') or (p.tipopedido = "
               "'Próprio')) and (c.estacao = p.estacao and c.npedido = p.npedido) and (c.componente = "
               "com.componente) ")
           + "and (p.datapedido between '" + p1 + "' and '" + p2 + "') and "
           + "c.unid is not null and c.unid <> ' ' and c.unid <> '' and c.unid = com.unid "
           + "group by com.codigo, c.componente, c.unid, com.fatordiluicao having sum(c.qdeestoque) > 0 order by "
             "c.componente";
}

bool BuildPurchaseSuggestion(DataModule &dm, SuggestionList &list, const SuggestionRequest &request)
{
    const QDate until = ParseShortDate(request.supplyUntil);
    const QDate start = ParseShortDate(request.periodStart);
    const QDate end = ParseShortDate(request.periodEnd);
    const int periodDays = ConsumptionDays(start, end);
    const int supplyDays = SupplyDays(Now(), until);
    if (periodDays < 1) {
        // The average would be a division by zero for every material.
        ShowMessage("O período para o cálculo do consumo médio (de " + FormatDate(QStringLiteral("dd/mm/yy"), start)
                    + " a " + FormatDate(QStringLiteral("dd/mm/yy"), end)
                    + ") tem menos de um dia. Informe uma data final diferente da inicial.");
        return false;
    }

    const QString query = ConsumptionQuery(start, end);
    const QString queryFile = SuggestionQueryFilePath();
    QDir().mkpath(QFileInfo(queryFile).absolutePath());
    WriteTextFile(queryFile, {query});

    ClientDataset &rows = dm.SQLQuery1;
    ClientDataset &sugest = dm.Sugest;
    CloseOnExit closing{&rows, &sugest};
    rows.close();
    rows.setCommandText(query);
    rows.open();

    list.ShowSuggestionList();
    StagingTransaction staging(dm.sqlcon1);
    const UserRows own(dm.sqlcon1, QStringLiteral("SUGEST_COMPRA"), dm.sessionUser);
    sugest.close();
    dm.sqlcon1.execute("delete from SUGEST_COMPRA" + own.where());
    // The report shows the rows of this build.
    sugest.setCommandText(own.select(QStringLiteral("CODIGOCOMP, COMPONENTE, ESTOQUE_ATUAL, CONSUMO_ULTIMOS_X_DIAS, "
                                                    "CONSUMO_DE_UM_DIA, CONSUMO_PREVISTO, SUGESTAO_COMPRA, UN, "
                                                    "DILUICAO, ULTIMOPRECOCOMPRA")));
    sugest.openForAppend();

    int errors = 0;
    Figures f;
    for (rows.first(); !rows.eof(); rows.next()) {
        f.code = rows.text("CODIGO").left(20);
        f.name = rows.text("ITEM");
        f.dilution = rows.text("DILUICAO");
        f.unit = rows.text("UNIDADE");
        if (f.unit == u"gts")
            continue; // drops are not bought by the drop
        f.consumption = ReadConsumption(rows);
        try {
            f.daily = f.consumption / periodDays;
            f.stock = std::min(LotBalance(dm, f.code), MaxStock);
            f.forecast = f.consumption / periodDays * supplyDays;
            f.suggestion = f.forecast - f.stock;
            const LastPurchase purchase = FindLastPurchase(dm, f.name);
            list.AppendSuggestionLine(SuggestionLine(f, purchase));
            list.LetMessagesRun();
            AppendRow(sugest, f, purchase, own);
        } catch (const DatabaseError &error) {
            // A server that went away fails every material alike: that is the build's error.
            if (IsConnectionLost(error.message()))
                throw;
            ++errors;
            list.AppendSuggestionLine(ListedName(f.name) + " <-- INCONSISTÊNCIA NOS DADOS");
            WriteInconsistency(request.centralServerAddress, f);
        }
        staging.keepFresh();
    }
    if (errors > 0) {
        list.AppendSuggestionLine(QStringLiteral(" "));
        list.AppendSuggestionLine(QStringLiteral(" Foram encontradas %1 inconsistências.").arg(errors));
    }
    staging.finish();
    // The heading of the printed list names the period and the date, as the panel had them.
    dm.SugestPeriodo.openWithRows({QStringLiteral("CONSUMOINICIAL"), QStringLiteral("CONSUMOFINAL"),
                                   QStringLiteral("ABASTECERATE")},
                                  {{start, end, until}});
    return true;
}

QStringList SuggestionCsvLines(DataModule &dm, ProgressDisplay &progress)
{
    ClientDataset &rows = dm.SQLQuery5;
    CloseOnExit closing{&rows};
    rows.close();
    // Where SUGEST_COMPRA keeps users apart, the file takes the signed-in user's last build.
    const UserRows own(dm.sqlcon1, QStringLiteral("SUGEST_COMPRA"), dm.sessionUser);
    rows.setCommandText("select COMPONENTE, CONSUMO_DE_UM_DIA, ESTOQUE_ATUAL, CONSUMO_PREVISTO, SUGESTAO_COMPRA, UN, "
                        "ULTIMOPRECOCOMPRA from SUGEST_COMPRA"
                        + own.where() + " order by COMPONENTE");
    rows.open();
    QStringList lines{QStringLiteral(
        "COMPONENTE;CONSUMO_DIARIO;ESTOQUE_ATUAL;CONSUMO_PREVISTO;SUGESTAO_COMPRAR;UNID;ULTIMO_PRECO_COMPRA;UNID_COMPRA")};
    for (rows.first(); !rows.eof(); rows.next()) {
        // Units are counted whole; everything else is weighed or measured.
        const bool units = rows.text("UN") == u"un";
        const QString daily = FormatFloat(units ? QStringLiteral("0.00") : NumberPattern, rows.number("CONSUMO_DE_UM_DIA"));
        const QString forecast = FormatFloat(units ? QStringLiteral("0") : NumberPattern, rows.number("CONSUMO_PREVISTO"));
        const QString suggestion = FormatFloat(units ? QStringLiteral("0") : NumberPattern, rows.number("SUGESTAO_COMPRA"));
        const QString stock = FormatFloat(NumberPattern, rows.number("ESTOQUE_ATUAL"));
        const QString lastPrice = rows.text("ULTIMOPRECOCOMPRA");
        const QString price = lastPrice.isEmpty() ? QString() : "R$ " + lastPrice;
        // The price field holds the purchase unit too: seven fields under eight names.
        lines << QStringList{rows.text("COMPONENTE"), daily.left(30),     stock.left(30),      forecast.left(30),
                             suggestion.left(30),      rows.text("UN"),    price.left(30)}
                     .join(u';');
        progress.LetMessagesRun();
    }
    return lines;
}

QString SuggestionQueryFilePath()
{
    return MapWindowsPath(QStringLiteral("C:\\ZEPHIRON\\SQL.TXT"));
}

QString InconsistencyFilePath(const QString &centralServerAddress, const QDateTime &moment)
{
    return MapWindowsPath("\\\\" + centralServerAddress + "\\Zephiron\\Inconsistencia_"
                          + FormatDateTime(QStringLiteral("yyyy.mm.dd_hh.nn.ss"), moment) + ".TXT");
}

QString SuggestionCsvPath(const QDateTime &moment)
{
    return MapWindowsPath("C:\\ZEPHIRON\\SUGEST_COMPRA_" + FormatDateTime(QStringLiteral("dd.mm.yy_hh.nn"), moment)
                          + ".CSV");
}
