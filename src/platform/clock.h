#pragma once

#include <QDate>
#include <QDateTime>

// The program's notion of "now". Record identifiers and update dates depend on it, so tests set it.
namespace platform {

QDateTime now();
QDate today();

namespace testing {
void setNow(const QDateTime &fixed); // an invalid QDateTime returns to the system clock
}

} // namespace platform
