#include "listtable.h"

#include "customerstore.h"
#include "schema.h"
#include "textcompare.h"

#include <QHash>
#include <QSet>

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
    QString field; // Number: the field of TblSrt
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

} // namespace

bool isProgramListLine(QByteArrayView utf8)
{
    if (!utf8.endsWith("\r\n"))
        return false;
    // ASCII bytes stand for themselves in UTF-8: counted in one pass of plain adds, which the compiler
    // makes wide.
    const char *c = utf8.data();
    const qsizetype size = utf8.size() - 2;
    qsizetype tabs = 0, breaks = 0;
    for (qsizetype i = 0; i < size; ++i) {
        tabs += c[i] == '\t';
        breaks += (c[i] == '\r') | (c[i] == '\n');
    }
    return tabs == kListLineCells - 1 && breaks == 0;
}

namespace {

// Cell `cell` (0-based) of a line as the program writes it.
QStringView lineCell(QStringView line, int cell)
{
    const char16_t *c = line.utf16();
    const qsizetype end = line.size() - 2; // before the CR LF
    qsizetype i = 0;
    for (int tabs = 0; tabs < cell && i < end; ++i)
        tabs += c[i] == u'\t';
    const qsizetype start = i;
    while (i < end && c[i] != u'\t')
        ++i;
    return line.mid(start, i - start);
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

namespace {

// The ranks of the texts of a text key (the identifier for cell -1) over the rows, whose lines are as the
// program writes them. Each distinct text is folded and given its collation key once.
void textRanksOf(const std::vector<ListTableRow> &rows, int cell, ListRows::TextRanks &ranks)
{
    const size_t n = rows.size();
    QHash<QStringView, int> slotOf;
    slotOf.reserve(qsizetype(std::min<size_t>(n, 4096)));
    std::vector<QString> distinct;
    std::vector<int> slot(n);
    for (size_t i = 0; i < n; ++i) {
        const QStringView text = cell < 0 ? QStringView(rows[i].id) : lineCell(rows[i].listLine, cell);
        auto it = slotOf.constFind(text);
        if (it == slotOf.cend()) {
            it = slotOf.insert(text, int(distinct.size()));
            distinct.push_back(text.toString());
        }
        slot[i] = *it;
    }
    std::vector<QString> folds(distinct.size());
    QSet<QString> distinctFolds;
    for (size_t d = 0; d < distinct.size(); ++d) {
        folds[d] = text::fold(distinct[d]);
        distinctFolds.insert(folds[d]);
    }
    const std::vector<int> folded = ranksOf(folds);
    ranks.folded.resize(n);
    for (size_t i = 0; i < n; ++i)
        ranks.folded[i] = folded[size_t(slot[i])];
    // Different texts that fold alike are told apart by the texts as written.
    ranks.written.clear();
    if (size_t(distinctFolds.size()) != distinct.size()) {
        const std::vector<int> written = ranksOf(distinct);
        ranks.written.resize(n);
        for (size_t i = 0; i < n; ++i)
            ranks.written[i] = written[size_t(slot[i])];
    }
}

// Places of the values in the engine's order of a number key: no value first, then the values, equal
// values alike.
std::vector<int> valueRanks(const ListRows::Values &v)
{
    const size_t n = v.value.size();
    std::vector<size_t> byValue(n);
    std::iota(byValue.begin(), byValue.end(), size_t(0));
    const auto before = [&v](size_t a, size_t b) {
        if (v.null[a] || v.null[b])
            return v.null[a] && !v.null[b];
        return v.value[a] < v.value[b];
    };
    std::sort(byValue.begin(), byValue.end(), before);
    std::vector<int> rank(n);
    int r = 0;
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && before(byValue[i - 1], byValue[i]))
            ++r;
        rank[byValue[i]] = r;
    }
    return rank;
}

void knowIdentifiers(ListRows &listRows)
{
    ListRows::Identifiers &ids = listRows.identifiers;
    if (ids.known)
        return;
    const std::vector<ListTableRow> &rows = listRows.rows;
    ids.plain = std::all_of(rows.cbegin(), rows.cend(), [](const ListTableRow &r) { return isPlainIdentifier(r.id); });
    ids.inPlace = ids.plain
                  && std::is_sorted(rows.cbegin(), rows.cend(),
                                    [](const ListTableRow &a, const ListTableRow &b) { return a.id < b.id; });
    ids.known = true;
}

// The places of plain identifiers in their order (they are unique): their code units are their Japanese
// order.
const std::vector<int> &identifierRanks(ListRows &listRows)
{
    ListRows::Identifiers &ids = listRows.identifiers;
    const std::vector<ListTableRow> &rows = listRows.rows;
    if (ids.rank.size() != rows.size()) {
        std::vector<size_t> byId(rows.size());
        std::iota(byId.begin(), byId.end(), size_t(0));
        if (!ids.inPlace)
            std::sort(byId.begin(), byId.end(), [&rows](size_t a, size_t b) { return rows[a].id < rows[b].id; });
        ids.rank.assign(rows.size(), 0);
        for (size_t i = 0; i < byId.size(); ++i)
            ids.rank[byId[i]] = int(i);
    }
    return ids.rank;
}

} // namespace

