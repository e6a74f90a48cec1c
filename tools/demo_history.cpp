/*
 * Builds the demo settlement-history files for four fixed months of 2026 and writes them into the
 * central server's history folder. Settlements draws each month's rows from a Sequence seeded by
 * that month, so a month gives the same bytes on every run and machine. PlainFile renders the rows
 * as CRLF text in Windows-1252, and RichFile renders them as RTF with reversals set apart.
 * DemoHistoryFile picks RTF for October only, and WriteDemoHistory names and writes each month's
 * file, optionally skipping ones already there.
 */
#include "tools/demo_history.h"

#include "platform/cp1252.h"
#include "reports/settlementhistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace {

const std::array<const char *, 12> MonthNames = {"janeiro", "fevereiro", "março",    "abril",
                                                 "maio",    "junho",     "julho",    "agosto",
                                                 "setembro", "outubro",  "novembro", "dezembro"};
const std::array<const char *, 16> Clients = {
    "JOSÉ CARLOS D'ÁVILA", "ANA LÚCIA GONÇALVES", "MARIA APARECIDA DOS SANTOS", "JOÃO PEDRO ARAÚJO",
    "FRANCISCA CONCEIÇÃO", "ANTÔNIO MAGALHÃES",   "MÁRCIA SIMÕES",              "PAULO BRANDÃO",
    "ADRIANA GUIMARÃES",   "LUÍS FALCÃO",         "MARIA JOSÉ PEÇANHA",         "HELENA DALL'AGNOL",
    "ROBERTO FIGUEIRÊDO",  "CLÁUDIA ASSUNÇÃO",    "SEBASTIÃO GALVÃO",           "RITA DE CÁSSIA LOUREIRO"};
const std::array<const char *, 5> Payments = {"DINHEIRO", "CARTÃO DÉBITO", "CARTÃO CRÉDITO", "CHEQUE", "CONVÊNIO"};
const std::array<const char *, 3> Users = {"GERENTE", "CAIXA", "DÉBORA"};

// The same files on every machine: a small generator of our own, seeded by the month.
class Sequence {
public:
    // The seed is scrambled so that neighbouring month seeds start far apart.
    explicit Sequence(uint32_t seed) : state_(seed * 2654435761u + 1) {}
    int below(int n)
    {
        // Linear congruential step modulo 2^32, through unsigned wraparound.
        state_ = state_ * 1103515245u + 12345u;
        // The low 8 bits, which repeat on a short cycle, are dropped; n must be positive, and the
        // result lies in [0, n).
        return int((state_ >> 8) % uint32_t(n));
    }

private:
    uint32_t state_;
};

struct Settlement {
    QString when;
    QString line; // the columns after the date and hour
    bool reversal = false;
};

// Groups thousands with dots from the right: 123456 gives "1234", then "1.234", then "1.234,56".
QString Money(int cents)
{
    QString units = QString::number(cents / 100);
    for (qsizetype at = units.size() - 3; at > 0; at -= 3)
        units.insert(at, u'.');
    return units + u',' + QStringLiteral("%1").arg(cents % 100, 2, 10, QChar(u'0'));
}

QList<Settlement> Settlements(const QDate &month)
{
    // August 2026 seeds 24320 and starts orders at 4000 + 4136 % 3000 = 5136.
    Sequence random(uint32_t(month.year() * 12 + month.month()));
    QList<Settlement> rows;
    int order = 4000 + (month.month() * 517) % 3000;
    // Walks from the given date to the month's end, so it expects the first of the month.
    for (QDate day = month; day.month() == month.month(); day = day.addDays(1)) {
        if (day.dayOfWeek() == Qt::Sunday)
            continue;
        // Saturdays get 3 to 6 rows and weekdays 8 to 15.
        const int count = day.dayOfWeek() == Qt::Saturday ? 3 + random.below(4) : 8 + random.below(8);
        // The first row of a day falls between 8:10 and 9:08, and each later one comes 10 to 59
        // minutes after it.
        int minutes = 8 * 60 + random.below(20);
        for (int i = 0; i < count; ++i) {
            minutes += 10 + random.below(50);
            // Order numbers rise by 1 to 3 per row, so they never repeat within a month.
            order += 1 + random.below(3);
            // The first lines of a month are of other clients: a search for a Maria has to go
            // down the text to find her.
            const int client = rows.size() < 40 ? 3 + random.below(7) : random.below(int(Clients.size()));
            // Values run from 15,00 to 614,99.
            const int cents = 1500 + random.below(60000);
            // About one row in 40 is a reversal. It shows a negative value and ESTORNO and takes
            // no payment draw, so later draws shift.
            const bool reversal = random.below(40) == 0;
            Settlement row;
            row.when = day.toString(QStringLiteral("dd/MM/yy")) + u' '
                       + QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0'));
            // The draws run left to right because C++17 sequences each chained call before the
            // next argument. Negative widths left-align the client (28) and the payment (14), and
            // the value is right-aligned in 9.
            row.line = QStringLiteral("  %1  %2  %3 %4  %5 %6")
                           .arg(QStringLiteral("0%1").arg(1 + random.below(3)))
                           .arg(order, 6, 10, QChar(u'0'))
                           .arg(QString::fromUtf8(Clients[client]), -28)
                           .arg((reversal ? u'-' + Money(cents) : Money(cents)), 9)
                           .arg(QString::fromUtf8(reversal ? "ESTORNO" : Payments[random.below(int(Payments.size()))]),
                                -14)
                           .arg(QString::fromUtf8(Users[random.below(int(Users.size()))]));
            row.reversal = reversal;
            rows << row;
        }
    }
    return rows;
}

