/*
 * Turns the rows of a condition search into display texts, into one query on TblCst and into a
 * direct test of a single record. The editor's input passes through the four Condition functions,
 * which give a row its description and values; conditionClause later reads those values by the
 * kind of the item code, and conditionQuery joins the clauses. recordMatches walks the same rows
 * against a record in memory. Query and record test share bracketed and plainBound so that they
 * read a value alike, and a change to one of the two must be made to the other.
 */
#include "conditionset.h"

#include "storage/textcompare.h"
#include "storage/values.h"

using namespace Qt::StringLiterals;

namespace search {

namespace {

// Field numbers have two digits, padded with a zero: stem qStr and 5 give [qStr05].
QString numbered(const QString &stem, int n)
{
    return u'[' + stem + u"%1"_s.arg(n, 2, 10, QLatin1Char('0')) + u']';
}

QString trimmedRight(const QString &text)
{
    return storage::trimSpacesRight(text);
}

// A number cell's text as the query compares it; an empty cell counts as 0.
QString plainNumber(const QString &text)
{
    const QString plain = storage::normalizeNumberText(text).text;
    return plain.isEmpty() ? u"0"_s : plain;
}

} // namespace

// The same code ranges stand in conditionField, textOf and numberOf. The kind returned here
// decides which of the last two reads a record, so a range that changes must change in all four.
ConditionKind conditionKind(int itemCode)
{
    if (itemCode >= 1 && itemCode <= 36)
        return ConditionKind::Text;
    if (itemCode >= 37 && itemCode <= 48)
        return ConditionKind::Number;
    if (itemCode >= 49 && itemCode <= 60)
        return ConditionKind::Date;
    if (itemCode >= 61 && itemCode <= 72)
        return ConditionKind::Check;
    switch (itemCode) {
    case 73:
        return ConditionKind::Text;
    case 74:
        return ConditionKind::Date;
    case 75:
    case 76:
        return ConditionKind::Number;
    case 77:
    case 78:
    case 79:
    case 80:
    case 81:
        return ConditionKind::Text;
    default:
        return ConditionKind::None;
    }
}

QString conditionField(int itemCode)
{
    if (itemCode >= 1 && itemCode <= 36)
        return numbered(u"qStr"_s, itemCode);
    // Numbering starts again at 1 in each group: code 37 gives [dNum01] and code 48 gives
    // [dNum12].
    if (itemCode >= 37 && itemCode <= 48)
        return numbered(u"dNum"_s, itemCode - 36);
    if (itemCode >= 49 && itemCode <= 60)
        return numbered(u"lDte"_s, itemCode - 48);
    if (itemCode >= 61 && itemCode <= 72)
        return numbered(u"iChk"_s, itemCode - 60);
    if (itemCode >= 77 && itemCode <= 80)
        return numbered(u"qClpAahS"_s, itemCode - 76);
    switch (itemCode) {
    case 73:
        return u"[qOboe]"_s;
    case 74:
        return u"[lDteUpd]"_s;
    case 75:
        return u"[lAahRowS]"_s;
    case 76:
        return u"[dAahSum]"_s;
    case 81:
        return u"[qClpAaeStr]"_s;
    default:
        return QString();
    }
}

QString conditionItemName(const storage::ItemDefinitions &items, int itemCode)
{
    if (itemCode >= 1 && itemCode <= 72)
        return trimmedRight(items.heading(itemCode));
    if (itemCode >= 77 && itemCode <= 80) // history columns 4..7 hold the strings
        return trimmedRight(items.historyHeadings.at(size_t(itemCode - 77 + 3))) + u"一括"_s;
    switch (itemCode) {
    case 73:
        return u"覚書"_s;
    case 74:
        return u"更新日"_s;
    case 75:
        return u"履歴行数"_s;
    case 76:
        return u"履歴数値合計"_s;
    case 81:
        return u"拡張文字一括"_s;
    default:
        return QString();
    }
}

QStringList conditionItemNames(const storage::ItemDefinitions &items)
{
    QStringList names;
    names.reserve(kConditionItems);
    for (int code = 1; code <= kConditionItems; ++code)
        names.append(conditionItemName(items, code));
    return names;
}

// The text is not trimmed, so a text of spaces alone still makes a condition. An empty description
// is what keeps a row from counting as set.
ConditionValues textCondition(const QString &text)
{
    if (text.isEmpty())
        return {};
    return {u"「"_s + text + u"」を含む文字列"_s, text, QString()};
}

// The description shows the bounds as typed, the values hold them normalized. An empty upper cell
// with a lower one of 50 becomes 0, is exchanged, and gives the range 0 to 50. Two empty cells
// still make a condition, 0 to 0.
ConditionValues numberCondition(const QString &lower, const QString &upper)
{
    QString lowText = lower.isEmpty() ? u"0"_s : lower;
    QString highText = upper.isEmpty() ? u"0"_s : upper;
    QString low = plainNumber(lower);
    QString high = plainNumber(upper);
    // Compared as numbers, since as texts 9 would stand above 10. Text and value change places
    // together so that the description fits the query.
    if (low.toDouble() > high.toDouble()) {
        std::swap(low, high);
        std::swap(lowText, highText);
    }
    return {u"「"_s + lowText + u"」以上「"_s + highText + u"」以下"_s, low, high};
}

ConditionValues dateCondition(const QString &from, const QString &to)
{
    int low = storage::parseDate(from);
    int high = storage::parseDate(to);
    // A missing date is 0 here. Without the test for both, a lone from date would count as later
    // than 0 and turn into a to date.
    if (low && high && low > high)
        std::swap(low, high);
    const QString lowText = low ? storage::formatDate(low) : QString();
    const QString highText = high ? storage::formatDate(high) : QString();
    if (low && high)
        return {u"「"_s + lowText + u"」～「"_s + highText + u"」"_s, QString::number(low), QString::number(high)};
    if (low)
        return {u"「"_s + lowText + u"」～"_s, QString::number(low), QString()};
    if (high)
        return {u"～「"_s + highText + u"」"_s, QString(), QString::number(high)};
    return {};
}

ConditionValues checkCondition(bool checked)
{
    if (checked)
        return {u"「チェックありを検索」"_s, u"1"_s, QString()};
    return {u"「チェックなしを検索」"_s, u"0"_s, QString()};
}

int ConditionSet::setRowCount() const
{
    int n = 0;
    for (const ConditionRow &row : rows)
        n += row.isSet() ? 1 : 0;
    return n;
}

namespace {

// One pass, so that a bracket added around one character is never enclosed again.
QString bracketed(const QString &text, bool doubleApostrophes)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == u'[' || c == u']' || c == u'?' || c == u'#' || c == u'*') {
            out += u'[';
            out += c;
            out += u']';
        } else if (c == u'\'' && doubleApostrophes) {
            // Needed only inside the quotes of the query. In containsPattern there are no quotes,
            // and a doubled apostrophe would ask the record for two.
            out += u"''"_s;
        } else {
            out += c;
        }
    }
    return out;
}