bool sortListRows(ListRows &listRows, const ListOrder &order, std::vector<size_t> &sorted)
{
    const std::vector<ListTableRow> &rows = listRows.rows;
    QList<Key> keys = keysOf(order);
    const size_t n = rows.size();
    sorted.resize(n);
    std::iota(sorted.begin(), sorted.end(), size_t(0));
    knowIdentifiers(listRows);
    const bool plainIds = listRows.identifiers.plain;
    // Identifiers are unique; made by the program (twelve digits) they also fold to themselves, so that no
    // key after them can decide anything.
    for (qsizetype k = 0; plainIds && k < keys.size(); ++k) {
        if (keys[k].kind == KeyKind::Identifier) {
            keys.resize(k + 1);
            break;
        }
    }
    // The creation order alone, the usual case: the rows come as they were added, and so mostly in that
    // order already.
    if (plainIds && keys.size() == 1 && keys[0].kind == KeyKind::Identifier) {
        if (!listRows.identifiers.inPlace) {
            const std::vector<int> &rank = identifierRanks(listRows);
            std::sort(sorted.begin(), sorted.end(), [&rank](size_t a, size_t b) { return rank[a] < rank[b]; });
        }
        if (keys[0].descending)
            std::reverse(sorted.begin(), sorted.end());
        return true;
    }

    // Every key as the places of its rows' values in its order, made once for these rows and kept: the
    // folded texts of a text key (and the texts as written where two fold alike), the values of a number
    // key, the identifiers.
    std::vector<const std::vector<int> *> keyRanks(size_t(keys.size()), nullptr);
    std::vector<const std::vector<int> *> writtenRanks(size_t(keys.size()), nullptr);
    for (qsizetype k = 0; k < keys.size(); ++k) {
        if (keys[k].kind == KeyKind::Number) {
            const auto it = listRows.values.find(keys[k].field);
            if (it == listRows.values.end() || it->value.size() != n || it->null.size() != n)
                return false;
            if (it->rank.size() != n)
                it->rank = valueRanks(*it);
            keyRanks[size_t(k)] = &it->rank;
            continue;
        }
        // Plain identifiers are unique and fold to themselves: compared as they are.
        if (keys[k].kind == KeyKind::Identifier && plainIds) {
            keyRanks[size_t(k)] = &identifierRanks(listRows);
            continue;
        }
        const int cell = keys[k].kind == KeyKind::Identifier ? -1 : keys[k].cell;
        if (cell >= 0 && !listRows.programLines)
            return false;
        auto it = listRows.ranks.find(cell);
        if (it == listRows.ranks.end()) {
            ListRows::TextRanks made;
            textRanksOf(rows, cell, made);
            it = listRows.ranks.insert(cell, std::move(made));
        }
        keyRanks[size_t(k)] = &it->folded;
        if (!it->written.empty())
            writtenRanks[size_t(k)] = &it->written;
    }

    // As the engine's ORDER BY: every key (folded texts, numbers with no value first), then every text key
    // as written, then the table's order. Each row's places go into two words, so that the sort compares
    // numbers only: ranks are below the number of rows, and a descending key counts from the other end.
    const auto place = [&](const std::vector<const std::vector<int> *> &from, qsizetype k, size_t row) -> quint64 {
        if (k >= keys.size() || !from[size_t(k)])
            return 0;
        const quint64 r = quint64(quint32((*from[size_t(k)])[row]));
        return keys[k].descending ? quint64(n) - r : r;
    };
    struct Placed
    {
        quint64 keys;
        quint64 written;
        size_t row;
    };
    std::vector<Placed> placed(n);
    for (size_t i = 0; i < n; ++i)
        placed[i] = {place(keyRanks, 0, i) << 32 | place(keyRanks, 1, i),
                     place(writtenRanks, 0, i) << 32 | place(writtenRanks, 1, i), i};
    std::sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) {
        if (a.keys != b.keys)
            return a.keys < b.keys;
        if (a.written != b.written)
            return a.written < b.written;
        return a.row < b.row;
    });
    for (size_t i = 0; i < n; ++i)
        sorted[i] = placed[i].row;
    return true;
}

} // namespace storage
