#pragma once
// Inactive clients: the clients who placed an order in a period and no order of any kind
// after it. They are listed as fixed-width lines (name filled with dots to column 40, a
// blank, the phone) and marked in CLIENTES.STATUS with 'I', which the report
// "ClientesInativos" prints. Every run first clears the marks of all clients.
#include "data/datamodule.h"

#include <QDate>
#include <QString>

// What the window shows of a run: the period panel it closes, the result panel with its
// two captions, its thin gauge, its list and its print button. The window implements it
// with its controls; tests record what the builder reports.
class InactiveClientsView {
public:
    virtual ~InactiveClientsView() = default;
    virtual void SetPrintEnabled(bool enabled) = 0;
    virtual void HideClientsPeriodPanel() = 0;
    // Places and shows the result panel, hides the window's "&Sair" and empties the list.
    virtual void ShowResultPanel() = 0;
    virtual void SetCaptions(const QString &period, const QString &after) = 0;
    virtual void ShowGauge(int maximum) = 0;
    virtual void SetGaugePosition(int position) = 0;
    virtual void HideGauge() = 0;
    virtual void AddLine(const QString &line) = 0;
    // Lets pending window messages run (throttled by the window).
    virtual void LetMessagesRun() = 0;
};

// The clients who ordered in the period ("Pedido" orders with a name and a client key),
// one row per distinct key, name and phone, in order of name. letter: only names that start
// with it; empty: every name.
QString InactiveCandidatesQuery(const QDate &initial, const QDate &final, const QString &letter);

// One listed client: the name (at most 60 characters) filled with dots to 40, a blank, and
// the phone (at most 60) filled with blanks to 30.
QString InactiveClientLine(const QString &name, const QString &phone);

// The line under the list that counts it.
QString InactiveClientsCount(int listed);

// Lists and marks the inactive clients of the period; returns how many were listed. A
// failing statement ends the run where it is: the marks written up to then stay. The
// listed clients, in the list's order, are what Clientes then holds for "Imprimir".
int BuildInactiveClients(DataModule &dm, InactiveClientsView &view, const QDate &initial, const QDate &final,
                         const QString &letter);