// A number or date bound as the clause writes it; empty when the bound is not given.
QString plainBound(const QString &v)
{
    if (v.isEmpty())
        return QString();
    const QString n = storage::normalizeNumberText(v).text;
    // A bound that is given but normalizes to nothing counts as 0, whereas an empty one leaves
    // that side open.
    return n.isEmpty() ? u"0"_s : n;
}

} // namespace

QString escapedLikeText(const QString &text)
{
    return bracketed(text, true);
}

QString containsPattern(const QString &text)
{
    return u'*' + bracketed(text, false) + u'*';
}

QString conditionClause(const ConditionRow &row)
{
    if (!row.isSet())
        return QString();
    const QString field = conditionField(row.itemCode);
    switch (conditionKind(row.itemCode)) {
    case ConditionKind::Text:
        return field + u"LIKE'*"_s + escapedLikeText(row.value1) + u"*'"_s;
    case ConditionKind::Number:
    case ConditionKind::Date: {
        // The values are plain numbers written by the editor; anything else would change the query, so it
        // is read as a number here once more.
        const QString v1 = plainBound(row.value1);
        const QString v2 = plainBound(row.value2);
        // The lower bound must already come first: numberCondition and dateCondition exchange
        // bounds, this code does not.
        if (!v1.isEmpty() && !v2.isEmpty())
            return field + u" BETWEEN "_s + v1 + u" AND "_s + v2;
        if (!v1.isEmpty())
            return field + u">="_s + v1;
        if (!v2.isEmpty())
            return field + u"<="_s + v2;
        // Set but without bounds: the row adds nothing to the query, and recordMatches skips it by
        // this empty text.
        return QString();
    }
    case ConditionKind::Check:
        return field + (row.value1 == u"1" ? u"=1"_s : u"=0"_s);
    case ConditionKind::None:
        break;
    }
    return QString();
}

