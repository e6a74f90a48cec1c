#pragma once
// ZEPHIRON.INI: five fixed-width lines, label in columns 1 to 48, value from column 50.
#include <QString>

#include <optional>
#include <stdexcept>

class Database;

struct Settings {
    QString ExeFolder;             // the executable's folder, ending with a separator
    QString IniFolder;             // the folder ZEPHIRON.INI was read from, ending with a separator
    QString CentralServerAddress;  // 60 characters
    QString SettleInQuoteOption;   // 1 character, "S" selects orders by the quote type
    QString AbcMaxMultiplier = QStringLiteral("50"); // 6 characters
    QString ExcelProgramPath;      // 60 characters; empty: not configured
    QString RealGainCommissionPct; // 10 characters
    QString DatabasePath;          // database string of the main connection until sign-in
};

class ConfigurationError : public std::runtime_error {
public:
    explicit ConfigurationError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// The program's one set of settings.
Settings &AppSettings();

extern const QString IniFileName;
extern const QString IniMissingMessage;

// The five labels, each exactly 48 characters.
extern const QString CentralServerLabel;
extern const QString SettleInQuoteLabel;
extern const QString AbcMultiplierLabel;
extern const QString ExcelPathLabel;
extern const QString CommissionPctLabel;

QString TrimSpaces(const QString &text);
// Takes one line of the file into the settings; a line with no known label is ignored.
void ApplyIniLine(Settings &settings, const QString &line);
// Takes every line of the file's text (lines end with CR LF, LF or CR).
void ApplyIniText(Settings &settings, const QString &text);
// The largest ZEPHIRON.INI read: 2 MB, far more than its few lines.
constexpr qint64 IniMaxBytes = 2 * 1024 * 1024;
// Reads exeFolder + ZEPHIRON.INI. A missing file shows its message and returns false:
// the program must end then. A file that exists but cannot be read (no permission, a
// folder, a device or a named pipe, larger than IniMaxBytes, not text) raises
// ConfigurationError naming the file and the reason.
bool ReadIniSettings(Settings &settings, const QString &exeFolder);
// The same with ZEPHIRON.INI read from the first of iniFolders that holds one; the
// message is shown only when none does.
bool ReadIniSettings(Settings &settings, const QString &exeFolder, const QStringList &iniFolders);

// An installed program's own folder (/usr/bin) is shared and read-only, so ZEPHIRON.INI
// is looked for there first, then in the user's folder, then in the workstation's.
extern const QString SystemConfigFolder; // /etc/korvinet/
// $XDG_CONFIG_HOME/korvinet/, else ~/.config/korvinet/.
QString UserConfigFolder();
QStringList IniFolders(const QString &exeFolder);
// Where the program keeps its LOG folder: its own folder when ZEPHIRON.INI is there (as it
// always is on Windows), else the user's folder, the one place an installed program may write.
QString WritableProgramFolder(const Settings &settings);
// The file's text: UTF-8 when the bytes are valid UTF-8 (editors save it so), else the
// Windows character set; empty optional when the bytes are not text.
std::optional<QString> IniText(const QByteArray &bytes);
QString ComposeDatabasePath(const QString &folder, const QString &subFolder);
// Points sqlcon1 at the database composed from the program's folder; opens nothing.
void ConfigureConnection(Settings &settings, Database &sqlcon1);
