#pragma once
// The average ticket: what a paid compounding order brings in on average over a period,
// for the shop and for each attendant, as a fixed-width text.
#include "data/datamodule.h"
#include "reports/progress.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

// The lines of the report; empty when the build stopped with a message (a refused period,
// or no paid order in it). The same figures go to dm.TicketGeral and dm.TicketAtend for the
// print, which are closed when the build stops.
QStringList BuildAverageTicket(DataModule &dm, WaitDisplay &wait, const QDate &initial, const QDate &final,
                               const QDateTime &now);
