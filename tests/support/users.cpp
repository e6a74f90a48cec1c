#include "tests/support/users.h"

#include "app/credential.h"
#include "app/session.h"
#include "data/connections.h"
#include "data/datamodule.h"
#include "data/format.h"
#include "tests/support/testdb.h"

void AddUser(Database &db, const QString &name, const QString &password, const QString &access)
{
    db.execute("INSERT INTO USUARIOS (USUARIO, SENHA, ACESSO) VALUES ('" + EncodeCredential(name) + "', '"
               + EncodeCredential(password) + "', '" + SqlQuote(access) + "')");
}

void AddUser(Database &db, const QString &name, const QString &password, bool financial)
{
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
