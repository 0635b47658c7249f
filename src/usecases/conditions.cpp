/*
 * Turns condition texts of the form ITEM=VALUE into rows of a search::ConditionSet, and filters a
 * group's customer list by such a set. conditionSetOf splits each text at its equals sign,
 * resolves the item to a code, and lets the kind of that code decide how the value is read.
 * customersOfGroup then loads the list, runs the query built from the set, and keeps the entries
 * whose identifiers came back. The set is the only thing passed between the two steps, and
 * failures come back as a reason or a storage::Result.
 */
#include "conditions.h"

#include "numberedchoice.h"

#include "platform/commandline.h"
#include "search/conditionsearch.h"
#include "storage/customerstore.h"
#include "storage/values.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace usecases {

namespace {

using platform::localized;

// The item a condition names: its number, or the one item whose listed name is the text.
int itemCodeOf(const QString &name, const storage::ItemDefinitions &items, QString &reason)
{
    const QStringList names = search::conditionItemNames(items);
    // Codes count from 1 while the name list counts from 0, so code 1 reads names.at(0). A result
    // of 0 means no single item was found, and reason then holds one of the three texts.
    return chooseNumbered(
        name, search::kConditionItems, [&names](int code) { return names.at(code - 1); },
        {localized(u"項目番号「%1」は 1～%2 ではありません。"_s, u"item number '%1' is not in 1..%2."_s),
         localized(u"項目「%1」はありません。"_s, u"there is no item '%1'."_s),
         localized(u"項目「%1」は %2 番の複数あります。番号で指定してください。"_s,
                   u"item '%1' names items %2: give its number."_s)},
        reason);
}

// Empty text passes because an open end of a range is allowed; other text passes only if
// normalizing leaves something of it.
bool isNumberText(const QString &text)
{
    return text.isEmpty() || !storage::normalizeNumberText(text).text.isEmpty();
}

// parseDate gives 0 for text it cannot read, so 0 is the refusal here; an empty end is let through
// for open ranges.
bool isDateText(const QString &text)
{
    return text.isEmpty() || storage::parseDate(text) != 0;
}

// The range of "LOW..HIGH" (either end may be empty), or "VALUE" as VALUE..VALUE.
void splitRange(const QString &value, QString &low, QString &high)
{
    // The first pair of dots splits the text: "10..20" gives low "10" and high "20", and "..20"
    // gives an empty low. Without dots both ends take the same value, so "15" becomes 15..15.
    const qsizetype dots = value.indexOf(u".."_s);
    if (dots < 0) {
        low = high = value.trimmed();
        return;
    }
    low = value.left(dots).trimmed();
    high = value.mid(dots + 2).trimmed();
}

// Checks the value against the kind before building the condition, because the caller reports one
// general message for each refusal. When false is returned, values has not been assigned.
bool valuesOf(search::ConditionKind kind, const QString &value, search::ConditionValues &values)
{
    QString low;
    QString high;
    switch (kind) {
    case search::ConditionKind::Text:
        values = search::textCondition(value);
        // The text is used untrimmed, so blanks around it belong to the search; only a wholly
        // empty value is refused.
        return !value.isEmpty();
    case search::ConditionKind::Number:
        splitRange(value, low, high);
        if (!isNumberText(low) || !isNumberText(high))
            return false;
        values = search::numberCondition(low, high);
        return true;
    case search::ConditionKind::Date:
        splitRange(value, low, high);
        // Unlike a number range, a date range needs at least one end: ".." is refused here but
        // accepted for numbers.
        if (!isDateText(low) || !isDateText(high) || (low.isEmpty() && high.isEmpty()))
            return false;
        values = search::dateCondition(low, high);
        return true;
    case search::ConditionKind::Check: {
        const QString v = value.trimmed().toLower();
        if (v == u"1"_s || v == u"on"_s || v == u"yes"_s || v == u"あり"_s)
            values = search::checkCondition(true);
        else if (v == u"0"_s || v == u"off"_s || v == u"no"_s || v == u"なし"_s)
            values = search::checkCondition(false);
        else
            return false;
        return true;
    }
    case search::ConditionKind::None:
        break;
    }
    return false;
}

} // namespace

bool conditionSetOf(const QStringList &conditions, bool any, const storage::ItemDefinitions &items,
                    search::ConditionSet &set, QString &reason)
{
    // Starting from a fresh set drops rows left from an earlier call. On a later failure the set
    // may already hold the rows before the faulty condition, so use it only when true is returned.
    set = search::ConditionSet();
    set.combine = any ? search::Combine::Or : search::Combine::And;
    if (conditions.size() > search::kConditionRows) {
        reason = localized(u"条件は %1 個までです。"_s, u"at most %1 conditions can be given."_s)
                     .arg(search::kConditionRows);
        return false;
    }
    for (qsizetype i = 0; i < conditions.size(); ++i) {
        const QString &condition = conditions.at(i);
        const qsizetype equals = condition.indexOf(u'=');
        // This catches both a missing equals sign (-1) and an empty item name (0). The first sign
        // splits, so "A=B=C" is item "A" with value "B=C".
        if (equals <= 0) {
            reason = localized(u"条件「%1」は 項目=値 の形ではありません。"_s, u"condition '%1' is not ITEM=VALUE."_s)
                         .arg(condition);
            return false;
        }
        const int code = itemCodeOf(condition.left(equals).trimmed(), items, reason);
        if (code == 0)
            return false;
        const QString value = condition.mid(equals + 1);
        search::ConditionValues values;
        if (!valuesOf(search::conditionKind(code), value, values)) {
            reason = localized(u"条件「%1」の値「%2」は、この項目の条件になりません。"_s,
                               u"condition '%1': '%2' is no value for this item."_s)
                         .arg(condition, value);
            return false;
        }
        set.rows[size_t(i)] = {code, search::conditionItemName(items, code), values.description, values.value1,
                               values.value2};
    }
    set.activeCount = set.setRowCount();
    return true;
}

storage::Result customersOfGroup(const storage::DataFolder &data, int group, const search::ConditionSet &conditions,
                                 QList<storage::CustomerListEntry> &customers)
{
    // Cleared first and filled only after the last step that can fail, so the caller gets an empty
    // list with each error.
    customers.clear();
    QList<storage::CustomerListEntry> all;
    const storage::Result listed = storage::loadCustomerList(data, group, {}, all);
    if (!listed)
        return listed;
    // With no row set there is nothing to query, and the whole list is handed over as loaded.
    if (conditions.setRowCount() == 0) {
        customers = std::move(all);
        return {};
    }
    QStringList ids;
    QString error;
    if (!search::matchingRecordIds(data.database(group), search::conditionQuery(conditions), {},
                                   storage::kMaxCustomersPerGroup, ids, &error))
        return storage::Result::failed(error);
    // The query result serves only for membership tests; walking the loaded list keeps its sort
    // order whatever order the identifiers came in.
    const QSet<QString> matching(ids.cbegin(), ids.cend());
    for (storage::CustomerListEntry &entry : all)
        if (matching.contains(entry.id))
            customers.append(std::move(entry));
    return {};
}

} // namespace usecases
