#pragma once
// Where an installed program finds the files it comes with.
#include <QString>

// <prefix>/share/korvinet/ beside <prefix>/bin/, the executable's folder.
QString InstalledDataFolder();
