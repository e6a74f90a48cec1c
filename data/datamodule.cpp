/*
 * Builds the program's single data module: two connections and every cached dataset, each with its
 * opening statement, table and key columns, and then wires the handlers between them. New rows of
 * ParamEsp, ListEntr, ListPed and FeConv get keys counted on from a maximum that is read once.
 * When another workstation has taken a key, the maximum is read again and the row retried.
 * FeConv's refused rows are described in the log from the CDS2 row each one was staged from.
 * Scrolling Pedidos reloads an order's detail datasets, and scrolling Pediform reloads its
 * components.
 */
#include "data/datamodule.h"

#include "data/columns.h"
#include "data/connections.h"
#include "data/format.h"
#include "data/schema.h"

#include <memory>

namespace {

// Owned here and handed out by DM(), so the module exists only between CreateDM and DestroyDM.
std::unique_ptr<DataModule> instance;

// The station columns are listed by name here rather than taken from the schema.
const QString EstacoesColumns = QStringLiteral(
    "ESTACAO, DATBASNAM, TIPO, ATCAIXA, ESVAZIAR, EMUSO, CAMINHOREQUISICAO, CAMINHOOM, CAMINHOECF, "
    "CAMINHOSEQUENCIAL1, CAMINHO2, ROTULO1, ROTULO2, ROTULO3, ROTULO4, ROTULO5, ROTULO6, USUARIO, CNPJ, "
    "BALANCOCORRENTE");

// Plain concatenation: both arguments go into the statement exactly as given, with no quoting.
QString SelectAll(const QString &columns, const QString &table)
{
    return QStringLiteral("select ") + columns + QStringLiteral(" from ") + table;
}

// Joins the names SchemaColumns returns with ", ", so the select asks for every column the schema
// knows for the table, in that order.
QString AllColumnsOf(const QString &table)
{
    return SchemaColumns(table).join(QStringLiteral(", "));
}

} // namespace

// Dereferences without a check, so it may be called only after CreateDM and before DestroyDM.
DataModule &DM()
{
    return *instance;
}

void CreateDM()
{
    // The new module is built first; any module from an earlier call is destroyed when this one
    // replaces it.
    instance = std::make_unique<DataModule>();
}

void DestroyDM()
{
    // Leaves the instance null, so DM() must not be called again until CreateDM runs.
    instance.reset();
}

bool IsDuplicateKeyError(const DatabaseError &error)
{
    // Recognizes the server's duplicate-key refusal by its message text alone, in any letter case;
    // every other error, a lost connection included, gives false.
    return error.message().contains(QStringLiteral("PRIMARY or UNIQUE KEY"), Qt::CaseInsensitive);
}

