// ZEPHIRON.INI as the program reads it, from any bytes: the file is refused as not text or
// taken line by line; no value is ever longer than its field or starts with a blank.
#include "app/settings.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QString> text = IniText(bytes);
    if (!text) {
        Require(bytes.contains('\0'));
        return 0;
    }
    Settings settings;
    ApplyIniText(settings, *text);
    Require(settings.CentralServerAddress.size() <= 60);
    Require(settings.SettleInQuoteOption.size() <= 1);
    Require(settings.AbcMaxMultiplier.size() <= 6);
    Require(settings.ExcelProgramPath.size() <= 60);
    Require(settings.RealGainCommissionPct.size() <= 10);
    // Values are trimmed before they are cut to their width (a cut may end on a blank).
    for (const QString *value : {&settings.CentralServerAddress, &settings.AbcMaxMultiplier,
                                 &settings.ExcelProgramPath, &settings.RealGainCommissionPct})
        Require(!value->startsWith(u' '));
    return 0;
}
