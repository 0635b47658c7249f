#pragma once

#include <QString>

#include <functional>

namespace usecases {

// The words of a choice among numbered things (items, sort keys, layouts) by number or by name, each in
// the user's language already: outOfRange takes the given text and the count, missing the given text,
// several the given text and the numbers that bear it.
struct ChoiceTexts
{
    QString outOfRange;
    QString missing;
    QString several;
};

// The one of 1..count that `given` names: its number, or the only one whose name (nameOf) it is; 0, with
// the reason, when it names none or more than one.
int chooseNumbered(const QString &given, int count, const std::function<QString(int)> &nameOf, const ChoiceTexts &texts,
                   QString &reason);

} // namespace usecases
