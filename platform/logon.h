#pragma once
#include <QString>

// The name the process runs under, as Windows would give the logon name.
QString LogonName();