QString Title(const QDate &month)
{
    return QStringLiteral("FARMÁCIA DE MANIPULAÇÃO - HISTÓRICO DE QUITAÇÕES - %1 DE %2")
        .arg(QString::fromUtf8(MonthNames[month.month() - 1]).toUpper())
        .arg(month.year());
}

// Lines of at most 90 characters: a page printed in Courier 10 has room for them.
const QString Heading =
    QStringLiteral("Data     Hora  Est. Pedido  Cliente                       Valor R$  Forma pagto.   Usuário");
const QString Rule =
    QStringLiteral("-------- ----- ---- ------  ---------------------------- ---------  -------------- -------");

// The count includes reversals.
QString Total(const QList<Settlement> &rows)
{
    return QStringLiteral("%1 quitações no mês.").arg(rows.size());
}

QByteArray PlainFile(const QDate &month)
{
    const QList<Settlement> rows = Settlements(month);
    QStringList lines{Title(month), QString(), Heading, Rule};
    for (const Settlement &row : rows)
        lines << row.when + row.line;
    lines << Rule << Total(rows);
    // Every line ends in CRLF, the last one too.
    return ToWindows1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// RTF text: the characters outside ASCII as \'hh of the Windows character set.
QByteArray Rtf(const QString &text)
{
    QByteArray out;
    // Escapes after the Windows-1252 conversion: backslash and braces get a backslash, and bytes
    // from 0x80 up become \'hh in two lowercase hex digits.
    for (const char byte : ToWindows1252(text)) {
        const auto b = static_cast<unsigned char>(byte);
        if (b == '\\' || b == '{' || b == '}')
            out += '\\' + QByteArray(1, char(b));
        else if (b >= 0x80)
            out += "\\'" + QByteArray::number(b, 16).rightJustified(2, '0');
        else
            out += char(b);
    }
    return out;
}

QByteArray RichFile(const QDate &month)
{
    const QList<Settlement> rows = Settlements(month);
    // Declares code page 1252, Courier New as font 0 and Arial as font 1, and colour 1 navy and
    // colour 2 dark red.
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fmodern\\fcharset0 Courier New;}"
                     "{\\f1\\fswiss\\fcharset0 Arial;}}\r\n"
                     "{\\colortbl ;\\red0\\green0\\blue128;\\red128\\green0\\blue0;}\r\n"
                     "\\viewkind4\\uc1\\pard\\f1\\fs24\\b\\cf1 ";
    // The title is 12-point bold navy Arial (\fs counts half-points); everything after it is
    // 10-point Courier.
    out += Rtf(Title(month)) + "\\cf0\\b0\\f0\\fs20\\par\r\n\\par\r\n\\b " + Rtf(Heading) + "\\b0\\par\r\n" + Rtf(Rule)
           + "\\par\r\n";
    for (const Settlement &row : rows) {
        // Reversals print in dark red italics.
        if (row.reversal)
            out += "\\cf2\\i " + Rtf(row.when + row.line) + "\\i0\\cf0\\par\r\n";
        else
            out += Rtf(row.when + row.line) + "\\par\r\n";
    }
    out += Rtf(Rule) + "\\par\r\n\\b " + Rtf(Total(rows)) + "\\b0\\par\r\n}\r\n";
    return out;
}

} // namespace

QList<QDate> DemoHistoryMonths()
{
    return {QDate(2026, 8, 1), QDate(2026, 9, 1), QDate(2026, 10, 1), QDate(2026, 11, 1)};
}

QByteArray DemoHistoryFile(const QDate &month)
{
    // Only October comes as RTF; the other months are plain text.
    return month.month() == 10 ? RichFile(month) : PlainFile(month);
}

QStringList WriteDemoHistory(const QString &centralServerAddress, bool onlyMissing)
{
    QStringList written;
    for (const QDate &month : DemoHistoryMonths()) {
        // Two-digit month and year, e.g. "10" and "26" for October 2026.
        const QString name = HistoryFileName(month.toString(QStringLiteral("MM")), month.toString(QStringLiteral("yy")));
        const QString path = HistoryFilePath(centralServerAddress, name);
        // Skipped files are left out of the returned list.
        if (onlyMissing && QFileInfo::exists(path))
            continue;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // A failure to open, write or flush throws with the path and Qt's error text; files
        // written before it stay on disk.
        if (!file.open(QIODevice::WriteOnly) || file.write(DemoHistoryFile(month)) < 0 || !file.flush())
            throw std::runtime_error(
                QStringLiteral("Não foi possível gravar %1: %2").arg(path, file.errorString()).toStdString());
        written << path;
    }
    return written;
}
