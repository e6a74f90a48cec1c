/*
 * Fills an empty Firebird database with a repeatable demo pharmacy and writes a demo ZEPHIRON.INI.
 * GenerateDemoDatabase first runs the schema without its indexes. In one transaction it then
 * inserts reference data, clients, orders through OrderWriter, cash movements, a route day, lapsed
 * clients, stock lots and a few formulas costed at or above their price. It commits and only then
 * builds the indexes. Rows go through Inserter, which batches them per table into prepared EXECUTE
 * BLOCK statements and registers with the connection as HeldRows, so held rows are sent before any
 * other statement. Every draw comes from seeded Random instances, and several later phases take
 * seeds of their own so their output does not shift with the order count.
 */
#include "tools/demo_data.h"

#include "app/credential.h"
#include "app/session.h"
#include "app/settings.h"
#include "data/database.h"
#include "data/format.h"
#include "data/schema.h"
#include "platform/cp1252.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QTime>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <exception>
#include <initializer_list>
#include <optional>
#include <vector>

const DemoUser DemoManager{QStringLiteral("GERENTE"), QStringLiteral("1234")};
const DemoUser DemoCashier{QStringLiteral("CAIXA"), QStringLiteral("4321")};
const QString DemoStoreCnpj = QStringLiteral("12345678000195");
const QDate DemoRouteDay(2026, 11, 20);
const int DemoRouteDayOrders = 24;
const int DemoLapsedClients = 40;
// Four orders for each lapsed client plus 12 counter sales without a client record: 40 * 4 + 12 =
// 172.
const int DemoLapsedOrders = DemoLapsedClients * 4 + 12;

