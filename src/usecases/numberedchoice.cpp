#include "numberedchoice.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace usecases {

// Tries the text as a number first and compares names only when it is not one, so with a count of
// 10 the text "12" is out of range even if an item bears that name.
int chooseNumbered(const QString &given, int count, const std::function<QString(int)> &nameOf, const ChoiceTexts &texts,
                   QString &reason)
{
    bool isNumber = false;
    const int number = given.toInt(&isNumber);
    if (isNumber) {
        if (number >= 1 && number <= count)
            return number;
        reason = texts.outOfRange.arg(given).arg(count);
        return 0;
    }
    QList<int> found;
    for (int n = 1; n <= count; ++n)
        if (!given.isEmpty() && nameOf(n) == given)
            found.append(n);
    // With names A, B, A, the text "A" finds 1 and 3, so the result is 0 and the reason lists "1,
    // 3".
    if (found.size() == 1)
        return found.first();
    if (found.isEmpty()) {
        reason = texts.missing.arg(given);
    } else {
        QStringList numbers;
        for (int n : std::as_const(found))
            numbers.append(QString::number(n));
        reason = texts.several.arg(given, numbers.join(u", "_s));
    }
    return 0;
}

} // namespace usecases
