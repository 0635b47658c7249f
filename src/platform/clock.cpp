/*
 * Gives the fixed time while a valid one is set, otherwise the system clock; today() follows
 * now().
 */
#include "clock.h"

namespace platform {
namespace {
QDateTime &fixedNow()
{
    static QDateTime t;
    return t;
}
} // namespace

QDateTime now()
{
    return fixedNow().isValid() ? fixedNow() : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

namespace testing {
void setNow(const QDateTime &fixed)
{
    fixedNow() = fixed;
}
} // namespace testing

} // namespace platform
