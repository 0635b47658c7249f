/*
 * Matches candidate names of a face against the installed font families, ignoring case.
 */
#include "fonts.h"

#include <QFontDatabase>

using namespace Qt::StringLiterals;

namespace platform {

QString installedFamily(const QStringList &names)
{
    const QStringList families = QFontDatabase::families();
    // The order of names decides, not the database's: a later name counts only when no earlier one
    // is listed.
    for (const QString &name : names)
        for (const QString &family : families)
            if (family.compare(name, Qt::CaseInsensitive) == 0)
                return family;
    return {};
}

QStringList proportionalGothicNames()
{
    return {u"IPAPGothic"_s, u"IPA Pゴシック"_s};
}

} // namespace platform
