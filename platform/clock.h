#pragma once
// The program's current date and time; a scripted run or a test may fix it.
#include <QDateTime>
#include <optional>

QDateTime Now();
QDate Today();
void SetFixedClock(std::optional<QDateTime> moment);