// Members are built in declaration order, so both connections exist before any dataset that takes
// one. Each dataset gets its name, its connection, an opening statement, its table and the columns
// that locate a row; tables with no key columns are given RowLocation::AllColumns. Datasets given
// only a name and a connection start without a statement.
DataModule::DataModule()
    : sqlcon1(QStringLiteral("sqlcon1")), sqlcon2(QStringLiteral("sqlcon2")),
      Pedidos("Pedidos", sqlcon1, QStringLiteral("Select First 1 ") + PedidosColumns + QStringLiteral(" from pedidos"),
              "PEDIDOS", {"ESTACAO", "NPEDIDO"}),
      Pediform("Pediform", sqlcon1, SelectAll(PediformColumns, "PEDIFORM"), "PEDIFORM",
               {"ESTACAO", "NPEDIDO", "NFORMULA"}),
      Compedid("Compedid", sqlcon1, SelectAll(CompedidColumns, "COMPEDID"), "COMPEDID",
               {"ESTACAO", "NPEDIDO", "NFORMULA", "COMPONENTE"}),
      Entregar("Entregar", sqlcon1, SelectAll(EntregarColumns, "ENTREGAR"), "ENTREGAR", {"ESTACAO", "PEDIDO"}),
      Itens("Itens", sqlcon1, SelectAll(ItensColumns, "ITENS"), "ITENS", {}, RowLocation::AllColumns),
      PagPedid("PagPedid", sqlcon1, SelectAll(PagPedidColumns, "PAGPEDID"), "PAGPEDID", {}, RowLocation::AllColumns),
      DadosGer("DadosGer", sqlcon1, SelectAll(DadosGerColumns, "DADOSGER"), "DADOSGER", {}, RowLocation::AllColumns),
      Estacoes("Estacoes", sqlcon1, SelectAll(EstacoesColumns, "ESTACOES"), "ESTACOES", {"ESTACAO"}),
      Usuarios("Usuarios", sqlcon1, SelectAll(UsuariosColumns, "USUARIOS"), "USUARIOS", {"USUARIO"}),
      ParamEsp("ParamEsp", sqlcon1, SelectAll(ParamEspColumns, "PARAMESP"), "PARAMESP", {"CODESPECIFICO"}),
      ListEntr("ListEntr", sqlcon1, SelectAll(AllColumnsOf("LISTENTR"), "LISTENTR"), "LISTENTR", {"CODLISTENTR"}),
      ListPed("ListPed", sqlcon1, SelectAll(AllColumnsOf("RP_LISTPED"), "RP_LISTPED"), "RP_LISTPED", {},
              RowLocation::AllColumns),
      FeConv("FeConv", sqlcon1,
             "select CODIGO, USUARIO, CONVENIO, CLIENTE, TELEFONE, PEDIDO, DATA, FORMULA, QDE, PRUNIT, PRTOTAL, "
             "DATAINICIAL, DATAFINAL, TOTQDE, TOTVALOR, OBSERVACAO from RP_FECONV order by CONVENIO, CLIENTE",
             "RP_FECONV", {}, RowLocation::AllColumns),
      Indicacoes("Indicacoes", sqlcon1,
                 "select REPRESENTANTE, MEDICO, CRMUF, QDEPEDIDOS, VALORTOTAL, DATAINICIAL, DATAFINAL, OBSERVACAO "
                 "from INDICACOES",
                 "INDICACOES"),
      Sugest("Sugest", sqlcon1,
             "select CODIGOCOMP, COMPONENTE, ESTOQUE_ATUAL, CONSUMO_ULTIMOS_X_DIAS, CONSUMO_DE_UM_DIA, "
             "CONSUMO_PREVISTO, SUGESTAO_COMPRA, UN, DILUICAO, ULTIMOPRECOCOMPRA from SUGEST_COMPRA",
             "SUGEST_COMPRA"),
      SugestPeriodo("SugestPeriodo", sqlcon1),
      MCaixaPorFP("MCaixaPorFP", sqlcon1,
                  "select ENTRADASAIDA, FORMAPAGTO, VALOR, DATAINICIAL, DATAFINAL from MCAIXAPORFPAGTO",
                  "MCAIXAPORFPAGTO"),
      Clientes("Clientes", sqlcon1, "Select ESTACAO, CODIGO, NOME, FONE, STATUS FROM CLIENTES WHERE STATUS = 'I'",
               "CLIENTES", {"ESTACAO", "CODIGO"}),
      RelComis("RelComis", sqlcon1,
               "select ATENDENTE, DATAPEDIDO, CLIENTE, FORMULA, PRECO, CUSTO, GANHO, PERCENTCOMIS, COMISSAO "
               "from RELCOMISSAO",
               "RELCOMISSAO"),
      TabVend("TabVend", sqlcon1, "select CODIGOVENDEDOR, VENDEDOR, COMISSAO, DATAINICIAL, DATAFINAL from TABVEND",
              "TABVEND", {"CODIGOVENDEDOR"}),
      ComponI("ComponI", sqlcon2,
              QStringLiteral("select ") + ComponenColumns + QStringLiteral(" from COMPONEN order by QDEESTOQUE DESC"),
              "COMPONEN", {"CODIGO"}),
      CurvAbc("CurvAbc", sqlcon1, QStringLiteral("select GRUPOA, GRUPOB, GRUPOC from CURVABC")),
      TicketGeral("TicketGeral", sqlcon1), TicketAtend("TicketAtend", sqlcon1),
      CDS2("CDS2", sqlcon1), SQLQuery1("SQLQuery1", sqlcon1), SQLQuery2("SQLQuery2", sqlcon1),
      SQLQuery4("SQLQuery4", sqlcon2), SQLQuery5("SQLQuery5", sqlcon1)
{
    // Configured in the body, after every member is built; ComponI and SQLQuery4 run on this
    // connection and rely on this setup.
    sqlcon2.configure(SecondConnectionParams());
    // The handlers are wired only once every dataset exists, because they reach across several
    // datasets and into this module's counters.
    wireKeys();
    wireDetails();
    wireDisplayFormats();
}

