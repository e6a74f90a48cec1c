#pragma once
// The home-delivery route: one LISTENTR row per home delivery of a day within a span of
// hours, sorted by route and convênio, with what the rider collects, the delivery fee, the
// route's rider and whether a prescription must be retained.
#include "data/datamodule.h"
#include "reports/progress.h"

struct DeliveryRouteRequest {
    QString sessionUser;
    QString settleInQuoteOption; // "S": quotes instead of orders
    QString date;                // as typed, "dd/mm/yy"
    QString initialHour;         // as typed, "hh:nn"
    QString finalHour;
};

// A typed "hh:nn" as the statements take it; a text that is no hour ("  :  ", "25:00")
// raises ConversionError.
QString TypedHour(const QString &typed);

// The deliveries of the day (mm/dd/yy) between the two hours (hh:nn), both included.
QString DeliveryRouteStatement(const DeliveryRouteRequest &request, const QString &date, const QString &initialHour,
                               const QString &finalHour);

// Replaces the user's LISTENTR rows by the route. A date or hour that is not valid raises
// ConversionError before anything is shown or written.
void BuildDeliveryRoute(DataModule &dm, ProgressDisplay &progress, const DeliveryRouteRequest &request);
