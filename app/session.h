#pragma once
// The values sign-in leaves for the rest of the run.
#include "reports/workflow.h"

#include <QString>

struct Session {
    QString SessionUser;     // upper case, at most 60 characters; before sign-in the logon name
    QString SessionAccess;   // the user's access letters, at most 40 characters
    QString WorkstationCode; // at most 2 characters
    QString StoreCnpj;       // at most 18 characters
};

Session &AppSession();
ReportWorkflow &AppWorkflow();

// The access test: the character at position (from 1), less offset modulo 256, is the
// first letter of the upper-cased name; a position beyond the text fails.
bool AccessTestPasses(const QString &access, int position, int offset, const QString &upperName);
// Access letters (40 characters) that pass the use test and, when asked, the financial test,
// for the user administration of the demo and of tests.
QString AccessLettersFor(const QString &upperName, bool financial);
// "  Relatório Padrão  -  Usuário: "NAME"   Estação: 01  Loja: 12.345.678/0001-95"
QString SignedInCaption(const QString &user, const QString &workstation, const QString &cnpj);
