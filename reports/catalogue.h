#pragma once
// The report catalogue: every report button of the main window, one row each, by the
// button's name. A row says which parameter panel the button opens and with which code,
// what it leaves for the builders (the report's title and the order-list options), the
// list the panel offers, what shows the result, and whether its builder is part of this
// version. Plain data: the window wires its buttons from it.
#include <QString>

#include <span>

// Where a report button takes the user.
enum class ReportPanel {
    None,          // it acts at once
    Periodo,       // PainelPeriodo, the code in its Tag
    Periodo3,      // PainelPeriodo3, the code in its own Tag
    Periodo3Held,  // PainelPeriodo3 shown, the code held by the hidden PainelPeriodo
    RED,           // PainelRED: a day and a span of hours
    Own,           // a panel of its own
};

// The options a button sets in ReportWorkflow, named as its flags are.
namespace ReportOption {
enum : unsigned { None = 0, ExcludeConvenio = 1, ByPaymentDate = 2, OnlyUnpaid = 4, OnlyPaid = 8 };
}

// The list the panel offers to choose from.
enum class ChoiceList { None, Attendants, Convenios };

// What shows the result.
enum class ReportOutput { None, Report, TextView, Spreadsheet };

// Whether the report's builder is part of this version.
enum class Builder { Ready, Later };

struct CatalogueEntry {
    const char *button = nullptr; // the button's objectName
    ReportPanel panel = ReportPanel::None;
    int code = 0;                 // the code the panel is given
    const char *title = nullptr;  // the new ReportTitle; nullptr: it stays as it is
    unsigned options = ReportOption::None;
    ChoiceList list = ChoiceList::None;
    bool listHidden = false;      // the list is filled but the user does not see it
    ReportOutput output = ReportOutput::None;
    const char *report = nullptr; // the report of the report project, when output is Report
    bool closesCDS2 = false;
    Builder builder = Builder::Later;
    bool financial = false;       // only for users with the financial letter
};

std::span<const CatalogueEntry> ReportCatalogue();

// The row of the button of that name; nullptr when the button is not a report button.
const CatalogueEntry *FindCatalogueEntry(const QString &button);
