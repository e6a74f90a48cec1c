#pragma once
// What every builder re-reads first: the user's PARAMESP row, with the period that
// "Montar Relatório" has just stored there.
#include "data/datamodule.h"

// The 56-hyphen line that separates the entries of the log.
extern const QString LogRule;

struct UserPeriod {
    QString initial;     // "mm/dd/yy", as the statements want it
    QString final;       // "mm/dd/yy"
    QString description; // DESCRICAO: the choice stored with the period
};

// Re-reads the user's row into ParamEsp (left open) and returns its period.
UserPeriod ReadUserPeriod(DataModule &dm, const QString &sessionUser);
