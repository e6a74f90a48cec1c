/*
 * Now and Today follow a moment fixed by SetFixedClock, else the real clock.
 */
#include "platform/clock.h"

namespace {
std::optional<QDateTime> fixedMoment;
}

QDateTime Now()
{
    return fixedMoment ? *fixedMoment : QDateTime::currentDateTime();
}

QDate Today()
{
    return Now().date();
}

void SetFixedClock(std::optional<QDateTime> moment)
{
    fixedMoment = moment;
}
