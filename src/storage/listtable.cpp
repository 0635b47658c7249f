#include "listtable.h"

#include "customerstore.h"
#include "schema.h"
#include "textcompare.h"

#include <QHash>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace storage {

QString listTableName()
{
    return u"TblAas"_s;
}

QString sortTableName()
{
    return u"TblSrt"_s;
}

QStringList listTableFields()
{
    return {u"qIdu"_s, u"qClpAas"_s};
}

QStringList sortTableFields()
{
    QStringList fields;
    for (const char16_t *stem : {u"dNum", u"lDte", u"iChk"})
        for (int i = 1; i <= 12; ++i)
            fields << numberedField(QString::fromUtf16(stem), i);
    fields << u"lDteUpd"_s << u"lAahRowS"_s << u"dAahSum"_s;
    return fields;
}

bool createListTable(Database &db, const std::function<void(qint64)> &copied)
{
    // The sort fields first and quietly: the list table's copy is what the caller shows.
    return db.createMirror(tblCst().name, sortTableName(), sortTableFields())
           && db.createMirror(tblCst().name, listTableName(), listTableFields(), copied);
}

bool hasListTable(Database &db)
{
    return db.hasMirror(tblCst().name, listTableName(), listTableFields())
           && db.hasMirror(tblCst().name, sortTableName(), sortTableFields());
}

bool holdListTableInserts(Database &db)
{
    if (!hasListTable(db))
        return true; // the triggers, where there are any, keep working as they are
    return db.holdMirrorInserts(tblCst().name, {{listTableName(), listTableFields()}, {sortTableName(), sortTableFields()}});
}