void DataModule::KeyLookup(const QString &statement, const QString &column, bool guarded)
{
    // Read where other workstations' committed rows are visible: the build's own
    // transaction would hide the keys they took since it began, and take them again.
    const Rows rows = sqlcon1.queryCommitted(statement);
    // The query runs outside the try, so its own errors reach the caller even when guarded. Only
    // an empty result and a DatabaseError while reading the column are absorbed here.
    try {
        // A result with no row is turned into a DatabaseError, so that the guard alone decides
        // between 0 and raising.
        if (rows.empty())
            throw DatabaseError(QStringLiteral("%1: sem resultado.").arg(statement));
        LastKeyValue = rows[0].integer(column);
    } catch (const DatabaseError &) {
        if (!guarded)
            throw;
        // When guarded, a failure counts as an empty table, and the next key given is 1.
        LastKeyValue = 0;
    }
}

void DataModule::OpenCDS2(const QString &statement)
{
    // Closing first lets the new statement take effect when the dataset opens; SQLQuery2, CDS2's
    // source, gets the same text.
    CDS2.close();
    SQLQuery2.setCommandText(statement);
    CDS2.setCommandText(statement);
    CDS2.open();
}

// Only the first key after a reset costs a round trip; after that, keys are counted on locally.
// Example: the maximum 41 is read and this row gets 42; on the next insert LastKeyValue takes
// lastGiven, 42, and that row gets 43. LastKeyValue is therefore one below the key just given.
void DataModule::GiveNextKey(ClientDataset &dataset, KeyCounter &counter, const QString &field)
{
    if (!counter.known) {
        // The order-list look-up has no guard: its errors reach the builder.
        KeyLookup(counter.statement, counter.column, counter.guarded);
        counter.known = true;
    } else {
        LastKeyValue = counter.lastGiven;
    }
    counter.lastGiven = LastKeyValue + 1;
    dataset.setValue(field, counter.lastGiven);
    counter.recent.push_back(counter.lastGiven);
    // Only the last 64 keys are kept, so gave() can recognize a refused key only among those.
    while (counter.recent.size() > 64)
        counter.recent.pop_front();
}

ApplyErrorAction DataModule::RetryOnTakenKey(ClientDataset &dataset, KeyCounter &counter, const QString &field,
                                             const DatabaseError &error)
{
    // A refusal that is not a duplicate key is raised unchanged, with no new key.
    if (!IsDuplicateKeyError(error))
        return ApplyErrorAction::Raise;
    const int refused = dataset.integer(field);
    // Read before the reset, because GiveNextKey overwrites lastGiven.
    const int highestGiven = counter.known ? counter.lastGiven : 0;
    // Forces GiveNextKey to read the maximum again from the server.
    counter.known = false;
    GiveNextKey(dataset, counter, field);
    // Rows held back to be sent together already carry the keys after the refused one, and
    // this workstation's own rows are not yet among the committed ones the maximum reads:
    // the new key passes every key this build has given.
    if (counter.lastGiven <= highestGiven) {
        // Example: keys 42 to 47 are held in a block and 42 is refused. The fresh maximum 42 would
        // give 43, which collides with a held row, so the key becomes 48. The counter stays known,
        // so the inserts that follow count on from 48.
        counter.lastGiven = highestGiven + 1;
        dataset.setValue(field, counter.lastGiven);
        counter.recent.push_back(counter.lastGiven);
    }
    // Another workstation took the key: the fresh maximum gives a new one. The same key
    // again means the conflict is not about the key.
    return dataset.integer(field) > refused ? ApplyErrorAction::Retry : ApplyErrorAction::Raise;
}

