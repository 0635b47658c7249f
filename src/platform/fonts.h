#pragma once

#include <QString>
#include <QStringList>

// The desktop's faces by their names. fontconfig lists a face under its name in the user's language, so IPA P
// Gothic is "IPAPGothic" under an English locale and "IPA Pゴシック" under a Japanese one, and Qt's font
// database knows only the listed name until something has asked for the other.
namespace platform {

// The first of names that the font database lists, spelt as it lists it; empty when none is installed.
QString installedFamily(const QStringList &names);

// Both names of IPA P Gothic, the proportional gothic face the windows are shown in.
QStringList proportionalGothicNames();

} // namespace platform