namespace {

enum class KeyKind { Identifier, Text, Number };

struct Key
{
    KeyKind kind = KeyKind::Identifier;
    QString field; // Number: the field of TblAas
    int cell = 0;  // Text: the list line's cell, 0-based
    bool descending = false;
};

QList<Key> keysOf(const ListOrder &order)
{
    QList<Key> keys;
    const auto add = [&keys](int code, int direction) {
        Key k;
        k.descending = direction == 2;
        k.field = listSortField(code);
        if (k.field == u"qIdu"_s)
            k.kind = KeyKind::Identifier;
        else if (k.field.startsWith(u"qStr"_s)) {
            k.kind = KeyKind::Text;
            k.cell = code - 2; // list line cell k shows list column k + 1
        } else
            k.kind = KeyKind::Number;
        keys.append(k);
    };
    add(order.key1, order.order1);
    if (order.key1 != order.key2) // as listOrderClause: one key when both are the same code
        add(order.key2, order.order2);
    return keys;
}

// Cell `cell` (0-based) of a list line as the program writes it: 75 cells between tabs and a final CR LF,
// no line break inside. False when the line is not of that form.
bool lineCell(const QString &line, int cell, QStringView &found)
{
    if (!line.endsWith(u"\r\n"_s))
        return false;
    const QStringView body = QStringView(line).chopped(2);
    int tabs = 0;
    qsizetype start = 0, end = body.size();
    for (qsizetype i = 0; i < body.size(); ++i) {
        const char16_t c = body[i].unicode();
        if (c == u'\t') {
            ++tabs;
            if (tabs == cell)
                start = i + 1;
            else if (tabs == cell + 1)
                end = i;
        } else if (c == u'\r' || c == u'\n') {
            return false;
        }
    }
    if (tabs != kListLineCells - 1)
        return false;
    found = body.mid(start, end - start);
    return true;
}

bool isPlainIdentifier(QStringView id)
{
    return id.size() == 12 && std::all_of(id.begin(), id.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Ranks of texts in the engine's order of a text key: rank[i] compares row i's text as the collation
// compares it. Equal ranks for equal texts only (the collation calls no two different texts equal).
std::vector<int> ranksOf(const std::vector<QString> &texts)
{
    QHash<QString, int> distinct;
    distinct.reserve(qsizetype(texts.size()));
    QStringList order;
    std::vector<int> slot(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        auto it = distinct.constFind(texts[i]);
        if (it == distinct.cend()) {
            it = distinct.insert(texts[i], int(order.size()));
            order.append(texts[i]);
        }
        slot[i] = *it;
    }
    // Twelve digits (the identifiers the program makes) sort by their code units in the Japanese order
    // as well; anything else is sorted by its collation key, made once per distinct text.
    std::vector<int> position(size_t(order.size()));
    std::iota(position.begin(), position.end(), 0);
    if (std::all_of(order.cbegin(), order.cend(), [](const QString &t) { return isPlainIdentifier(t); })) {
        std::sort(position.begin(), position.end(), [&order](int a, int b) { return order[a] < order[b]; });
    } else {
        QStringList sorted = order;
        text::sortJapanese(sorted);
        QHash<QString, int> at;
        at.reserve(sorted.size());
        for (qsizetype i = 0; i < sorted.size(); ++i)
            at.insert(sorted[i], int(i));
        for (size_t i = 0; i < position.size(); ++i)
            position[i] = at.value(order[qsizetype(i)]);
        std::vector<int> rank(texts.size());
        for (size_t i = 0; i < texts.size(); ++i)
            rank[i] = position[size_t(slot[i])];
        return rank;
    }
    std::vector<int> rankOfSlot(position.size());
    for (size_t r = 0; r < position.size(); ++r)
        rankOfSlot[size_t(position[r])] = int(r);
    std::vector<int> rank(texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        rank[i] = rankOfSlot[size_t(slot[i])];
    return rank;
}

} // namespace

QStringList listOrderFields(const ListOrder &order)
{
    QStringList fields;
    for (const Key &k : keysOf(order))
        fields << (k.kind == KeyKind::Number ? k.field : QString());
    return fields;
}

bool sortListRows(std::vector<ListTableRow> &rows, const ListOrder &order)
{
    QList<Key> keys = keysOf(order);
    const size_t n = rows.size();
    // Identifiers are unique; made by the program (twelve digits) they also fold to themselves, so that no
    // key after them can decide anything.
    const bool plainIds =
        std::all_of(rows.cbegin(), rows.cend(), [](const ListTableRow &r) { return isPlainIdentifier(r.id); });
    for (qsizetype k = 0; plainIds && k < keys.size(); ++k) {
        if (keys[k].kind == KeyKind::Identifier) {
            keys.resize(k + 1);
            break;
        }
    }
    // The creation order alone, the usual case: the rows come as they were added, and so mostly in that
    // order already; their code units are their Japanese order.
    if (plainIds && keys.size() == 1 && keys[0].kind == KeyKind::Identifier) {
        const auto before = [descending = keys[0].descending](const ListTableRow &a, const ListTableRow &b) {
            return descending ? b.id < a.id : a.id < b.id;
        };
        if (!std::is_sorted(rows.begin(), rows.end(), before))
            std::sort(rows.begin(), rows.end(), before);
        return true;
    }

    // Per text key: the rank of the folded text and, where two different texts fold alike, the rank of
    // the text as written (the engine's second comparison).
    struct TextRanks
    {
        std::vector<int> folded;
        std::vector<int> written; // empty: texts that fold alike are the same text
    };
    std::vector<TextRanks> ranks(size_t(keys.size()));
    for (qsizetype k = 0; k < keys.size(); ++k) {
        // Plain identifiers are unique and fold to themselves: compared as they are when it comes to them.
        if (keys[k].kind == KeyKind::Number || (keys[k].kind == KeyKind::Identifier && plainIds))
            continue;
        std::vector<QString> texts(n), folds(n);
        for (size_t i = 0; i < n; ++i) {
            if (keys[k].kind == KeyKind::Identifier) {
                texts[i] = rows[i].id;
            } else {
                QStringView cell;
                if (!lineCell(rows[i].listLine, keys[k].cell, cell))
                    return false;
                texts[i] = cell.toString();
            }
            folds[i] = text::fold(texts[i]);
        }
        ranks[size_t(k)].folded = ranksOf(folds);
        QHash<QString, QString> firstOfFold;
        bool alike = false;
        for (size_t i = 0; i < n && !alike; ++i) {
            const auto it = firstOfFold.constFind(folds[i]);
            if (it == firstOfFold.cend())
                firstOfFold.insert(folds[i], texts[i]);
            else
                alike = *it != texts[i];
        }
        if (alike)
            ranks[size_t(k)].written = ranksOf(texts);
    }

    // Rows added by the program come in the order of their identifiers: their places then compare as
    // the identifiers do.
    const bool idsInPlace =
        plainIds && std::is_sorted(rows.cbegin(), rows.cend(),
                                   [](const ListTableRow &a, const ListTableRow &b) { return a.id < b.id; });
    // As the engine's ORDER BY: every key (folded texts, numbers with no value first), then every text key
    // as written, then the table's order.
    const auto compareKey = [&](qsizetype k, size_t a, size_t b) -> int {
        int c = 0;
        if (keys[k].kind == KeyKind::Number) {
            const int slot = int(k);
            const ListTableRow &x = rows[a];
            const ListTableRow &y = rows[b];
            if (x.null[slot] || y.null[slot])
                c = int(!x.null[slot]) - int(!y.null[slot]);
            else
                c = x.value[slot] < y.value[slot] ? -1 : (y.value[slot] < x.value[slot] ? 1 : 0);
        } else if (ranks[size_t(k)].folded.empty()) {
            if (idsInPlace)
                c = a < b ? -1 : (b < a ? 1 : 0);
            else
                c = rows[a].id < rows[b].id ? -1 : (rows[b].id < rows[a].id ? 1 : 0);
        } else {
            const std::vector<int> &r = ranks[size_t(k)].folded;
            c = r[a] < r[b] ? -1 : (r[b] < r[a] ? 1 : 0);
        }
        return keys[k].descending ? -c : c;
    };
    const auto compareWritten = [&](qsizetype k, size_t a, size_t b) -> int {
        const std::vector<int> &r = ranks[size_t(k)].written;
        if (r.empty())
            return 0;
        const int c = r[a] < r[b] ? -1 : (r[b] < r[a] ? 1 : 0);
        return keys[k].descending ? -c : c;
    };
    std::vector<size_t> sorted(n);
    std::iota(sorted.begin(), sorted.end(), size_t(0));
    std::sort(sorted.begin(), sorted.end(), [&](size_t a, size_t b) {
        for (qsizetype k = 0; k < keys.size(); ++k)
            if (const int c = compareKey(k, a, b))
                return c < 0;
        for (qsizetype k = 0; k < keys.size(); ++k)
            if (const int c = compareWritten(k, a, b))
                return c < 0;
        return a < b;
    });
    std::vector<ListTableRow> result;
    result.reserve(n);
    for (size_t i : sorted)
        result.push_back(std::move(rows[i]));
    rows = std::move(result);
    return true;
}

} // namespace storage