namespace {

// A small generator of our own, so that the same seed gives the same pharmacy everywhere.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    // An xorshift step with shifts 13, 7 and 17: the same seed always yields the same sequence,
    // independent of any library's distributions.
    uint64_t next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    // Takes a remainder, so n must be positive.
    int below(int n) { return int(next() % uint64_t(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    // Draws one of 10001 steps between lo and hi and rounds to cents: money(0.02, 4.5) with a draw
    // of 5000 gives 0.02 + 4.48 * 0.5 = 2.26.
    double money(double lo, double hi) { return qRound((lo + (hi - lo) * below(10001) / 10000.0) * 100) / 100.0; }
    template <typename T, size_t N> const T &pick(const std::array<T, N> &items) { return items[below(int(N))]; }
    template <typename T> const T &pick(const std::vector<T> &items) { return items[below(int(items.size()))]; }

private:
    uint64_t state_;
};

// The rows of one table waiting to go in one statement: an EXECUTE BLOCK prepared once whose
// parameters take the columns' own types, so that a row costs a round of binding and not a
// statement of its own.
class HeldTable {
public:
    HeldTable(const QString &table, const QStringList &columns)
        : table_(table), columns_(columns), width_(int(columns.size())), rowsPerBlock_(RowsPerBlock(table, columns))
    {
        // Reserves room for exactly one full block: rowsPerBlock_ rows of width_ values each.
        held_.reserve(size_t(rowsPerBlock_) * width_);
    }
    void add(std::initializer_list<QVariant> values)
    {
        // Only the count of values is checked; their order must match the columns given to the
        // constructor.
        Q_ASSERT(int(values.size()) == width_);
        held_.insert(held_.end(), values.begin(), values.end());
    }
    bool full() const { return int(held_.size()) >= rowsPerBlock_ * width_; }
    void send(Database &db)
    {
        if (held_.empty())
            return;
        // A full block reuses the statement prepared once in full_. A shorter tail, as at the end
        // of loading, gets a statement prepared for exactly that many rows, which is thrown away
        // after use.
        const int rows = int(held_.size()) / width_;
        std::optional<PreparedStatement> partial;
        PreparedStatement *block;
        if (rows == rowsPerBlock_) {
            if (!full_)
                full_.emplace(db.prepare(BlockText(table_, columns_, rows)));
            block = &*full_;
        } else {
            block = &partial.emplace(db.prepare(BlockText(table_, columns_, rows)));
        }
        // Parameters are numbered across rows, so row r, column c is parameter r * width + c,
        // matching the A0, A1... names BlockText gives.
        for (int i = 0; i < int(held_.size()); ++i)
            block->bind(i, held_[i]);
        // Cleared before execute, so a failing execute leaves nothing held to be sent a second
        // time.
        held_.clear();
        block->execute();
    }
    void drop() { held_.clear(); }

private:
    // As many rows as a statement's 64 kB of text take, at most 50.
    static int RowsPerBlock(const QString &table, const QStringList &columns)
    {
        // Dividing 60000 by the length of a one-row text bounds the rows: a one-row text of 1500
        // characters gives 40 rows. The result is kept between 1 and 50.
        return std::clamp(60000 / int(BlockText(table, columns, 1).size()), 1, 50);
    }
    // EXECUTE BLOCK (A0 TYPE OF COLUMN T.C = ?, ...) AS BEGIN INSERT INTO T (C, ...) VALUES (:A0, ...); ... END
    // A column given as "NAME TYPE" takes its value as TYPE, and the column converts it.
    static QString BlockText(const QString &table, const QStringList &columns, int rows)
    {
        QStringList columnNames, parameters, inserts;
        for (const QString &column : columns)
            columnNames << column.section(u' ', 0, 0);
        int n = 0;
        for (int r = 0; r < rows; ++r) {
            QStringList names;
            for (const QString &column : columns) {
                const QString name = QStringLiteral("A%1").arg(n++);
                // For COMPEDID, the entry "QDEESTOQUE DOUBLE PRECISION" is the 14th column, so in
                // the first row it yields "A13 DOUBLE PRECISION = ?". Every other column yields a
                // TYPE OF COLUMN parameter.
                const QString type = column.contains(u' ') ? column.section(u' ', 1)
                                                            : QStringLiteral("TYPE OF COLUMN %1.%2").arg(table, column);
                parameters << QStringLiteral("%1 %2 = ?").arg(name, type);
                names << u':' + name;
            }
            inserts << QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);")
                           .arg(table, columnNames.join(QStringLiteral(", ")), names.join(QStringLiteral(", ")));
        }
        return QStringLiteral("EXECUTE BLOCK (") + parameters.join(QStringLiteral(", ")) + QStringLiteral(") AS BEGIN ")
               + inserts.join(u' ') + QStringLiteral(" END");
    }

    QString table_;
    QStringList columns_;
    int width_;
    int rowsPerBlock_;
    std::vector<QVariant> held_;
    std::optional<PreparedStatement> full_;
};

// Inserts rows into one or more tables, many rows to a statement. The connection sends what
// is held before any other statement and before a commit (HeldRows), so whatever comes next
// sees the rows; a full block of one table goes alone, the other tables' rows staying held,
// so that every table's blocks stay full.
class Inserter : private HeldRows {
public:
    explicit Inserter(Database &db) : db_(db) {}
    Inserter(Database &db, const QString &table, const QStringList &columns) : db_(db) { addTable(table, columns); }
    Inserter(const Inserter &) = delete;
    Inserter &operator=(const Inserter &) = delete;
    // Sends what is still held; left through an error, the transaction is rolled back anyway.
    ~Inserter() noexcept(false)
    {
        // While unwinding, held rows are not sent, since a second exception thrown from a
        // destructor would terminate the program.
        if (std::uncaught_exceptions() == 0)
            sendHeldRows();
        // Deregisters from the connection whether or not the rows were sent.
        db_.releaseRows(this);
    }

    // The number of the table for row(table, ...).
    int addTable(const QString &table, const QStringList &columns)
    {
        // A deque keeps each HeldTable at its address as tables are added; the returned index is
        // what row() takes.
        tables_.emplace_back(table, columns);
        return int(tables_.size()) - 1;
    }
    void row(std::initializer_list<QVariant> values) { row(0, values); }
    void row(int table, std::initializer_list<QVariant> values)
    {
        HeldTable &held = tables_[size_t(table)];
        held.add(values);
        // Registering after every row marks this object as having rows the connection must send
        // before its next statement.
        db_.holdRows(this);
        if (held.full()) {
            // Released before a full block is sent, because send runs statements of its own. While
            // still registered, those statements would make the connection flush every table
            // first, sending the other tables' partial blocks.
            db_.releaseRows(this);
            held.send(db_);
            db_.holdRows(this);
        }
    }

private:
    void sendHeldRows() override
    {
        // Released first, so the sends below do not call back into this object.
        db_.releaseRows(this);
        for (HeldTable &held : tables_)
            held.send(db_);
    }
    void dropHeldRows() override
    {
        // Clears every table's held rows without sending them.
        for (HeldTable &held : tables_)
            held.drop();
    }

    Database &db_;
    std::deque<HeldTable> tables_;
};

const std::array<QString, 40> FirstNames = {
    "Maria", "José", "Ana", "João", "Antônio", "Francisca", "Luís", "Márcia", "Paulo", "Adriana",
    "Carlos", "Juliana", "Lúcia", "Sérgio", "Fernanda", "Rogério", "Patrícia", "André", "Cláudia", "Fábio",
    "Letícia", "Vinícius", "Sônia", "Mônica", "Cecília", "Otávio", "Beatriz", "Inês", "Raimundo", "Conceição",
    "Gabriel", "Helena", "Joaquim", "Lívia", "Marcelo", "Natália", "Rafael", "Simone", "Túlio", "Vânia"};
const std::array<QString, 36> Surnames = {
    "Silva", "Santos", "Oliveira", "Souza", "Lima", "Pereira", "Ferreira", "Costa", "Rodrigues", "Almeida",
    "Nascimento", "Araújo", "Gonçalves", "Ribeiro", "Carvalho", "Gomes", "Martins", "Rocha", "Barbosa", "Conceição",
    "D'Ávila", "D'Angelo", "Dall'Agnol", "Magalhães", "Brandão", "Simões", "Figueirêdo", "Assunção", "Galvão",
    "Peçanha", "Guimarães", "Falcão", "Camargo", "Loureiro", "Teixeira", "Vasconcelos"};
// Mixed case on purpose: vendors are stored upper-cased, and orders carry the mixed form as the
// receiver and the upper form, cut to 15, as the vendor.
const std::array<QString, 6> Attendants = {"Ana Paula", "BRUNO", "Carla", "DÉBORA", "Eduardo", "FERNANDA"};
const std::array<QString, 5> Convenios = {"Metalúrgica São José", "Banco do Povo", "Hospital Santa Cecília",
                                          "Prefeitura Municipal", "Colégio D'Ávila"};
const std::array<QString, 4> Representatives = {"Renata Moraes", "Cristiano Peixoto", "Solange D'Ávila",
                                                "Walter Brito"};
const std::array<QString, 4> Routes = {"Centro", "Zona Norte", "Zona Sul", "Zona Oeste"};
const std::array<QString, 4> Riders = {"Marcos", "Paulo Henrique", "Rogério", "Tiago"};
const std::array<QString, 6> PaymentMethods = {"Dinheiro", "Cartão de Crédito", "Cartão de Débito", "Cheque",
                                               "PIX", "Convênio"};
const std::array<QString, 6> Forms = {"Cápsulas", "Creme", "Loção", "Xarope", "Shampoo", "Gel"};
const std::array<QString, 8> Streets = {"Rua das Acácias", "Av. São João", "Rua Dom Pedro II", "Rua Sete de Setembro",
                                        "Av. Paulista", "Rua da Conceição", "Travessa Araújo", "Rua Quinze de Novembro"};
// Where the rider hands a home delivery over.
const std::array<QString, 3> DeliveryPlaces = {"Residência", "Trabalho", "Portaria"};
const std::array<QString, 5> Districts = {"Centro", "Vila Mariana", "Jardim América", "Santa Cecília", "Mooca"};

struct RawMaterial {
    QString code;
    QString name;
    QString unit;
    double price;     // sale price per unit
    double cost;      // purchase cost per unit
    bool controlled;
};

struct Product {
    QString code;
    QString name;
    double price;
    double cost;
};

const char *const RawMaterialNames[] = {
    "Ácido Ascórbico", "Ácido Fólico", "Ácido Hialurônico", "Ácido Glicólico", "Ácido Salicílico",
    "Cafeína Anidra", "Melatonina", "Minoxidil", "Finasterida", "Fluoxetina Cloridrato",
    "Sertralina", "Clonazepam", "Sibutramina", "Metformina", "Vitamina D3", "Vitamina B12",
    "Vitamina E", "Zinco Quelato", "Magnésio Dimalato", "Coenzima Q10", "Colágeno Hidrolisado",
    "Biotina", "Ômega 3", "Picolinato de Cromo", "Cúrcuma Longa", "Ginkgo Biloba", "Passiflora",
    "Valeriana", "Spirulina", "Centella Asiática", "Castanha da Índia", "Cáscara Sagrada",
    "Hidroquinona", "Tretinoína", "Cetoconazol", "Clobetasol", "Dexametasona", "Ureia",
    "Lactato de Amônio", "Alantoína", "Pantenol", "Óleo de Melaleuca", "Óxido de Zinco",
    "Excipiente Padrão", "Base Creme Lanette", "Base Gel Natrosol", "Xarope Simples", "Álcool Cetílico",
    "Glicerina", "Propilenoglicol", "Triancinolona", "Diazepam", "Bupropiona", "Topiramato",
    "Levotiroxina", "Espironolactona", "Tadalafila", "Sildenafila", "Losartana", "Atenolol"};
const char *const ControlledNames[] = {"Fluoxetina Cloridrato", "Sertralina", "Clonazepam", "Sibutramina",
                                        "Diazepam", "Bupropiona", "Topiramato", "Finasterida"};

RawMaterial MakeRawMaterial(Random &random, int number, const QString &name, bool controlled)
{
    RawMaterial m;
    // The code is MP followed by the number padded to four digits, so number 7 gives MP0007.
    m.code = QStringLiteral("MP%1").arg(number, 4, 10, QLatin1Char('0'));
    m.name = name;
    m.unit = random.pick(std::array<QString, 3>{"g", "mg", "ml"});
    m.cost = random.money(0.02, 4.5);
    // The sale price is the cost times 2.5 to 8.0, rounded to a tenth: cost 1.20 with a draw of 40
    // gives qRound(48) / 10 = 4.8.
    m.price = qRound(m.cost * random.between(25, 80)) / 10.0;
    m.controlled = controlled;
    return m;
}

bool IsControlled(const QString &name)
{
    for (const char *c : ControlledNames)
        if (name == QString::fromUtf8(c))
            return true;
    return false;
}

// The named raw materials and, once a pharmacy has more than 50 orders for each of them, one
// material for every 50 orders: the named ones again as other suppliers' grades ("Melatonina
// 61"). Those are drawn apart, so that smaller demos keep their materials.
std::vector<RawMaterial> MakeRawMaterials(Random &random, int orders)
{
    std::vector<RawMaterial> list;
    for (const char *name : RawMaterialNames) {
        const QString text = QString::fromUtf8(name);
        list.push_back(MakeRawMaterial(random, int(list.size()) + 1, text, IsControlled(text)));
    }
    const int named = int(list.size());
    // Extras draw from a generator of their own, so the main generator's position, and with it
    // everything drawn after the materials, does not depend on how many extras there are.
    Random more(20261214);
    // Extras appear only once orders / 50 exceeds the 60 named materials: 5000 orders give 100
    // materials, 40 of them extras.
    while (int(list.size()) < orders / 50) {
        const int number = int(list.size()) + 1;
        // Extras cycle through the named list: number 61 takes the first named material as its
        // base.
        const QString base = QString::fromUtf8(RawMaterialNames[(number - 1) % named]);
        // A grade is controlled exactly when its base material is.
        list.push_back(MakeRawMaterial(more, number, base + u' ' + QString::number(number), IsControlled(base)));
    }
    return list;
}

std::vector<Product> MakeProducts(Random &random)
{
    const char *names[] = {"Protetor Solar FPS 50", "Sabonete Líquido Íntimo", "Hidratante Corporal 400ml",
                           "Escova Dental Macia", "Fio Dental 50m", "Termômetro Digital", "Curativo Adesivo",
                           "Soro Fisiológico 500ml", "Álcool em Gel 70%", "Shampoo Anticaspa", "Repelente Spray",
                           "Vitamina C Efervescente", "Fralda Geriátrica M", "Luva de Procedimento",
                           "Colírio Lubrificante", "Pomada para Assaduras"};
    std::vector<Product> list;
    int n = 0;
    for (const char *name : names) {
        const double cost = random.money(2.0, 40.0);
        // Codes run from RV0001 upward, and each price is the cost times 1.6, rounded to cents.
        list.push_back({QStringLiteral("RV%1").arg(++n, 4, 10, QLatin1Char('0')), QString::fromUtf8(name),
                        qRound(cost * 1.6 * 100) / 100.0, cost});
    }
    return list;
}

QString PersonName(Random &random)
{
    QString name = random.pick(FirstNames) + u' ' + random.pick(Surnames);
    // A second surname is added 60% of the time, and the whole name is then cut to 40 characters.
    if (random.chance(60))
        name += u' ' + random.pick(Surnames);
    return name.left(40);
}

void InsertReferenceData(Database &db, Random &random, const std::vector<RawMaterial> &materials,
                         const std::vector<Product> &products)
{
    Inserter users(db, "USUARIOS", {"USUARIO", "CODIGO", "SENHA", "ACESSO", "LOGADO", "ESTACAO"});
    Inserter stations(db, "ESTACOES", {"ESTACAO", "DATBASNAM", "TIPO", "ATCAIXA", "EMUSO", "USUARIO", "CNPJ"});
    int code = 0;
    // The manager gets code 1 and station 01, and the cashier code 2 and station 02. Only the
    // manager's access letters are asked for with the financial test.
    for (const DemoUser &user : {DemoManager, DemoCashier}) {
        const QString station = QStringLiteral("%1").arg(++code, 2, 10, QLatin1Char('0'));
        users.row({EncodeCredential(user.name), QString::number(code), EncodeCredential(user.password),
                   AccessLettersFor(user.name, user.name == DemoManager.name), "N", station});
        // Each station's DATBASNAM is an INTERFAC folder carrying that station's own number.
        stations.row({station, QStringLiteral("C:\\ZEPHIRON\\INTERFAC%1").arg(station), "Balcão", "", "N",
                      user.name, DemoStoreCnpj});
    }

    // This runs while the user and station rows are still held, and the connection sends them
    // before the statement.
    db.execute(QStringLiteral(
        "INSERT INTO DADOSGER (FIRMA, FARMACIA, FARMACEUTICO, ENDERECO, NUMERO, CIDADE, ESTADO, INSCRICAOEST, CGC, "
        "TELEFONE, CRF_Q, CNPJ, CEP, BAIRRO, EMAIL, CABECALHO) VALUES ('Fórmula Viva Manipulação Ltda.', "
        "'Farmácia Fórmula Viva', 'Dra. Beatriz Simões - CRF-SP 45.123', 'Rua Sete de Setembro', '1020', "
        "'São Paulo', 'SP', '110.042.490.114', '%1', '(11) 3456-7890', '45123', '%1', '01310-100', 'Centro', "
        "'contato@formulaviva.com.br', 'Farmácia Fórmula Viva - Manipulação com carinho')")
                   .arg(DemoStoreCnpj));

    Inserter vendors(db, "TABVEND", {"CODIGOVENDEDOR", "VENDEDOR", "COMISSAO"});
    for (int i = 0; i < int(Attendants.size()); ++i)
        vendors.row({i + 1, Attendants[i].toUpper(), 0.0});

    Inserter convenios(db, "CONVENIO", {"CONVENIO"});
    for (const QString &c : Convenios)
        convenios.row({c});

    Inserter routes(db, "ROTAS", {"ROTA", "MOTOQUEIRO"});
    for (int i = 0; i < int(Routes.size()); ++i)
        routes.row({Routes[i], Riders[i]});

    Inserter components(db, "COMPONEN", {"CODIGO", "COMPONENTE", "GRUPO", "UNID", "CONTROLADA", "CUSTOUNITR",
                                         "MULTIPLICADOR", "PRECOR", "QDEESTOQUE", "ESTOQUECRITICO", "ESTOQUEMAXIMO",
                                         "FORNECEDOR", "USOCONTINUO", "FATORDILUICAO"});
    // The multiplier is normally price / cost. One material in ten instead gets a whole number
    // from 55 to 90, independent of its prices, and 15% get a dilution factor of 10.
    for (const RawMaterial &m : materials)
        components.row({m.code, m.name, "MP", m.unit, m.controlled ? "S" : "N", m.cost,
                        random.chance(10) ? random.between(55, 90) : m.price / m.cost, m.price,
                        double(random.between(0, 3000)), 200.0, 5000.0,
                        random.pick(std::array<QString, 3>{"Galena Química", "Fagron do Brasil", "Pharmaspecial"}),
                        random.chance(30) ? "S" : "N", random.chance(15) ? 10.0 : 1.0});
    for (const Product &p : products)
        components.row({p.code, p.name, "REV", "un", "N", p.cost, p.price / p.cost, p.price,
                        double(random.between(0, 120)), 10.0, 200.0, "Distribuidora Santa Cruz", "N", 1.0});

    Inserter lots(db, "ESTLOTE", {"CODIGO", "SALDOCORRENTE", "VALIDADE"});
    Inserter purchases(db, "COMPRAS", {"COMPONENTE", "DATA", "PRECOUNITR", "UNIDADE"});
    const QDate firstDay(2025, 1, 1);
    for (const RawMaterial &m : materials) {
        // One to three lots per material; all lots are deleted and rebuilt later by
        // InsertStockOfRawMaterials. Drawing them here still advances the generator.
        for (int lot = 0, n = random.between(1, 3); lot < n; ++lot)
            lots.row({m.code, double(random.between(0, 1500)), QDate(2026, 1, 1).addDays(random.between(0, 900))});
        // Purchases name the material rather than its code, at 90% to 115% of its cost.
        for (int buy = 0, n = random.between(2, 5); buy < n; ++buy)
            purchases.row({m.name, firstDay.addDays(random.between(0, 700)),
                           qRound(m.cost * random.between(90, 115)) / 100.0, m.unit});
    }

    Inserter doctors(db, "MEDICOS", {"NOME", "CRM", "REPRESENTANTE"});
    for (int i = 0; i < 30; ++i)
        doctors.row({QStringLiteral("Dr(a). ") + PersonName(random).left(33),
                     QStringLiteral("%1-SP").arg(random.between(20000, 190000)),
                     random.chance(75) ? random.pick(Representatives) : QString()});

    db.execute(QStringLiteral("INSERT INTO CURVABC (GRUPOA, GRUPOB, GRUPOC) VALUES (70, 90, 100)"));
    // The period literals are in month/day/year order.
    db.execute(QStringLiteral("INSERT INTO PERIODO (DATAINICIAL, DATAFINAL) VALUES ('11/01/26', '11/30/26')"));
}

struct Client {
    QString station;
    int code;
    QString name;
    QString phone;
    QString address;
};

std::vector<Client> InsertClients(Database &db, Random &random, int count)
{
    Inserter clients(db, "CLIENTES", {"ESTACAO", "CODIGO", "NOME", "FONE", "STATUS"});
    std::vector<Client> list;
    for (int i = 1; i <= count; ++i) {
        // Every generated client belongs to station 01 and is numbered from 1. Lapsed clients use
        // station 02, so the codes do not clash.
        Client c{QStringLiteral("01"), i, PersonName(random),
                 QStringLiteral("(11) 9%1-%2").arg(random.between(1000, 9999)).arg(random.between(1000, 9999)),
                 QStringLiteral("%1, %2").arg(random.pick(Streets)).arg(random.between(10, 2500))};
        clients.row({c.station, c.code, c.name, c.phone, QVariant()});
        list.push_back(c);
    }
    return list;
}

struct Doctor {
    QString name;
    QString crm;
};

// Writes orders with their formulas or items, their delivery and their payments, numbered
// per station.
class OrderWriter {
public:
    OrderWriter(Database &db, const std::vector<Client> &clients, const std::vector<RawMaterial> &materials,
                const std::vector<Product> &products);
    // One order taken on date, for a client drawn from the list unless one is given. With a
    // delivery day, the order goes to the client's home on that day.
    void write(Random &random, const QDate &date, const QDate &deliveryDay = QDate(), const Client *who = nullptr);

private:
    const std::vector<Client> &clients;
    const std::vector<RawMaterial> &materials;
    const std::vector<Product> &products;
    std::vector<Doctor> doctors;
    // The rows of an order's six tables, held together.
    Inserter rows;
    // Table numbers returned by addTable; write passes them to rows.row, and each value list must
    // follow that table's column order exactly.
    int pedidos, formulas, components, items, deliveries, payments;
    // The last order number of stations 01, 02 and 03, each counted on its own.
    std::array<int, 3> nextNumber = {0, 0, 0};
    // One counter for payment codes across all stations.
    int paymentCode = 0;
};

std::vector<Doctor> ReadDoctors(Database &db)
{
    std::vector<Doctor> doctors;
    for (const Row &r : db.query(QStringLiteral("select NOME, CRM from MEDICOS")))
        doctors.push_back({r.text("NOME"), r.text("CRM")});
    return doctors;
}

OrderWriter::OrderWriter(Database &db, const std::vector<Client> &clients, const std::vector<RawMaterial> &materials,
                         const std::vector<Product> &products)
    : clients(clients), materials(materials), products(products), doctors(ReadDoctors(db)), rows(db)
{
    pedidos = rows.addTable("PEDIDOS",
                     {"ESTACAO", "NPEDIDO", "NOME", "ENDER1", "FONE", "MEDICO", "ESTACAOCLIENTE", "CODIGOCLIENTE",
                      "DATAPEDIDO", "HORAPEDIDO", "RECEBIDOPOR", "ENTREGUEPOR", "DATAENTREGA", "HORAENTREGA",
                      "TIPOPEDIDO", "QDEFORMULAS", "PRECOFINAL", "PRECOTOTAL", "USASUBSTCONTR", "CRM", "CONVENIO",
                      "DESCPERC", "DESCONTO", "SINAL", "VALORRESTANTE", "VENCIMENTO", "PAGO", "DATAPAGAMENTO",
                      "PRONTO", "ENTREGUE", "IMPORTADO", "MATRICULA", "FORMAPAGAMENTO", "SITENTREGA", "CUSTO",
                      "VENDEDOR", "CAIXA", "CAIXAQ", "DATA_CONF_ENTREGA", "PACIENTE", "LABORATORIO"});
    formulas = rows.addTable("PEDIFORM",
                      {"ESTACAO", "NPEDIDO", "NFORMULA", "FORMAFARMA", "POSOLOGIA", "PRECOFORMULA", "QDECAPSULAS",
                       "QDEROTULOS", "TAMROTULO", "VALIDADE", "VOLUMETOTAL", "UNIDADE", "USO", "USASUBSTCONTR",
                       "PRONTO", "ENTREGUE", "IMPORTADO", "DATAPROXPED", "QUANTIDADEDIAS", "NOMEFORMULA",
                       "CUSTOFORMULA", "FORMULA"});
    components = rows.addTable("COMPEDID",
                        {"ESTACAO", "NPEDIDO", "NFORMULA", "COMPONENTE", "QDE", "UNID", "VALOR", "GRUPO", "ORDEM",
                         "CONTROLADA", "IMPORTADO", "CODIGOCOMP", "CUSTO",
                         // sent as the product itself, which the column rounds to cents
                         "QDEESTOQUE DOUBLE PRECISION"});
    items = rows.addTable("ITENS", {"ESTACAO", "NPEDIDO", "CODPROD", "GRUPO", "DESCRICAO", "UNIDADE", "CUSTOUNITR",
                                 "VALUNIT", "QDE", "VALTOT", "DESCPERC", "DESCDIN", "VALFINAL", "ORDEM", "CUSTOT",
                                 "IMPORTADO"});
    deliveries = rows.addTable("ENTREGAR", {"ESTACAO", "PEDIDO", "SEDEX_DOMICILIO", "NOME", "ENDERECO", "CIDADE",
                                         "ESTADO", "CEP", "TAXA", "DATA", "HORA", "FONE", "REFERENCIA", "ROTA"});
    payments = rows.addTable("PAGPEDID", {"ESTACAO", "NPEDIDO", "FORMAPAG", "VALOR", "NUMPARCELAS", "DATAPAGTO",
                                       "VALORPAGO", "CODPAGPED", "DATAVENC"});
}

void OrderWriter::write(Random &random, const QDate &date, const QDate &deliveryDay, const Client *who)
{
    const std::array<QString, 3> stations = {"01", "02", "03"};
    // The station is drawn first and its counter gives the number, so the third order drawn for
    // station 02 is number 3 there.
    const int s = random.below(3);
    const QString station = stations[s];
    const int number = ++nextNumber[s];
    const Client &client = who ? *who : random.pick(clients);
    const Doctor &doctor = random.pick(doctors);
    const QTime hour(random.between(8, 18), random.between(0, 59));
    const int kindRoll = random.below(100);
    // By roll: 0 to 79 Pedido, 80 to 91 Orçam, 92 to 96 Repos, 97 to 99 Próprio.
    const QString kind = kindRoll < 80 ? "Pedido" : kindRoll < 92 ? "Orçam" : kindRoll < 97 ? "Repos" : "Próprio";
    const int importRoll = random.below(100);
    // By roll: 0 to 65 M, 66 to 69 m, 70 to 91 R, 92 to 99 P. M and m orders get formulas; the
    // others get product items.
    const QString imported = importRoll < 66 ? "M" : importRoll < 70 ? "m" : importRoll < 92 ? "R" : "P";
    const QString attendant = random.pick(Attendants);
    const bool hasConvenio = random.chance(18);
    // Without an agreement the field is empty one time in three and "-" otherwise. "-" is later
    // written as an empty string, and an empty one, half the time, as NULL.
    const QString convenio = hasConvenio ? random.pick(Convenios) : random.pick(std::array<QString, 3>{"", "-", "-"});

    double total = 0, cost = 0;
    bool controlled = false;
    int formulaCount = 0;
    if (imported.toUpper() == u"M") {
        formulaCount = random.between(1, 3);
        for (int f = 1; f <= formulaCount; ++f) {
            // A pharmacy that stocks more than the named materials compounds richer formulas.
            const int componentCount =
                random.between(1, 4) + (materials.size() > std::size(RawMaterialNames) ? random.between(1, 3) : 0);
            double formulaCost = 0, formulaPrice = 0;
            QStringList names;
            std::vector<int> used;
            struct Part {
                const RawMaterial *material;
                double quantity, value, unitCost;
            };
            std::vector<Part> parts;
            for (int c = 0; c < componentCount; ++c) {
                int index = random.below(int(materials.size()));
                // A collision steps to the next index, wrapping round, so a formula never lists
                // the same material twice.
                while (std::find(used.begin(), used.end(), index) != used.end())
                    index = (index + 1) % int(materials.size());
                used.push_back(index);
                const RawMaterial &m = materials[index];
                const double quantity = random.between(1, 60) / 10.0;
                // Value and cost are rounded to cents per component: price 4.80 at quantity 2.5
                // gives 12.00.
                const double value = qRound(m.price * quantity * 100) / 100.0;
                const double unitCost = qRound(m.cost * quantity * 100) / 100.0;
                formulaCost += unitCost;
                formulaPrice += value;
                // controlled is declared once for the whole order and is only ever set, so the
                // order is marked S when any of its components is controlled.
                controlled = controlled || m.controlled;
                names << QStringLiteral("%1 %2%3").arg(m.name).arg(quantity).arg(m.unit);
                parts.push_back({&m, quantity, value, unitCost});
            }
            // A formula is never priced below 18.00, however cheap its components are.
            formulaPrice = std::max(formulaPrice, 18.0);
            const bool continuous = random.chance(15);
            const int labels = random.between(1, 2);
            const QString form = random.pick(Forms);
            const int dosesADay = random.between(1, 3);
            const int capsules = form == u"Cápsulas" ? random.between(30, 120) : 0;
            // What a component takes from stock: a capsule formula's quantity is per capsule.
            for (int c = 0; c < int(parts.size()); ++c) {
                const Part &part = parts[size_t(c)];
                const RawMaterial &m = *part.material;
                // The last value is what the component takes from stock: 0.5 per capsule over 60
                // capsules gives 30, and a non-capsule formula takes its quantity once.
                rows.row(components, {station, number, f, m.name, part.quantity, m.unit, part.value, "MP", c + 1,
                                      m.controlled ? "S" : "N", imported, m.code, part.unitCost,
                                      part.quantity * (capsules > 0 ? capsules : 1)});
            }
            rows.row(formulas, {station, number, f, form,
                          QStringLiteral("Tomar 1 dose %1 vez(es) ao dia").arg(dosesADay),
                          formulaPrice, capsules, labels,
                          random.chance(20) ? "ALO" : "PEQ", "90 dias", double(random.between(30, 200)),
                          form == u"Cápsulas" ? "cap" : "g", random.chance(85) ? "Interno" : "Externo",
                          controlled ? "S" : "N", "S", "N", imported,
                          continuous ? QVariant(date.addDays(random.pick(std::array<int, 3>{30, 60, 90})))
                                     : QVariant(QMetaType(QMetaType::QDate)),
                          continuous ? 30 : 0, names.first().left(50), formulaCost,
                          names.join(QStringLiteral(" + ")).left(250)});
            total += formulaPrice;
            cost += formulaCost;
        }
    } else {
        for (int i = 1, count = random.between(1, 3); i <= count; ++i) {
            // Starting from a random product and adding i, the items take consecutive products, so
            // with 16 products an order never repeats one. The codes get -1, -2 and -3 appended.
            const Product &p = products[(random.below(int(products.size())) + i) % products.size()];
            const double quantity = random.between(1, 3);
            rows.row(items, {station, number, p.code + QStringLiteral("-%1").arg(i), "REV", p.name, "un", p.cost,
                       p.price, quantity, p.price * quantity, 0.0, 0.0, p.price * quantity, i, p.cost * quantity,
                       imported});
            total += p.price * quantity;
            cost += p.cost * quantity;
        }
    }

    const double discountPct = random.chance(25) ? random.pick(std::array<int, 3>{5, 10, 15}) : 0;
    // discountPct is a percentage, so a total of 120.00 at 10 gives qRound(1200) / 100 = 12.00.
    const double discount = qRound(total * discountPct) / 100.0;
    const double finalPrice = total - discount;
    // Quotes are never paid. Agreement orders are paid 55% of the time and the others 82%.
    const bool paid = kind != u"Orçam" && random.chance(hasConvenio ? 55 : 82);
    const QDate payday = date.addDays(random.between(0, 12));
    // A quarter... more precisely, 30% of unpaid orders put down half the final price, rounded to
    // cents.
    const double downPayment = !paid && random.chance(30) ? qRound(finalPrice * 50) / 100.0 : 0.0;
    const QString method = hasConvenio ? "Convênio" : random.pick(PaymentMethods).left(40);
    // A given delivery day forces a home delivery.
    const bool home = random.chance(30) || deliveryDay.isValid();
    const int daysToDelivery = random.between(1, 3);
    const QDate deliveryDate = deliveryDay.isValid() ? deliveryDay : date.addDays(daysToDelivery);
    const QTime deliveryHour(random.between(8, 18), random.pick(std::array<int, 4>{0, 15, 30, 45}));
    const QVariant nullDate(QMetaType(QMetaType::QDate));

    rows.row(pedidos, {station, number, client.name, client.address, client.phone, doctor.name, client.station,
                 client.code, date, hour, attendant, random.chance(50) ? attendant : random.pick(Attendants),
                 deliveryDate, deliveryHour, kind, formulaCount, finalPrice, total, controlled ? "S" : "N",
                 doctor.crm, convenio.isEmpty() && random.chance(50) ? QVariant(QMetaType(QMetaType::QString))
                                                                      : QVariant(convenio == u"-" ? "" : convenio),
                 discountPct, discount, downPayment, paid ? 0.0 : finalPrice - downPayment,
                 hasConvenio ? QVariant(date.addMonths(1)) : nullDate, paid ? "S" : "N",
                 paid ? QVariant(payday) : nullDate, "S", paid ? "S" : "N", imported,
                 hasConvenio ? QStringLiteral("%1").arg(random.between(1000, 99999)) : QString(), method,
                 home ? "D" : "B", cost, attendant.toUpper().left(15), "CAIXA 1", paid ? "CAIXA 1" : "",
                 home && paid ? QVariant(deliveryDate) : nullDate, client.name,
                 home ? QVariant(DeliveryPlaces[number % DeliveryPlaces.size()]) : QVariant()});

    // Counter orders still get a delivery row one time in ten, typed S or B and without a fee.
    if (home || random.chance(10)) {
        const int route = random.below(int(Routes.size()));
        rows.row(deliveries, {station, number, home ? "D" : random.pick(std::array<QString, 2>{"S", "B"}), client.name,
                        client.address, "São Paulo", "SP",
                        QStringLiteral("0%1-%2").arg(random.between(1000, 5999)).arg(random.between(100, 999)),
                        home ? random.pick(std::array<double, 4>{5.0, 7.5, 10.0, 12.0}) : 0.0, deliveryDate,
                        deliveryHour, client.phone, random.pick(Districts), Routes[route]});
    }
    // A payment is written for a paid order or a down payment. A fifth of paid orders are split in
    // two, the first part half the amount rounded to cents and the second taking what remains.
    if (paid || downPayment > 0) {
        const double amount = paid ? finalPrice : downPayment;
        const bool split = paid && random.chance(20);
        const double first = split ? qRound(amount * 50) / 100.0 : amount;
        rows.row(payments, {station, number, method.left(30), first, split ? 2 : 1, payday, first, ++paymentCode,
                      hasConvenio ? QVariant(date.addMonths(1)) : QVariant(payday)});
        if (split)
            rows.row(payments, {station, number, random.pick(PaymentMethods).left(30), amount - first, 1, payday,
                           amount - first, ++paymentCode, payday});
    }
}

void InsertOrders(Random &random, int orders, OrderWriter &writer)
{
    const QDate firstDay(2025, 12, 1);
    // days counts both ends, 376 here. Order n falls n * days / orders days in, so the orders run
    // in date order: with 1000 orders, order 500 falls 188 days in. The 64-bit product keeps n *
    // days from overflowing.
    const int days = int(firstDay.daysTo(QDate(2026, 12, 11))) + 1;
    for (int n = 0; n < orders; ++n)
        writer.write(random, firstDay.addDays(qint64(n) * days / orders));
}

// A full delivery round: orders of the two days before, all delivered at home on the route
// day. Drawn apart, so that the rest of the pharmacy stays as it is whatever its size.
void InsertRouteDay(OrderWriter &writer)
{
    Random random(20261120);
    // The separate seed keeps these orders the same whatever the order count, although their
    // numbers continue each station's count.
    for (int n = 0; n < DemoRouteDayOrders; ++n)
        writer.write(random, DemoRouteDay.addDays(-1 - n % 2), DemoRouteDay);
}

// Clients who stopped coming, for the report of the tab "Clientes": registered at the
// second counter, each ordered every two to five weeks until a last order between April
// and September 2026, and never again. And counter sales to people without a client
// record. Drawn apart, like the route day.
void InsertLapsedClients(Database &db, OrderWriter &writer)
{
    Random random(20260315);
    // These client rows are held by their own Inserter, apart from the writer's tables.
    Inserter records(db, "CLIENTES", {"ESTACAO", "CODIGO", "NOME", "FONE", "STATUS"});
    for (int code = 1; code <= DemoLapsedClients; ++code) {
        const QString phone = random.chance(70) ? QStringLiteral("(11) 9%1").arg(random.between(1000, 9999))
                                                : QStringLiteral("(11) %1").arg(random.between(2000, 5999));
        const Client client{QStringLiteral("02"), code, PersonName(random),
                            phone + u'-' + QString::number(random.between(1000, 9999)),
                            QStringLiteral("%1, %2").arg(random.pick(Streets)).arg(random.between(10, 2500))};
        records.row({client.station, client.code, client.name, client.phone, QVariant()});
        std::array<QDate, 4> days;
        // The last order falls within 182 days of the start, and each of the three before it steps
        // back 14 to 35 days.
        days.back() = QDate(2026, 4, 1).addDays(random.between(0, 182));
        for (int k = int(days.size()) - 2; k >= 0; --k)
            days[k] = days[k + 1].addDays(-random.between(14, 35));
        for (const QDate &day : days)
            writer.write(random, day, QDate(), &client);
    }
    // The writer takes a client key for every order: these lose theirs.
    for (int n = 0; n < DemoLapsedOrders - DemoLapsedClients * 4; ++n) {
        // Counter sales use station "--" so that the UPDATE below can find them; their code 0
        // never matches a client.
        const Client counter{QStringLiteral("--"), 0, PersonName(random), QString(), QStringLiteral("Balcão")};
        writer.write(random, QDate(2026, 1, 5).addDays(random.between(0, 150)), QDate(), &counter);
    }
    // As a statement of its own, the UPDATE makes the connection first send the held orders, so
    // the UPDATE sees them.
    db.execute(QStringLiteral(
        "UPDATE PEDIDOS SET ESTACAOCLIENTE = NULL, CODIGOCLIENTE = NULL WHERE ESTACAOCLIENTE = '--'"));
}

void InsertCashMovements(Database &db, Random &random)
{
    Inserter cash(db, "MOVCAIXA", {"DATAMOV", "ENTRADASAIDA", "FORMAPAG", "VALOR"});
    for (QDate day(2025, 12, 1); day <= QDate(2026, 12, 11); day = day.addDays(1)) {
        // dayOfWeek 7 is Sunday, which has no movements.
        if (day.dayOfWeek() == 7)
            continue;
        // Every working day gets one entry per method except the agreement, five in all, and 40%
        // of days also get one withdrawal.
        for (const QString &method : PaymentMethods)
            if (method != u"Convênio")
                cash.row({day, "Entrada", method, random.money(80, 2500)});
        if (random.chance(40))
            cash.row({day, "Saída", random.pick(std::array<QString, 2>{"Dinheiro", "PIX"}), random.money(20, 600)});
    }
}

// What the formulas took from stock, and lots sized to it: some materials run short within
// the month (the purchase suggestion has something to buy), others last for months, a few
// have only expired lots. Drawn apart, like the route day, so that the rest of the
// pharmacy stays as it is.
void InsertStockOfRawMaterials(Database &db, const std::vector<RawMaterial> &materials)
{
    QHash<QString, double> consumed;
    // Sums what each material took from stock in orders and own-use orders, leaving quotes and
    // replacements out. Grouping by material name matches how the lookup below finds it.
    for (const Row &r : db.query(QStringLiteral(
             "SELECT c.COMPONENTE, SUM(c.QDEESTOQUE) Q FROM COMPEDID c JOIN PEDIDOS p ON p.ESTACAO = c.ESTACAO AND "
             "p.NPEDIDO = c.NPEDIDO WHERE p.TIPOPEDIDO IN ('Pedido', 'Próprio') GROUP BY c.COMPONENTE")))
        consumed.insert(r.text("COMPONENTE"), r.number("Q"));

    // The lots inserted with the reference data are replaced by these.
    db.execute(QStringLiteral("DELETE FROM ESTLOTE"));
    Inserter lots(db, "ESTLOTE", {"CODIGO", "SALDOCORRENTE", "VALIDADE"});
    Random random(20261213);
    const QDate lastDay(2026, 12, 11);
    for (const RawMaterial &m : materials) {
        // The suggestion's default period is the two years before today.
        const double daily = consumed.value(m.name) / 729;
        const bool onlyExpired = random.chance(10);
        const int days = random.between(5, 80);
        const int count = random.between(1, 3);
        for (int lot = 0; lot < count; ++lot) {
            // The lots share the days of stock: 2 a day over 60 days in 3 lots gives 40 in each.
            const double balance = onlyExpired ? random.between(10, 400) : qRound(daily * days / count * 100) / 100.0;
            const QDate validity = onlyExpired ? lastDay.addDays(-random.between(10, 300))
                                               : lastDay.addDays(random.between(120, 700));
            lots.row({m.code, balance, validity});
        }
        // 30% of materials also get one expired lot on top of the others.
        if (random.chance(30))
            lots.row({m.code, double(random.between(10, 400)), lastDay.addDays(-random.between(10, 300))});
    }
}

// A few formulas sold at cost or below it, as every pharmacy has: a staff order at cost
// price, a formula quoted before its raw materials went up. Only their costs change (the
// components', the formula's and the order's), so prices, totals and payments stay as they
// are; drawn apart, so that the rest of the pharmacy stays as it is.
void CostSomeFormulasAtOrAbovePrice(Database &db)
{
    Random random(20261130);
    PreparedStatement component = db.prepare(QStringLiteral(
        "UPDATE COMPEDID SET CUSTO = ? WHERE ESTACAO = ? AND NPEDIDO = ? AND NFORMULA = ? AND COMPONENTE = ?"));
    PreparedStatement formula = db.prepare(
        QStringLiteral("UPDATE PEDIFORM SET CUSTOFORMULA = ? WHERE ESTACAO = ? AND NPEDIDO = ? AND NFORMULA = ?"));
    // The order's cost is recomputed as the sum of its formulas' costs, after the formula update
    // has run.
    PreparedStatement order = db.prepare(QStringLiteral(
        "UPDATE PEDIDOS P SET CUSTO = (SELECT SUM(F.CUSTOFORMULA) FROM PEDIFORM F WHERE F.ESTACAO = P.ESTACAO AND "
        "F.NPEDIDO = P.NPEDIDO) WHERE ESTACAO = ? AND NPEDIDO = ?"));
    const Rows formulas = db.query(QStringLiteral(
        "SELECT ESTACAO, NPEDIDO, NFORMULA, PRECOFORMULA, CUSTOFORMULA FROM PEDIFORM ORDER BY ESTACAO, NPEDIDO, NFORMULA"));
    PreparedStatement partsOf = db.prepare(QStringLiteral(
        "SELECT COMPONENTE, CUSTO FROM COMPEDID WHERE ESTACAO = ? AND NPEDIDO = ? AND NFORMULA = ? ORDER BY ORDEM"));
    for (const Row &f : formulas) {
        const int roll = random.below(1000);
        const double price = f.number("PRECOFORMULA");
        const double oldCost = f.number("CUSTOFORMULA");
        // Rolls below 16 out of 1000 are taken. A formula without cost is skipped, because its
        // components are scaled by cost / oldCost.
        if (roll >= 16 || oldCost <= 0)
            continue;
        // Rolls 0 to 5 cost exactly the price; rolls 6 to 15 cost 2% to 18% more than it.
        const double cost = roll < 6 ? price : qRound(price * random.between(102, 118)) / 100.0;
        const QString station = f.text("ESTACAO");
        const int number = f.integer("NPEDIDO");
        const int n = f.integer("NFORMULA");
        partsOf.bind(0, station);
        partsOf.bind(1, number);
        partsOf.bind(2, n);
        const Rows parts = partsOf.query();
        // Each component dearer in proportion; the dearest takes the cents that rounding leaves.
        std::vector<double> costs;
        double sum = 0;
        for (const Row &part : parts) {
            // Each component is scaled by cost / oldCost: 3.00 in a formula going from 10.00 to
            // 20.00 becomes 6.00.
            costs.push_back(qRound(part.number("CUSTO") * cost / oldCost * 100) / 100.0);
            sum += costs.back();
        }
        // A formula without component rows keeps its cost.
        if (costs.empty())
            continue;
        double &dearest = *std::max_element(costs.begin(), costs.end());
        // Adding cost - sum to the dearest component makes the components add up to the new
        // formula cost.
        dearest = qRound((dearest + cost - sum) * 100) / 100.0;
        for (size_t i = 0; i < parts.size(); ++i) {
            component.bind(0, costs[i]);
            component.bind(1, station);
            component.bind(2, number);
            component.bind(3, n);
            component.bind(4, parts[i].text("COMPONENTE"));
            component.execute();
        }
        formula.bind(0, cost);
        formula.bind(1, station);
        formula.bind(2, number);
        formula.bind(3, n);
        formula.execute();
        order.bind(0, station);
        order.bind(1, number);
        order.execute();
    }
}

QString IniLine(const QString &label, const QString &value)
{
    return label + u' ' + value + QStringLiteral("\r\n");
}

// Times the phases of the generation for whoever asked.
class PhaseClock {
public:
    explicit PhaseClock(const DemoPhaseDone &done) : done_(done) { timer_.start(); }
    void ended(const QString &phase)
    {
        // restart gives the milliseconds since the previous phase ended, or since construction for
        // the first phase.
        if (done_)
            done_(phase, timer_.restart());
    }

private:
    // Only a reference is kept, so the DemoPhaseDone passed in must outlive the clock.
    const DemoPhaseDone &done_;
    QElapsedTimer timer_;
};

bool IsCreateIndex(const QString &statement)
{
    return statement.startsWith(QStringLiteral("CREATE INDEX"), Qt::CaseInsensitive);
}

} // namespace

void GenerateDemoDatabase(Database &db, int orders, const DemoPhaseDone &phaseDone)
{
    PhaseClock clock(phaseDone);
    // The indexes of the schema are built once over the loaded rows, which costs far less
    // than keeping them up to date row by row; the loading reads only by primary keys.
    const QStringList schema = SplitSqlScript(SchemaScript());
    // Every statement except CREATE INDEX runs before the transaction begins.
    for (const QString &statement : schema)
        if (!IsCreateIndex(statement))
            db.execute(statement);
    clock.ended(QStringLiteral("tabelas"));
    Random random(20261212);
    const std::vector<RawMaterial> materials = MakeRawMaterials(random, orders);
    const std::vector<Product> products = MakeProducts(random);
    db.begin();
    try {
        InsertReferenceData(db, random, materials, products);
        // One client for every four orders (at least 200); beyond 3,750 orders, one for every five.
        const std::vector<Client> clients =
            InsertClients(db, random, std::max({200, std::min(orders / 4, 750), orders / 5}));
        clock.ended(QStringLiteral("cadastros e clientes"));
        {
            OrderWriter writer(db, clients, materials, products);
            InsertOrders(random, orders, writer);
            clock.ended(QStringLiteral("pedidos"));
            // Cash movements use the main generator, so unlike the route day and the lapsed
            // clients they change with the order count.
            InsertCashMovements(db, random);
            InsertRouteDay(writer);
            InsertLapsedClients(db, writer);
        }
        clock.ended(QStringLiteral("caixa, rota e clientes inativos"));
        InsertStockOfRawMaterials(db, materials);
        clock.ended(QStringLiteral("estoque de matérias-primas"));
        CostSomeFormulasAtOrAbovePrice(db);
        clock.ended(QStringLiteral("fórmulas a preço de custo"));
        db.commit();
        clock.ended(QStringLiteral("commit"));
    } catch (...) {
        // Any exception rolls back and is rethrown; Inserters being unwound do not send their held
        // rows.
        db.rollback();
        throw;
    }
    // The indexes are built after the commit, over the loaded rows.
    for (const QString &statement : schema)
        if (IsCreateIndex(statement))
            db.execute(statement);
    clock.ended(QStringLiteral("índices"));
}

void WriteDemoIni(const QString &folder)
{
    // Each setting is a label, a space, its value and CRLF; the central server label gets an empty
    // value, and so does the Excel path.
    const QString text = IniLine(CentralServerLabel, QString()) + IniLine(SettleInQuoteLabel, "N")
                         + IniLine(AbcMultiplierLabel, "50") + IniLine(ExcelPathLabel, QString())
                         + IniLine(CommissionPctLabel, "5");
    QDir().mkpath(folder); // a user's first ZEPHIRON.INI goes into a folder that may not exist yet
    QFile file(QDir(folder).filePath(IniFileName));
    // Written in Windows-1252; failing to open or write raises with a Portuguese message naming
    // the file.
    if (!file.open(QIODevice::WriteOnly) || file.write(ToWindows1252(text)) < 0)
        throw std::runtime_error(QStringLiteral("Não foi possível gravar %1").arg(file.fileName()).toStdString());
}