void DataModule::wireKeys()
{
    // Each counter pairs a maximum statement with the result column to read. ListPed's maximum is
    // aliased Codigo and read as CODIGO, and it is the only unguarded counter.
    paramEspKeys_ = {QStringLiteral("Select Max(CODESPECIFICO) as MAIOR from PARAMESP"), QStringLiteral("MAIOR")};
    listEntrKeys_ = {QStringLiteral("Select Max(CODLISTENTR) as MAIOR from LISTENTR"), QStringLiteral("MAIOR")};
    listPedKeys_ = {QStringLiteral("Select max(CODLISTPED) Codigo from RP_LISTPED"), QStringLiteral("CODIGO"), false};

    // The handlers hold the counter by reference and this module by pointer; both stay valid
    // because the counters are members and the module cannot be copied.
    const auto wire = [this](ClientDataset &dataset, KeyCounter &counter, const QString &field) {
        dataset.afterInsert = [this, &counter, field](ClientDataset &d) { GiveNextKey(d, counter, field); };
        dataset.onApplyError = [this, &counter, field](ClientDataset &d, const DatabaseError &e) {
            return RetryOnTakenKey(d, counter, field, e);
        };
        // Closing forgets the maximum, so a reopened dataset reads it again before its first new
        // key.
        dataset.beforeClose = [&counter](ClientDataset &) { counter.known = false; };
    };
    wire(ParamEsp, paramEspKeys_, QStringLiteral("CODESPECIFICO"));
    wire(ListEntr, listEntrKeys_, QStringLiteral("CODLISTENTR"));
    wire(ListPed, listPedKeys_, QStringLiteral("CODLISTPED"));
    // An order list stages a row per order: sixteen to a statement keep a central
    // server's round trips few while a statement's parameters stay small.
    ListPed.holdInserts(16);

    // Several users keep statement rows in RP_FECONV: the keys are counted on from the
    // table's maximum, read once, not from 1; the builds close the dataset at every row.
    feConvKeys_ = {QStringLiteral("Select Max(CODIGO) as MAIOR from RP_FECONV"), QStringLiteral("MAIOR")};
    FeConv.afterInsert = [this](ClientDataset &d) {
        GiveNextKey(d, feConvKeys_, QStringLiteral("CODIGO"));
        // Carried after the key is given, under FeConv's current record number, so that a later
        // refusal of this row can find it.
        CarryFeConvSource();
    };
    FeConv.onApplyError = [this](ClientDataset &d, const DatabaseError &error) { return FeConvRefused(d, error); };
    // Closing drops only the carried sources; unlike the other counters, feConvKeys_ stays known.
    FeConv.beforeClose = [this](ClientDataset &) { feConvSources_.clear(); };
    // A statement's rows go sixteen to a statement, each carrying its CDS2 row for the
    // description of a refusal.
    FeConv.holdInserts(16);
}

ApplyErrorAction DataModule::FeConvRefused(ClientDataset &row, const DatabaseError &error)
{
    // A lost connection is raised before anything else, so no retry or description is attempted
    // against it.
    if (IsConnectionLost(error.message()))
        return ApplyErrorAction::Raise;
    // Only a key this counter gave is taken again (any of a block's); any other refusal is the row's own.
    if (IsDuplicateKeyError(error) && feConvKeys_.known && feConvKeys_.gave(row.integer("CODIGO"))
        && RetryOnTakenKey(row, feConvKeys_, QStringLiteral("CODIGO"), error) == ApplyErrorAction::Retry)
        return ApplyErrorAction::Retry;
    // Found by the refused row's record number. With no carried match the source is empty, and the
    // description stops at its first CDS2 column.
    const SourceRow source = FeConvSource(row.recNo());
    try {
        WriteFeConvDiagnostic(source, error);
    } catch (const DatabaseError &) {
        // With no handler set, the refusal propagates. With one, the row is described there and
        // the build goes on.
        if (!undescribedFeConvRefusal)
            throw;
        undescribedFeConvRefusal(source, row.recNo(), error);
    }
    // Returned once the row has been described, so the refusal is not raised.
    return ApplyErrorAction::Ignore;
}

