#pragma once
#include <algorithm>
#include <deque>
#include <functional>
// The data module DM: the two connections, the cached datasets of the reports and the
// handlers that give new rows their keys and load the detail rows of an order.
#include "data/clientdataset.h"
#include "data/database.h"

#include <QString>

// Where the data module writes its diagnostic lines (the status view Memo1).
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void appendLine(const QString &line) = 0;
};

// The row of CDS2 a staging row was made from, as it was then: its rows go to the server
// in blocks, and a refused row is described after CDS2 has moved on.
class SourceRow {
public:
    SourceRow() = default;
    SourceRow(QStringList columns, QList<QVariant> values) : columns_(std::move(columns)), values_(std::move(values)) {}
    bool has(const QString &column) const { return columns_.contains(column, Qt::CaseInsensitive); }
    // A null reads as empty text or 0, as a dataset's field does.
    QVariant value(const QString &column) const;
    QString text(const QString &column) const { return value(column).toString(); }
    double number(const QString &column) const { return value(column).toDouble(); }
    QDate date(const QString &column) const;
    bool isNull(const QString &column) const { return value(column).isNull(); }

private:
    QStringList columns_;
    QList<QVariant> values_;
};

class DataModule {
public:
    DataModule();
    DataModule(const DataModule &) = delete;
    DataModule &operator=(const DataModule &) = delete;

    Database sqlcon1;
    Database sqlcon2;

    ClientDataset Pedidos;
    ClientDataset Pediform;
    ClientDataset Compedid;
    ClientDataset Entregar;
    ClientDataset Itens;
    ClientDataset PagPedid;
    ClientDataset DadosGer;
    ClientDataset Estacoes;
    ClientDataset Usuarios;
    ClientDataset ParamEsp;
    ClientDataset ListEntr;
    ClientDataset ListPed;
    ClientDataset FeConv;
    ClientDataset Indicacoes;
    ClientDataset Sugest;
    // The dates of the last purchase suggestion, for its heading: computed, not read.
    ClientDataset SugestPeriodo;
    ClientDataset MCaixaPorFP;
    ClientDataset Clientes;
    ClientDataset RelComis;
    ClientDataset TabVend;
    ClientDataset ComponI;
    // The share limits of the ABC classes, for the curve's chart.
    ClientDataset CurvAbc;
    // The average ticket's figures for its print: the shop's (one row) and each attendant's.
    // Computed, not read.
    ClientDataset TicketGeral;
    ClientDataset TicketAtend;
    ClientDataset CDS2;

    // Plain queries: statements whose rows are read directly.
    ClientDataset SQLQuery1;
    ClientDataset SQLQuery2; // the source of CDS2: CDS2 runs its statement
    ClientDataset SQLQuery4; // on sqlcon2
    ClientDataset SQLQuery5;

    // The last key look-up's maximum; new rows get LastKeyValue + 1.
    int LastKeyValue = 0;

    // The signed-in user, kept current by the window: what the refused-row diagnostic of
    // RP_FECONV names, and whose rows the builders without a user in their request stage.
    QString sessionUser;
    QString reportTitle;
    LogSink *log = nullptr;
    // A refused RP_FECONV row that the log cannot describe (its CDS2 row lacks a column the
    // description needs): the build describes it here, with the row's place among the rows it
    // staged, and goes on. Unset, the refusal is the build's error.
    using FeConvRefusalDescription = std::function<void(const SourceRow &, int place, const DatabaseError &)>;
    FeConvRefusalDescription undescribedFeConvRefusal;

    // Runs "Select Max(key) as MAIOR from table" and keeps the result in LastKeyValue
    // (0 for an empty table; guarded, 0 also when the column cannot be read).
    void KeyLookup(const QString &statement, const QString &column = QStringLiteral("MAIOR"), bool guarded = true);
    // Sets CDS2's statement (through SQLQuery2) and opens it.
    void OpenCDS2(const QString &statement);

private:
    void wireKeys();
    void wireDetails();
    void wireDisplayFormats();
    void LoadOrderDetails();
    void LoadComponents();
    void WriteFeConvDiagnostic(const SourceRow &source, const DatabaseError &refusal);
    ApplyErrorAction FeConvRefused(ClientDataset &row, const DatabaseError &error);
    void CarryFeConvSource();
    SourceRow FeConvSource(int place) const;

    // Keys are read once while a dataset is open and then counted locally; a key that
    // another workstation took meanwhile is read again and the row retried.
    struct KeyCounter {
        QString statement;
        QString column;
        bool guarded = true; // an unreadable maximum counts as 0
        bool known = false;  // the maximum was read while the dataset is open
        int lastGiven = 0;
        // The last keys given, of rows that may still be on their way to the server.
        std::deque<int> recent;
        bool gave(int key) const { return std::find(recent.begin(), recent.end(), key) != recent.end(); }
    };
    void GiveNextKey(ClientDataset &dataset, KeyCounter &counter, const QString &field);
    ApplyErrorAction RetryOnTakenKey(ClientDataset &dataset, KeyCounter &counter, const QString &field,
                                     const DatabaseError &error);
    KeyCounter paramEspKeys_;
    KeyCounter listEntrKeys_;
    KeyCounter listPedKeys_;
    KeyCounter feConvKeys_;
    // The CDS2 rows of the RP_FECONV rows not yet surely on the server, by their place.
    std::deque<std::pair<int, QList<QVariant>>> feConvSources_;
    QStringList feConvSourceColumns_;
};

// Describes the undescribed RP_FECONV refusals of one build, and forgets the description after it.
class DescribingFeConvRefusals {
public:
    DescribingFeConvRefusals(DataModule &dm, DataModule::FeConvRefusalDescription describe)
        : dm_(dm)
    {
        dm_.undescribedFeConvRefusal = std::move(describe);
    }
    ~DescribingFeConvRefusals() { dm_.undescribedFeConvRefusal = nullptr; }
    DescribingFeConvRefusals(const DescribingFeConvRefusals &) = delete;
    DescribingFeConvRefusals &operator=(const DescribingFeConvRefusals &) = delete;

private:
    DataModule &dm_;
};

// The data module of the running program, created first at start-up.
DataModule &DM();
void CreateDM();
void DestroyDM();

bool IsDuplicateKeyError(const DatabaseError &error);
