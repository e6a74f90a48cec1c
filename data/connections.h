#pragma once
// The parameters of the two connections of the data module.
#include "data/database.h"

extern const QString ConnectionPassword;

// sqlcon1: the main connection, on databasePath until sign-in re-points it.
ConnectionParams MainConnectionParams(const QString &databasePath);

// sqlcon2: the ABC curve's working copy. It keeps its given parameters except its
// database, which is a database of its own on this machine, so that the working copy
// can never be the pharmacy's operational COMPONEN table.
extern const QString WorkingCopyDatabase;
ConnectionParams SecondConnectionParams();
// Creates the working copy's database with its COMPONEN table when it is missing.
void PrepareWorkingCopyDatabase(const Database &sqlcon2);