// Rows are held back at most a block at a time: the last 64 sources cover them.
void DataModule::CarryFeConvSource()
{
    // With CDS2 closed or empty nothing is carried, and a later refusal of this row gets an empty
    // source.
    if (!CDS2.active() || CDS2.isEmpty())
        return;
    // The column names are overwritten at every carry and shared by all carried rows, so every row
    // is read with CDS2's latest columns.
    feConvSourceColumns_ = CDS2.fieldNames();
    // Copies CDS2's current values as they are now, taken at index recNo() - 1.
    feConvSources_.emplace_back(FeConv.recNo(), CDS2.visibleRow(CDS2.recNo() - 1));
    while (feConvSources_.size() > 64)
        feConvSources_.pop_front();
}

SourceRow DataModule::FeConvSource(int place) const
{
    // A linear search over at most 64 entries; the first entry with the place wins.
    for (const auto &[carried, values] : feConvSources_)
        if (carried == place)
            return SourceRow(feConvSourceColumns_, values);
    return SourceRow();
}

QVariant SourceRow::value(const QString &column) const
{
    // Column names match in any letter case. A known column with no value stored at its index
    // reads as null.
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].compare(column, Qt::CaseInsensitive) == 0)
            return i < values_.size() ? values_[i] : QVariant();
    // An unknown column is an error here, whereas has() only answers false.
    throw DatabaseError(QStringLiteral("Campo '%1' não encontrado.").arg(column));
}

