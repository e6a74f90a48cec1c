#pragma once
// The demo database: a deterministic, coherent pharmacy with a few years' worth of
// orders, formulas, deliveries, payments and cash movements.
#include <QDate>
#include <QString>

#include <functional>

class Database;

// Counts up whenever the generator writes different rows or tables: a demo database made by
// an older generator is made again by "korvinet-demo --if-missing".
constexpr int DemoDataVersion = 4;

struct DemoUser {
    QString name;
    QString password;
};
extern const DemoUser DemoManager;   // signs in with every report
extern const DemoUser DemoCashier;   // no financial reports
extern const QString DemoStoreCnpj;
// A Friday with a full round of home deliveries on every route, on top of the orders.
extern const QDate DemoRouteDay;
extern const int DemoRouteDayOrders;
// Clients who ordered for some months of 2026 and then stopped, and counter sales to
// people without a client record: DemoLapsedOrders more orders.
extern const int DemoLapsedClients;
extern const int DemoLapsedOrders;

// Creates the schema's tables in an empty database and fills them; `orders` scales the
// order-related tables (DemoRouteDayOrders more orders make the route day, DemoLapsedOrders
// those of the clients who stopped coming). phaseDone, when given, hears each phase's name
// and milliseconds as it ends.
using DemoPhaseDone = std::function<void(const QString &phase, qint64 ms)>;
void GenerateDemoDatabase(Database &db, int orders, const DemoPhaseDone &phaseDone = {});
// Writes ZEPHIRON.INI into folder (empty central address: the embedded demo database).
void WriteDemoIni(const QString &folder);
