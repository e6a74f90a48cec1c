/*
 * Writes the rows a test needs straight into a test database. Users and workstations each go in as
 * a single INSERT built as text. Orders go through one prepared statement inside a transaction of
 * their own. ConnectTo only configures the data module's main connection from the fixture's
 * database string and inserts nothing.
 */
#include "tests/support/users.h"

#include "app/credential.h"
#include "app/session.h"
#include "data/connections.h"
#include "data/datamodule.h"
#include "data/format.h"
#include "tests/support/testdb.h"

void AddUser(Database &db, const QString &name, const QString &password, const QString &access)
{
    // Name and password are stored in their EncodeCredential form, while the access letters are
    // only quoted with SqlQuote.
    db.execute("INSERT INTO USUARIOS (USUARIO, SENHA, ACESSO) VALUES ('" + EncodeCredential(name) + "', '"
               + EncodeCredential(password) + "', '" + SqlQuote(access) + "')");
}

void AddUser(Database &db, const QString &name, const QString &password, bool financial)
{
    // The access letters come from AccessLettersFor, given the name and whether the user must also
    // pass the financial test.
    AddUser(db, name, password, AccessLettersFor(name, financial));
}

void AddWorkstation(Database &db, const QString &code, const QString &user, const QString &cnpj,
                    const QString &databaseName)
{
    db.execute("INSERT INTO ESTACOES (ESTACAO, DATBASNAM, USUARIO, CNPJ) VALUES ('" + code + "', '"
               + SqlQuote(databaseName) + "', '" + SqlQuote(user) + "', '" + cnpj + "')");
}

void ConnectTo(DataModule &dm, const TestDatabase &fixture)
{
    dm.sqlcon1.configure(MainConnectionParams(fixture.databaseString()));
}

void AddOrders(Database &db, int count)
{
    // All the orders go in one transaction, committed once after the loop.
    db.begin();
    PreparedStatement insert = db.prepare(
        "INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, NOME, RECEBIDOPOR, DATAPEDIDO, TIPOPEDIDO, QDEFORMULAS, PRECOTOTAL, "
        "DESCONTO, PRECOFINAL, SINAL, VALORRESTANTE, DATAPAGAMENTO, IMPORTADO) VALUES ('01', ?, ?, ?, ?, 'Pedido', 1, "
        "10, 0, 10, 0, 0, ?, 'M')");
    for (int n = 1; n <= count; ++n) {
        // The day cycles by n % 30: order 1 falls on day 2, order 29 on day 30 and order 30 on day
        // 1.
        const QDate day(2026, 11, 1 + n % 30);
        insert.bind(0, n);
        insert.bind(1, QStringLiteral("Cliente %1").arg(n));
        // Odd order numbers go to one attendant and even numbers to the other.
        insert.bind(2, n % 2 ? QStringLiteral("ANA PAULA") : QStringLiteral("BRUNO"));
        insert.bind(3, day);
        insert.bind(4, day);
        insert.execute();
    }
    db.commit();
}