QDate SourceRow::date(const QString &column) const
{
    const QVariant v = value(column);
    // A timestamp gives its date part; any other value goes through toDate.
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

void DataModule::wireDetails()
{
    // Every move in Pedidos reloads the detail datasets for the order that is now current.
    Pedidos.afterScroll = [this](ClientDataset &) { LoadOrderDetails(); };
    // Compedid is closed here too, although only LoadComponents reopens it.
    Pedidos.beforeClose = [this](ClientDataset &) {
        PagPedid.close();
        Entregar.close();
        Itens.close();
        Compedid.close();
        Pediform.close();
    };
    // Every move in Pediform reloads the components of its current row.
    Pediform.afterScroll = [this](ClientDataset &) { LoadComponents(); };
}

void DataModule::wireDisplayFormats()
{
    const QString date = QStringLiteral("dd/mm/yy");
    const QString hour = QStringLiteral("hh:nn");
    for (const char *f : {"DATAINICIAL", "DATAFINAL"})
        ParamEsp.setDisplayFormat(f, date);
    for (const char *f : {"HORAINICIAL", "HORAFINAL"})
        ParamEsp.setDisplayFormat(f, hour);
    for (const char *f : {"HORARIO", "HORAI", "HORAF"})
        ListEntr.setDisplayFormat(f, hour);
    for (const char *f : {"DATAPEDIDO", "DATAENTREGA", "DATA_CONF_ENTREGA", "DATA"})
        ListEntr.setDisplayFormat(f, date);
    for (const char *f : {"VALOR", "VALOR_PAGAR"})
        ListEntr.setDisplayFormat(f, "0.00");
    for (const char *f : {"VALOR", "VALORPAGO"})
        PagPedid.setDisplayFormat(f, "0.00");
    for (const char *f : {"DATAPAGTO", "DATAVENC"})
        PagPedid.setDisplayFormat(f, date);
    for (const char *f : {"PRUNIT", "PRTOTAL", "TOTVALOR"})
        FeConv.setDisplayFormat(f, "##,###,##0.00");
    Indicacoes.setDisplayFormat("VALORTOTAL", "##,###,##0.00");
    MCaixaPorFP.setDisplayFormat("VALOR", "###,###,##0.00");
    for (const char *f : {"PRECO", "CUSTO", "GANHO", "PERCENTCOMIS", "COMISSAO"})
        RelComis.setDisplayFormat(f, "#,###,##0.00");
    TabVend.setDisplayFormat("COMISSAO", "0.00");
    // DadosGer's CGC is the only field here given an edit mask; all the others get only a display
    // format.
    DadosGer.setEditMask("CGC", "00\\.000\\.000\\/0000\\-99;0;_");
}

void DataModule::LoadOrderDetails()
{
    // The four details are closed first so each one reopens with a statement for the current
    // order; Compedid is left to LoadComponents.
    Pediform.close();
    Entregar.close();
    Itens.close();
    PagPedid.close();
    // Only the station is quoted, because it is compared as text inside quotes; the order number
    // is inserted as Pedidos gives it, with no quotes.
    const QString station = SqlQuote(Pedidos.text("ESTACAO"));
    const QString number = Pedidos.text("NPEDIDO");
    Pediform.setCommandText("Select " + PediformColumns + " from PEDIFORM where ESTACAO = '" + station
                            + "' AND NPEDIDO=" + number);
    Pediform.open();
    Itens.setCommandText("Select " + ItensColumns + " from ITENS where ESTACAO = '" + station + "' AND NPEDIDO="
                         + number);
    Itens.open();
    PagPedid.setCommandText("Select " + PagPedidColumns + " from PAGPEDID where ESTACAO = '" + station
                            + "' AND NPEDIDO=" + number);
    PagPedid.open();
    // ENTREGAR's order column is PEDIDO, not NPEDIDO.
    Entregar.setCommandText("Select " + EntregarColumns + " from ENTREGAR where ESTACAO = '" + station
                            + "' AND PEDIDO=" + number);
    Entregar.open();
}

void DataModule::LoadComponents()
{
    Compedid.close();
    // Components are selected by the current Pediform row's station and order number.
    Compedid.setCommandText("Select " + CompedidColumns + " from COMPEDID where ESTACAO = '"
                            + SqlQuote(Pediform.text("ESTACAO")) + "' AND NPEDIDO=" + Pediform.text("NPEDIDO"));
    Compedid.open();
}

// The lines name the refused row and the builder's result row (CDS2) it came from. A
// builder whose result lacks one of those columns (the order statements have no formula)
// gets the lines up to there and then the server's refusal itself, to handle as its own.
void DataModule::WriteFeConvDiagnostic(const SourceRow &source, const DatabaseError &refusal)
{
    // Without a log nothing is written, but the values are still built, so a missing column still
    // throws.
    const auto line = [this](const QString &label, const QString &value) {
        if (log)
            log->appendLine(label + value);
    };
    // Returns the source row only when it holds the column; otherwise it throws the server's
    // refusal itself, and the description ends at that line.
    const auto result = [&source, &refusal](const char *column) -> const SourceRow & {
        if (!source.has(column))
            throw refusal;
        return source;
    };
    // Serves both the FeConv dataset and a SourceRow; a null date becomes empty text.
    const auto date = [](const auto &dataset, const char *column) {
        return dataset.isNull(column) ? QString() : FormatDate("dd/mm/yy", dataset.date(column));
    };
    line(" ", QString());
    line("Codigo..........: ", QString::number(FeConv.integer("CODIGO")));
    line("Usuario.........: ", sessionUser.left(40));
    line(QString::fromUtf8("Observação......: "), reportTitle.left(30));
    line(QString::fromUtf8("Convênio........: "), result("CONVENIO").text("CONVENIO").left(40));
    line("Cliente.........: ", FeConv.text("CLIENTE"));
    line("Telefone........: ", FeConv.text("TELEFONE"));
    line("Pedido..........: ", FeConv.text("PEDIDO"));
    line("Data............: ", date(FeConv, "DATA"));
    line("Formula.........: ", FeConv.text("FORMULA"));
    // A CDS2 row without QDEROTULOS stops here, after ten lines, the first of them blank.
    line("QDE.............: ", result("QDEROTULOS").text("QDEROTULOS"));
    line("PrecoUnit.......: ", FormatFloat("0.00", FeConv.number("PRUNIT")));
    // The total comes from CDS2's PRECOFORMULA, not from FeConv's PRTOTAL.
    line("Preco Total.....: ", FormatFloat("0.00", result("PRECOFORMULA").number("PRECOFORMULA")));
    line("Data Inicial....: ", date(result("DATAINICIAL"), "DATAINICIAL"));
    line("Data Final......: ", date(result("DATAFINAL"), "DATAFINAL"));
}
