/*
 * Names the effective user from the password database, else from USER.
 */
#include "platform/logon.h"

#include <pwd.h>
#include <unistd.h>

QString LogonName()
{
    if (const passwd *entry = getpwuid(geteuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}
