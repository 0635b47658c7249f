/*
 * Composes and advances 12-digit identifiers as plain text. One formatter pads all three parts to
 * fixed widths, which makes text order equal to time order. A bulk run starts from the clock and
 * then feeds each identifier it received back in as the previous one, and the caller's lookup
 * decides which candidates are free.
 */
#include "recordids.h"

#include "platform/clock.h"

#include <QDate>
#include <QDateTime>

using namespace Qt::StringLiterals;

namespace storage {
namespace {

constexpr int kSecondsPerDay = 86400;
constexpr int kSequences = 100;

// Day 45000, second 3661, sequence 0 give "450000366100". Padding does not shorten, so callers
// must keep each part within its width.
QString recordId(qint64 day, int second, int sequence)
{
    return QString::number(day).rightJustified(5, u'0') + QString::number(second).rightJustified(5, u'0')
           + QString::number(sequence).rightJustified(2, u'0');
}

} // namespace

QString recordIdOfNow()
{
    const QDateTime now = platform::now();
    return recordId(QDate(1900, 1, 1).daysTo(now.date()), now.time().msecsSinceStartOfDay() / 1000, 0);
}

QString followingRecordId(const QString &id)
{
    if (id.size() != 12 || !std::all_of(id.begin(), id.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return {};
    // The carry runs from right to left: "450008639999" becomes sequence 0, second 86400, then
    // second 0 of day 45001, "450010000000".
    qint64 day = id.left(5).toLongLong();
    int second = id.mid(5, 5).toInt();
    int sequence = id.right(2).toInt() + 1;
    if (sequence >= kSequences) {
        sequence = 0;
        ++second;
    }
    if (second >= kSecondsPerDay) {
        second = 0;
        ++day;
    }
    // A sixth day digit would break the fixed length and the sort order.
    if (day > 99999)
        return {};
    return recordId(day, second, sequence);
}

QString nextBulkRecordId(const QString &previous, const RecordIdLookup &isTaken)
{
    QString candidate = previous.isEmpty() ? recordIdOfNow() : followingRecordId(previous);
    // A table holds at most a group's customers, so the walk past taken identifiers is short; the bound
    // only guards against a lookup that never answers NotFound.
    for (int step = 0; step < 1000000 && !candidate.isEmpty(); ++step) {
        switch (isTaken(candidate)) {
        case SeekResult::NotFound:
            return candidate;
        // A failed lookup must not count as free, or a duplicate could be handed out.
        case SeekResult::Failed:
            return {};
        case SeekResult::Found:
            break;
        }
        candidate = followingRecordId(candidate);
    }
    return {};
}

} // namespace storage
