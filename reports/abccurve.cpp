#include "reports/abccurve.h"

#include "data/connections.h"
#include "data/format.h"
#include "data/staging.h"
#include "platform/messages.h"
#include "reports/userperiod.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace {

const QChar CR(13);
const QString Noun = QStringLiteral("Componente");

// Numbers read from a field go into the statements with all their digits and a point.
QString SqlNumber(double value)
{
    return FormatFloatSql(QStringLiteral("0.########"), value);
}

// The margins are counted in ten-thousandths, exactly as the working copy stores them
// ("0.0000"): the total and the running sum then agree to the last unit, so the last
// material reaches exactly 100 % and a share equal to a limit stays in its group, where
// sums of binary fractions would drift past them and leave the last materials without a group.
// 128 bits hold margins of up to 10^34: a price, a consumption and a multiplier at the
// most their columns store (about 9.2e10 each) make 7.8e32.
using MarginUnits = __int128;

// The units of "-1234.5678"; false when the text holds more than the units can.
bool ParseMarginUnits(const QString &text, MarginUnits *units)
{
    const bool negative = text.startsWith(u'-');
    MarginUnits value = 0;
    for (qsizetype i = negative ? 1 : 0; i < text.size(); ++i) {
        if (text[i] == u'.')
            continue;
        if (!text[i].isDigit() || __builtin_mul_overflow(value, 10, &value)
            || __builtin_add_overflow(value, text[i].digitValue(), &value))
            return false;
    }
    *units = negative ? -value : value;
    return true;
}

// The server reads a number of more than 18 digits only in floating point, as the column
// (DOUBLE PRECISION) stores it anyway.
QString MarginLiteral(const QString &text, double margin)
{
    const qsizetype digits = text.size() - 1 - (text.startsWith(u'-') ? 1 : 0);
    return digits <= 18 ? text : QString::number(margin, 'g', 17);
}

QString MarginTooLargeMessage(const QString &component)
{
    return "A margem de contribuição do componente \"" + component + "\" é grande demais para ser somada." + QChar(13)
           + "Favor verificar os parâmetros MULTIPLICADOR e PREÇO UNITÁRIO e o consumo dele." + QChar(13)
           + "A Curva ABC não foi montada.";
}

// A failed statement of a row is passed over, unless the connection itself is gone: then
// every row after it would fail as well.
void ExecuteIgnoringRowError(Database &db, const QString &sql)
{
    try {
        db.execute(sql);
    } catch (const DatabaseError &error) {
        if (IsConnectionLost(error.message()))
            throw;
    }
}

QString ConsumptionQuery(const QString &initial, const QString &final)
{
    return "Select A.CODIGOCOMP, SUM(A.QDEESTOQUE) CONSUMO  FROM COMPEDID A, PEDIDOS B, PERIODO C, PEDIFORM D  WHERE "
           "A.ESTACAO=B.ESTACAO AND A.NPEDIDO=B.npedido  AND A.ESTACAO=D.ESTACAO AND A.NPEDIDO=D.NPEDIDO AND "
           "A.NFORMULA=D.NFORMULA AND D.TAMROTULO='ALO'  AND B.TIPOPEDIDO='Pedido' AND B.datapedido BETWEEN '"
           + initial + "' and '" + final + "' " + " GROUP BY CODIGOCOMP ORDER BY CODIGOCOMP";
}

struct Limits {
    int a = 0;
    int b = 0;
    int c = 0;
    bool found = false;
};

Limits ReadLimits(DataModule &dm)
{
    ClientDataset &query = dm.SQLQuery1;
    query.close();
    query.setCommandText(QStringLiteral("Select * from CURVABC"));
    query.open();
    Limits limits{query.integer(QStringLiteral("GRUPOA")), query.integer(QStringLiteral("GRUPOB")),
                  query.integer(QStringLiteral("GRUPOC")), !query.isEmpty()};
    query.close();
    return limits;
}

