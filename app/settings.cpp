/*
 * Reads the fixed-width ZEPHIRON.INI into a Settings and derives the folders and the database
 * string from it. ReadIniSettings finds the file in the first folder that holds one and refuses a
 * file that is not plain, too large or not text. It then decodes the bytes with IniText and hands
 * every line to ApplyIniLine. ConfigureConnection comes after that, because it composes the
 * database path from ExeFolder.
 */
#include "app/settings.h"

#include "data/connections.h"
#include "data/database.h"
#include "platform/cp1252.h"
#include "platform/messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

const QString IniFileName = QStringLiteral("ZEPHIRON.INI");
const QString SystemConfigFolder = QStringLiteral("/etc/korvinet/");
const QString IniMissingMessage = QStringLiteral(
    "Arquivo ZEPHIRON.INI não encontrado. Execute o programa Solvatix.exe para criá-lo.");

const QString CentralServerLabel = QStringLiteral("IP DO SERVIDOR CENTRAL.........................:");
const QString SettleInQuoteLabel = QStringLiteral("PERMITIR QUITAR FORMULA PRONTA EM ORÇAMENTO....:");
const QString AbcMultiplierLabel = QStringLiteral("MULTIPLICADOR MAXIMO A SER USADO NA CURVA ABC..:");
const QString ExcelPathLabel = QStringLiteral("CAMINHO PARA O EXCEL...........................:");
const QString CommissionPctLabel = QStringLiteral("PERCENTUAL DE COMISSAO SOBRE OS GANHOS REAIS...:");

namespace {

// A line has a 48-character label, then one skipped column (index 48), then at most 60 characters
// of value.
constexpr int LabelWidth = 48;
constexpr int ValueColumn = 49; // column 50, counted from 0
constexpr int ValueWidth = 60;

// Only ASCII a to z are raised: "sim" gives "S", while "ñ" stays as it is.
QString FirstLetterUpper(const QString &value)
{
    if (value.isEmpty())
        return QString();
    const QChar c = value[0];
    return (c >= u'a' && c <= u'z') ? QString(c.toUpper()) : QString(c);
}

} // namespace

Settings &AppSettings()
{
    static Settings settings;
    return settings;
}

// Only spaces are cut; tabs and other whitespace stay.
QString TrimSpaces(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.mid(begin, end - begin);
}

void ApplyIniLine(Settings &settings, const QString &line)
{
    // A line shorter than 48 characters gives a shorter label, which matches none. A label that
    // appears twice keeps the value of its last line.
    const QString label = line.left(LabelWidth);
    const QString value = TrimSpaces(line.mid(ValueColumn, ValueWidth));
    if (label == CentralServerLabel)
        settings.CentralServerAddress = value.left(60);
    else if (label == SettleInQuoteLabel)
        settings.SettleInQuoteOption = FirstLetterUpper(value);
    else if (label == AbcMultiplierLabel)
        settings.AbcMaxMultiplier = value.left(6);
    else if (label == ExcelPathLabel)
        settings.ExcelProgramPath = value.left(60);
    else if (label == CommissionPctLabel)
        settings.RealGainCommissionPct = value.left(10);
}

bool ReadIniSettings(Settings &settings, const QString &exeFolder)
{
    return ReadIniSettings(settings, exeFolder, {exeFolder});
}

bool ReadIniSettings(Settings &settings, const QString &exeFolder, const QStringList &iniFolders)
{
    // IniFolder and ExcelProgramPath are cleared so a second read keeps no old value. Fields whose
    // line the file lacks keep what they held before.
    settings.ExeFolder = exeFolder;
    settings.IniFolder.clear();
    settings.ExcelProgramPath.clear();
    for (const QString &folder : iniFolders) {
        if (QFileInfo::exists(folder + IniFileName)) {
            settings.IniFolder = folder;
            break;
        }
    }
    if (settings.IniFolder.isEmpty()) {
        ShowMessage(IniMissingMessage);
        return false;
    }
    QFile file(settings.IniFolder + IniFileName);
    const auto unreadable = [&](const QString &reason) {
        return ConfigurationError(QStringLiteral("Não foi possível ler o arquivo ") + file.fileName() + u'\r'
                                  + reason);
    };
    // Only a plain file: opening a named pipe waits for a writer, and a device such as
    // /dev/zero never ends.
    const QFileInfo info(file);
    if (info.isDir())
        throw unreadable(QStringLiteral("É uma pasta, não um arquivo."));
    if (!info.isFile())
        throw unreadable(QStringLiteral("Não é um arquivo comum (é um dispositivo, um canal ou um soquete)."));
    if (!file.open(QIODevice::ReadOnly))
        throw unreadable(file.errorString());
    // One byte more than the limit is read, so a larger file shows up as longer than IniMaxBytes
    // instead of being cut silently.
    const QByteArray bytes = file.read(IniMaxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw unreadable(file.errorString());
    if (bytes.size() > IniMaxBytes)
        throw unreadable(QStringLiteral("O arquivo tem mais de 2 MB; um ZEPHIRON.INI tem só algumas linhas."));
    const std::optional<QString> text = IniText(bytes);
    if (!text)
        throw unreadable(QStringLiteral("O arquivo não é de texto."));
    ApplyIniText(settings, *text);
    return true;
}

void ApplyIniText(Settings &settings, const QString &text)
{
    // Windows ends a line with CR LF, Linux with LF, old Mac editors with CR alone.
    QString lines = text;
    // CR LF must be replaced first: turning CR alone into LF before it would split each Windows
    // line into a line and an empty one.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\r', u'\n');
    for (const QString &line : lines.split(u'\n'))
        ApplyIniLine(settings, line);
}

QString UserConfigFolder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/korvinet/");
}

QStringList IniFolders(const QString &exeFolder)
{
    return {exeFolder, UserConfigFolder(), SystemConfigFolder};
}

QString WritableProgramFolder(const Settings &settings)
{
    // With no INI folder found yet, or with the INI beside the executable, the executable's folder
    // is used.
    if (settings.IniFolder.isEmpty() || settings.IniFolder == settings.ExeFolder)
        return settings.ExeFolder;
    return UserConfigFolder();
}

std::optional<QString> IniText(const QByteArray &bytes)
{
    // A NUL byte marks the bytes as not text; neither decoding below would reject it.
    if (bytes.contains('\0'))
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // Invalid UTF-8 decodes the whole buffer as Windows-1252 instead. A byte-order mark is dropped
    // only from valid UTF-8.
    if (utf8.hasError())
        return FromWindows1252(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QString ComposeDatabasePath(const QString &folder, const QString &subFolder)
{
    const QString file = QStringLiteral(":C:\\zephiron\\") + subFolder + QStringLiteral("\\ZEPHIRON.BD");
    if (folder.left(3).toUpper() == QStringLiteral("C:\\"))
        return QStringLiteral("127.0.0.1") + file;
    QString host;
    if (folder.startsWith(QStringLiteral("\\\\"))) {
        const qsizetype end = folder.indexOf(u'\\', 2);
        host = end < 0 ? folder.mid(2) : folder.mid(2, end - 2);
    }
    return host + file;
}

void ConfigureConnection(Settings &settings, Database &sqlcon1)
{
    settings.DatabasePath = ComposeDatabasePath(settings.ExeFolder, QStringLiteral("Dados"));
    sqlcon1.configure(MainConnectionParams(settings.DatabasePath));
}