namespace {

QString whereClauses(const ConditionSet &set)
{
    QStringList clauses;
    for (const ConditionRow &row : set.rows) {
        const QString clause = conditionClause(row);
        if (!clause.isEmpty())
            clauses.append(clause);
    }
    // One operator joins all clauses, so they need no parentheses; the AND inside a BETWEEN
    // belongs to its bounds.
    return clauses.join(set.combine == Combine::And ? u" AND "_s : u" OR "_s);
}

} // namespace

QString conditionQuery(const ConditionSet &set)
{
    const QString where = whereClauses(set);
    // Without a clause the statement would have WHERE followed directly by ORDER BY, which is no
    // valid SQL.
    if (where.isEmpty())
        return QString();
    return u"SELECT [qIdu] FROM TblCst WHERE "_s + where + u" ORDER BY [qIdu]"_s;
}

namespace {

QString textOf(const storage::CustomerRecord &r, int code)
{
    if (code >= 1 && code <= 36)
        return r.qStr.at(size_t(code - 1));
    if (code >= 77 && code <= 80)
        return r.qClpAahS.at(size_t(code - 77));
    return code == 73 ? r.qOboe : code == 81 ? r.qClpAaeStr : QString();
}

double numberOf(const storage::CustomerRecord &r, int code)
{
    if (code >= 37 && code <= 48)
        return r.dNum.at(size_t(code - 37));
    if (code >= 49 && code <= 60)
        return r.lDte.at(size_t(code - 49));
    if (code >= 61 && code <= 72)
        return r.iChk.at(size_t(code - 61));
    switch (code) {
    case 74:
        return r.lDteUpd;
    case 75:
        return r.lAahRowS;
    case 76:
        return r.dAahSum;
    default:
        return 0;
    }
}

bool rowMatches(const ConditionRow &row, const storage::CustomerRecord &r)
{
    switch (conditionKind(row.itemCode)) {
    case ConditionKind::Text:
        return storage::text::LikePattern(containsPattern(row.value1)).matches(textOf(r, row.itemCode));
    case ConditionKind::Number:
    case ConditionKind::Date: {
        const QString v1 = plainBound(row.value1);
        const QString v2 = plainBound(row.value2);
        const double value = numberOf(r, row.itemCode);
        if (v1.isEmpty() && v2.isEmpty())
            return false; // no clause
        // An empty bound leaves its side open: with no lower bound and an upper one of 10, both 10
        // and -3 match.
        return (v1.isEmpty() || value >= v1.toDouble()) && (v2.isEmpty() || value <= v2.toDouble());
    }
    case ConditionKind::Check:
        return numberOf(r, row.itemCode) == (row.value1 == u"1" ? 1 : 0);
    case ConditionKind::None:
        break;
    }
    return false;
}

} // namespace

bool recordMatches(const ConditionSet &set, const storage::CustomerRecord &record)
{
    bool any = false;
    for (const ConditionRow &row : set.rows) {
        // An unset row has no clause in the query either; taken as a miss, it would fail every And
        // set with a free row.
        if (conditionClause(row).isEmpty())
            continue;
        const bool hit = rowMatches(row, record);
        if (set.combine == Combine::Or && hit)
            return true;
        if (set.combine == Combine::And && !hit)
            return false;
        any = true;
    }
    // An Or set that gets here had no hit. An And set had no miss, but it matches only if at least
    // one row was tested.
    return any && set.combine == Combine::And;
}

} // namespace search