// The raw materials of the main database, copied into the emptied working copy.
void CopyMaterials(DataModule &dm, ProgressDisplay &progress, StagingTransaction &work, const QString &bound)
{
    dm.sqlcon2.execute(QStringLiteral("delete from COMPONEN"));
    ClientDataset &materials = dm.SQLQuery2;
    materials.close();
    materials.setCommandText(
        "Select * from COMPONEN where GRUPO = 'MP' AND MULTIPLICADOR > 0 and MULTIPLICADOR < " + bound
        + " and PRECOR > 0");
    materials.open();
    const int count = materials.recordCount();
    progress.SetRowCount(count);
    int n = 0;
    for (materials.first(); !materials.eof(); materials.next()) {
        progress.Step(Noun, ++n, count);
        dm.sqlcon2.execute("insert into COMPONEN (CODIGO, COMPONENTE, GRUPO, PRECOR, MULTIPLICADOR, UNID) VALUES ('"
                           + SqlQuote(materials.text("CODIGO").left(30)) + "', '"
                           + SqlQuote(materials.text("COMPONENTE")) + "', '" + SqlQuote(materials.text("GRUPO"))
                           + "', " + SqlNumber(materials.number("PRECOR")) + ", "
                           + SqlNumber(materials.number("MULTIPLICADOR")) + ", '" + SqlQuote(materials.text("UNID"))
                           + "')");
        work.keepFresh();
    }
    materials.close();
}

// CST: what the compounded formulas of the period's orders took from stock.
void WriteConsumption(DataModule &dm, ProgressDisplay &progress, StagingTransaction &work, const QString &initial,
                      const QString &final)
{
    progress.appendLine(QStringLiteral("- Calculando o consumo total de cada componente..."));
    ClientDataset &consumption = dm.SQLQuery1;
    consumption.close();
    consumption.setCommandText(ConsumptionQuery(initial, final));
    consumption.open();
    const int count = consumption.recordCount();
    progress.SetRowCount(count);
    int n = 0;
    for (consumption.first(); !consumption.eof(); consumption.next()) {
        progress.Step(Noun, ++n, count);
        // A sum of nothing but nulls would make no statement; the material keeps no consumption.
        if (!consumption.isNull(QStringLiteral("CONSUMO")))
            ExecuteIgnoringRowError(dm.sqlcon2, "update COMPONEN set CST = "
                                                    + SqlNumber(consumption.number("CONSUMO")) + " WHERE CODIGO = '"
                                                    + SqlQuote(consumption.text("CODIGOCOMP")) + "'");
        work.keepFresh();
    }
    consumption.close();
}

// Each material's margin in units, by code: the walk adds them up as they were stored.
using MarginsByCode = QHash<QString, MarginUnits>;

// QDEESTOQUE of the working copy: the margin PRECOR × CST × (MULTIPLICADOR − 1) of each
// material. Returns false, after saying which material, when a margin is too large to count.
bool WriteMargins(DataModule &dm, ProgressDisplay &progress, StagingTransaction &work, MarginsByCode &margins,
                  MarginUnits &total)
{
    ClientDataset &rows = dm.SQLQuery4;
    rows.close();
    rows.setCommandText(QStringLiteral("Select * from COMPONEN"));
    rows.open();
    progress.appendLine(QStringLiteral("- Calculando a Margem de Contribuição de cada componente..."));
    const int count = rows.recordCount();
    progress.SetRowCount(count);
    total = 0;
    int n = 0;
    for (rows.first(); !rows.eof(); rows.next()) {
        progress.Step(Noun, ++n, count);
        const double margin = rows.number("PRECOR") * rows.number("CST") * (rows.number("MULTIPLICADOR") - 1);
        const QString text = FormatFloatSql(QStringLiteral("0.0000"), margin);
        MarginUnits units = 0;
        if (!std::isfinite(margin) || !ParseMarginUnits(text, &units)
            || __builtin_add_overflow(total, units, &total)) {
            const QString name = rows.text("COMPONENTE");
            rows.close();
            ShowMessage(MarginTooLargeMessage(name));
            return false;
        }
        margins.insert(rows.text("CODIGO"), units);
        dm.sqlcon2.execute("update COMPONEN set QDEESTOQUE = " + MarginLiteral(text, margin) + " where CODIGO = '"
                           + SqlQuote(rows.text("CODIGO")) + "'");
        work.keepFresh();
    }
    rows.close();
    return true;
}

