/*
 * Keeps the report catalogue as one fixed table, read through two functions: one hands out the
 * whole table, the other finds one row by its button's name. Each row names only the fields that
 * differ from CatalogueEntry's defaults, so any field left out keeps its default. For example, a
 * row without a builder stays Builder::Later. Of the 27 rows, BitBtn28 alone leaves builder unset.
 * Several rows share one panel and code: the eight code-4 rows differ only in title and options,
 * so a code alone does not tell these reports apart.
 */
#include "reports/catalogue.h"

namespace {

// A row is Builder::Later unless it says Ready: the reports this version builds.
const CatalogueEntry Catalogue[] = {
    // Entregas em Domicilio
    {.button = "BitBtn1", .panel = ReportPanel::RED, .code = 1,
     .output = ReportOutput::Report, .report = "EntregaDomic1", .closesCDS2 = true, .builder = Builder::Ready},

    // Lista de Pedidos: the order lists by attendant (code 4) and by date (code 8)
    {.button = "BitBtn6", .panel = ReportPanel::Periodo, .code = 4, .title = "Data Pedido",
     .list = ChoiceList::Attendants,
     .output = ReportOutput::Report, .report = "ListPed", .builder = Builder::Ready},
    {.button = "btn1", .panel = ReportPanel::Periodo, .code = 4, .title = "Data Pedido / Sem Convênio",
     .options = ReportOption::ExcludeConvenio, .list = ChoiceList::Attendants,
     .output = ReportOutput::Report, .report = "ListPed", .builder = Builder::Ready},
    {.button = "btn5", .panel = ReportPanel::Periodo, .code = 4, .title = "Quitados / Atendente",
     .options = ReportOption::OnlyPaid, .list = ChoiceList::Attendants,
     .output = ReportOutput::Report, .report = "ListPed", .builder = Builder::Ready},
    {.button = "btn3", .panel = ReportPanel::Periodo, .code = 4, .title = "Quit./Atend. s/ Convênios",
     .options = ReportOption::OnlyPaid | ReportOption::ExcludeConvenio, .list = ChoiceList::Attendants,
     .output = ReportOutput::Report, .report = "ListPed", .builder = Builder::Ready},
    {.button = "btn2", .panel = ReportPanel::Periodo, .code = 4, .title = "Data do Pagamento",
     .options = ReportOption::ByPaymentDate, .list = ChoiceList::Attendants,
     .output = ReportOutput::Report, .report = "ListPed", .builder = Builder::Ready},
    {.button = "btn7", .panel = ReportPanel::Periodo, .code = 4, .title = "Data Pagto/Sem Convênio",
     .options = ReportOption::ExcludeConvenio | ReportOption::ByPaymentDate, .list = ChoiceList::Attendants,
     .output = ReportOutput::Report, .report = "ListPed", .builder = Builder::Ready},
    {.button = "btn6", .panel = ReportPanel::Periodo, .code = 4, .title = "Não Quitados",
     .options = ReportOption::OnlyUnpaid, .list = ChoiceList::Attendants,
     .output = ReportOutput::Report, .report = "ListPed", .builder = Builder::Ready},
    {.button = "btn4", .panel = ReportPanel::Periodo, .code = 4, .title = "Em Aberto / Sem Convênios",
     .options = ReportOption::OnlyUnpaid | ReportOption::ExcludeConvenio, .list = ChoiceList::Attendants,
     .output = ReportOutput::Report, .report = "ListPed", .builder = Builder::Ready},
    {.button = "BitBtn3", .panel = ReportPanel::Periodo, .code = 8, .title = "Quitados sem Convênios",
     .options = ReportOption::OnlyPaid | ReportOption::ExcludeConvenio,
     .list = ChoiceList::Attendants, .listHidden = true,
     .output = ReportOutput::Report, .report = "ListPed2", .builder = Builder::Ready},

    // Uso Contínuo, and its list exported at once
    {.button = "BitBtn2", .panel = ReportPanel::Periodo3Held, .code = 7, .title = "Uso Continuo",
     .output = ReportOutput::Report, .report = "UsoContinuo", .builder = Builder::Ready},
    {.button = "BitBtn34", .panel = ReportPanel::Periodo3Held, .code = 72, .title = "Uso Continuo",
     .output = ReportOutput::Report, .report = "UsoContinuo2", .builder = Builder::Ready},
    {.button = "BitBtn35", .output = ReportOutput::Spreadsheet, .builder = Builder::Ready},

    // Convênios
    {.button = "BitBtn7", .panel = ReportPanel::Periodo, .code = 5, .title = "Não Quitado",
     .list = ChoiceList::Convenios,
     .output = ReportOutput::Report, .report = "FechamentoConv", .closesCDS2 = true, .builder = Builder::Ready},
    {.button = "BitBtn9", .panel = ReportPanel::Periodo, .code = 6, .title = "Quitado",
     .list = ChoiceList::Convenios,
     .output = ReportOutput::Report, .report = "FechamentoConv", .closesCDS2 = true, .builder = Builder::Ready},
    {.button = "btn8", .panel = ReportPanel::Periodo, .code = 2, .title = "Não Quitado / Fórmulas",
     .list = ChoiceList::Convenios,
     .output = ReportOutput::Report, .report = "FeConvNaoQuitFormulas", .closesCDS2 = true, .builder = Builder::Ready},
    {.button = "btn9", .panel = ReportPanel::Periodo, .code = 3, .title = "Quitado / Fórmulas",
     .list = ChoiceList::Convenios,
     .output = ReportOutput::Report, .report = "FeConvNaoQuitFormulas", .closesCDS2 = true, .builder = Builder::Ready},

    // Curva ABC
    {.button = "BitBtn12", .panel = ReportPanel::Periodo3, .code = 1, .title = "Curva ABC",
     .output = ReportOutput::Report, .report = "CurvABC", .builder = Builder::Ready},

    // Históricos: PainelLOG
    {.button = "BitBtn15", .panel = ReportPanel::Own, .builder = Builder::Ready},

    // Indicações médicas
    {.button = "BitBtn19", .panel = ReportPanel::Periodo3Held, .code = 11, .title = "Data Pedido",
     .output = ReportOutput::Report, .report = "IndicacoesMedicas", .builder = Builder::Ready},

    // Compras: Painel_Sugestao_de_Compra; its "-> Excel" stays disabled until a suggestion is built
    {.button = "BitBtn20", .panel = ReportPanel::Own,
     .output = ReportOutput::Report, .report = "Sugestao", .builder = Builder::Ready},
    {.button = "BitBtn24", .output = ReportOutput::Spreadsheet, .builder = Builder::Ready},

    // Financeiro
    {.button = "BitBtn26", .panel = ReportPanel::Periodo3, .code = 3, .title = "Ticket médio pedidos quitados",
     .output = ReportOutput::TextView, .builder = Builder::Ready, .financial = true},
    {.button = "BitBtn25", .panel = ReportPanel::Periodo3, .code = 2, .title = "Mov. Caixa por F. de Pagto",
     .output = ReportOutput::Report, .report = "MovCaixaFP", .builder = Builder::Ready, .financial = true},

    // Comissões; their "-> Excel" is never enabled
    {.button = "BitBtn27", .panel = ReportPanel::Periodo3Held, .code = 12, .title = "Com base na Margem de Contribu",
     .list = ChoiceList::Convenios, .listHidden = true,
     .output = ReportOutput::Report, .report = "RelComissao", .builder = Builder::Ready},
    {.button = "BitBtn28", .output = ReportOutput::Spreadsheet},

    // Fidelidade, on the tab Clientes: PainelPeriodoClientes
    {.button = "BitBtn29", .panel = ReportPanel::Own, .code = 1,
     .output = ReportOutput::Report, .report = "ClientesInativos", .builder = Builder::Ready},
};

} // namespace

std::span<const CatalogueEntry> ReportCatalogue()
{
    // The array has static storage, so the span covers all its rows in table order and stays valid
    // for the whole run. Callers that walk it see the rows grouped as the table lists them, tab by
    // tab.
    return Catalogue;
}

const CatalogueEntry *FindCatalogueEntry(const QString &button)
{
    // Rows are compared one by one, in table order, and the comparison is exact, case included.
    // "BitBtn28" finds the Comissões spreadsheet row, but "bitbtn28" finds nothing. If a name
    // appeared twice, the first row would win.
    for (const CatalogueEntry &entry : Catalogue)
        if (button == QLatin1String(entry.button))
            return &entry;
    // An empty or unknown name falls through to here, since every row has a button name.
    return nullptr;
}
