/*
 * Reads the signed-in user's ParamEsp row and returns its stored period as two "mm/dd/yy" texts
 * with its description, leaving the query open for callers; also defines the log separator line.
 */
#include "reports/userperiod.h"

#include "data/columns.h"
#include "data/format.h"

const QString LogRule = QStringLiteral("--------------------------------------------------------");

UserPeriod ReadUserPeriod(DataModule &dm, const QString &sessionUser)
{
    dm.ParamEsp.close();
    dm.ParamEsp.setCommandText("Select " + ParamEspColumns + " from ParamEsp where Usuario = '"
                               + SqlQuote(sessionUser) + "'");
    dm.ParamEsp.open();
    // Month comes first, so 5 November 2026 becomes 11/05/26.
    return UserPeriod{FormatDate(QStringLiteral("mm/dd/yy"), dm.ParamEsp.date(QStringLiteral("DATAINICIAL"))),
                      FormatDate(QStringLiteral("mm/dd/yy"), dm.ParamEsp.date(QStringLiteral("DATAFINAL"))),
                      dm.ParamEsp.text(QStringLiteral("DESCRICAO"))};
}