// LUCROST and GRUPOF: the walk down the materials by decreasing margin, the running share
// of the total margin deciding the group.
void Classify(DataModule &dm, ProgressDisplay &progress, StagingTransaction &work, const Limits &limits,
              const MarginsByCode &margins, MarginUnits total)
{
    ClientDataset &rows = dm.SQLQuery4;
    rows.close();
    rows.setCommandText(QStringLiteral("Select * from COMPONEN order by QDEESTOQUE DESC"));
    rows.open();
    progress.appendLine(QStringLiteral("- Identificando o grupo (A, B, C) de cada componente..."));
    const int count = rows.recordCount();
    progress.SetRowCount(count);
    const int thresholds[3] = {limits.a, limits.b, 100};
    const char *const letters[3] = {"A", "B", "C"};
    int group = 0;
    int counter = 0;
    rows.first();
    MarginUnits sum = margins.value(rows.text("CODIGO"));
    progress.LetMessagesRun();
    const auto share = [&] { return double(static_cast<long double>(sum) * 100 / static_cast<long double>(total)); };
    const auto mark = [&] {
        progress.Step(Noun, ++counter, count);
        ExecuteIgnoringRowError(dm.sqlcon2, "UPDATE COMPONEN SET LUCROST = "
                                                + FormatFloatSql(QStringLiteral("0.00000000"), share())
                                                + ", GRUPOF = '" + letters[group] + "' where CODIGO = '"
                                                + SqlQuote(rows.text("CODIGO")) + "'");
        work.keepFresh();
        rows.next();
        if (!rows.eof())
            sum += margins.value(rows.text("CODIGO"));
    };

    // A first material that alone passes a limit is still "A"; the next ones start past it.
    if (share() > limits.b) {
        ShowNotice(AbcMarginWarning(rows.text("COMPONENTE")));
        mark();
        group = 2;
    } else if (share() > limits.a) {
        ShowNotice(AbcMarginWarning(rows.text("COMPONENTE")));
        mark();
        group = 1;
    }
    progress.LetMessagesRun();
    if (share() > 90)
        group = 2;
    while (!rows.eof() && share() <= 100) {
        while (share() <= thresholds[group] && !rows.eof())
            mark();
        progress.LetMessagesRun();
        if (group < 2)
            ++group;
    }
    rows.close();
}

} // namespace

QString AbcPercentagesMessage()
{
    return QStringList{QStringLiteral("Os percentuais da Curva ABC estão incorretos."),
                       QStringLiteral("Exemplo de preenchimento correto:"), QStringLiteral("           GrupoA = 70"),
                       QStringLiteral("           GrupoB = 90"), QStringLiteral("           GrupoC = 100"),
                       QStringLiteral("-> Favor corrigir antes de continuar.")}
        .join(CR);
}

QString AbcMultiplierMessage(const QString &setting)
{
    return "O multiplicador máximo da Curva ABC (\"" + setting + "\") não é um número." + CR
           + "Corrija no ZEPHIRON.INI a linha \"MULTIPLICADOR MAXIMO A SER USADO NA CURVA ABC\" (por exemplo: 50).";
}

QString AbcNothingConsumedMessage(const QString &initial, const QString &final)
{
    return "Nenhuma matéria-prima teve consumo no período de " + initial + " a " + final + "." + CR
           + "Sem margem de contribuição não há Curva ABC a mostrar.";
}

QString AbcMarginWarning(const QString &component)
{
    return "Favor verificar os parâmetros MULTIPLICADOR e" + QString(CR) + "PREÇO UNITÁRIO do componente \""
           + component + "\"." + CR + "A margem de contribuição dele está excessivamente alta," + CR
           + "provocando distorção na Curva ABC.";
}

QString AbcMultiplierSql(const QString &setting)
{
    static const QRegularExpression number(QStringLiteral("^\\d+([.,]\\d+)?$"));
    QString text = setting.trimmed();
    if (!number.match(text).hasMatch())
        return QString();
    return FormatFloatSql(QStringLiteral("0.########"), text.replace(u',', u'.').toDouble());
}

AbcCurveOutcome BuildAbcCurve(DataModule &dm, ProgressDisplay &progress, const AbcCurveRequest &request)
{
    CloseOnExit closing{&dm.SQLQuery1, &dm.SQLQuery2, &dm.SQLQuery4, &dm.ParamEsp};
    // No row at all is no correct filling either.
    const Limits limits = ReadLimits(dm);
    if (!limits.found || limits.a > limits.b || limits.b > limits.c) {
        ShowMessage(AbcPercentagesMessage());
        return AbcCurveOutcome::WrongPercentages;
    }
    // Pasted into the statement as it stands, a setting that is no number would break it.
    const QString bound = AbcMultiplierSql(request.abcMaxMultiplier);
    if (bound.isEmpty()) {
        ShowMessage(AbcMultiplierMessage(request.abcMaxMultiplier));
        return AbcCurveOutcome::BadMultiplier;
    }

    progress.BeginProgress();
    progress.ShowLog();
    progress.appendLine(QStringLiteral("PREPARANDO A CURVA ABC:"));

    const UserPeriod period = ReadUserPeriod(dm, request.sessionUser);
    const QString shownInitial = FormatDate(QStringLiteral("dd/mm/yy"), dm.ParamEsp.date(QStringLiteral("DATAINICIAL")));
    const QString shownFinal = FormatDate(QStringLiteral("dd/mm/yy"), dm.ParamEsp.date(QStringLiteral("DATAFINAL")));
    dm.ParamEsp.close();
    if (request.hidePeriodPanel)
        request.hidePeriodPanel();
    progress.appendLine("- PERÍODO ANALISADO: " + shownInitial + " a " + shownFinal);
    progress.appendLine(QStringLiteral("- Preparando a relação dos componentes..."));

    PrepareWorkingCopyDatabase(dm.sqlcon2);
    StagingTransaction work(dm.sqlcon2);
    CopyMaterials(dm, progress, work, bound);
    WriteConsumption(dm, progress, work, period.initial, period.final);
    MarginsByCode margins;
    MarginUnits total = 0;
    if (!WriteMargins(dm, progress, work, margins, total)) {
        work.finish();
        progress.EndProgress();
        return AbcCurveOutcome::MarginTooLarge;
    }
    // No margin in the period: every share would be a division by zero.
    if (total == 0) {
        work.finish();
        progress.EndProgress();
        ShowMessage(AbcNothingConsumedMessage(shownInitial, shownFinal));
        return AbcCurveOutcome::NothingConsumed;
    }
    Classify(dm, progress, work, limits, margins, total);
    work.finish();
    progress.LetMessagesRun();
    progress.EndProgress();
    return AbcCurveOutcome::Built;
}

void RunAbcCurve(DataModule &dm, ProgressDisplay &progress, int periodo3Code, const AbcCurveRequest &request,
                 const AbcCurveView &view)
{
    progress.ClearLog();
    // The chart's class limits are read afresh with the report, as the build reads them.
    dm.CurvAbc.close();
    // The report reads the working copy even when nothing was built: it must exist.
    PrepareWorkingCopyDatabase(dm.sqlcon2);
    AbcCurveOutcome outcome = AbcCurveOutcome::Built;
    if (periodo3Code == 1)
        outcome = BuildAbcCurve(dm, progress, request);
    progress.LetMessagesRun();
    // After a stop the working copy holds an older curve, whose period is not known: it is
    // not shown under the period just asked for.
    if (outcome == AbcCurveOutcome::Built) {
        CloseOnExit closing{&dm.ParamEsp};
        // The header names the period of a curve just built; on "Visualizar" an older
        // curve's period is not known, and the row the window may hold open names the one
        // just asked for.
        dm.ParamEsp.close();
        if (outcome == AbcCurveOutcome::Built && periodo3Code == 1)
            ReadUserPeriod(dm, request.sessionUser);
        view.showReport();
    }
    progress.LetMessagesRun();
    view.hideStatus();
}
