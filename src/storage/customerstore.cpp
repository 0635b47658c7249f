#include "customerstore.h"

#include "configstore.h"

#include "datastore.h"
#include "listtable.h"
#include "recordids.h"
#include "schema.h"
#include "values.h"

#include "platform/version.h"

#include <algorithm>
#include <limits>
#include <thread>

using namespace Qt::StringLiterals;

namespace storage {
namespace {

const QString kTable = u"TblCst"_s;
const QString kIndex = u"qIduIDX"_s;

// The fields of TblCst by kind, named once.
struct FieldNames
{
    std::array<QString, kStringItems> str;
    std::array<QString, kNumberItems> num;
    std::array<QString, kDateItems> dte;
    std::array<QString, kCheckItems> chk;
    std::array<QString, kHistoryStringColumns> aahS;
    std::array<QString, kImageRows> aai;

    FieldNames()
    {
        for (int i = 0; i < kStringItems; ++i)
            str[i] = numberedField(u"qStr"_s, i + 1);
        for (int i = 0; i < kNumberItems; ++i) {
            num[i] = numberedField(u"dNum"_s, i + 1);
            dte[i] = numberedField(u"lDte"_s, i + 1);
            chk[i] = numberedField(u"iChk"_s, i + 1);
        }
        for (int i = 0; i < kHistoryStringColumns; ++i)
            aahS[i] = numberedField(u"qClpAahS"_s, i + 1);
        for (int i = 0; i < kImageRows; ++i)
            aai[i] = u"qClpAai"_s + QString::number(i + 1);
    }
};

const FieldNames &names()
{
    static const FieldNames n;
    return n;
}

// The memo fields after the typed basic items, with their members, in stored order.
template<typename Record, typename Visit>
void visitTexts(Record &r, Visit &&visit)
{
    visit(u"qOboe"_s, r.qOboe);
    visit(u"qClpAabStr"_s, r.qClpAabStr);
    visit(u"qClpAabNum"_s, r.qClpAabNum);
    visit(u"qClpAabDte"_s, r.qClpAabDte);
    visit(u"qClpAabChk"_s, r.qClpAabChk);
    visit(u"qImg"_s, r.qImg);
}

template<typename Record, typename Visit>
void visitHistoryAndLater(Record &r, Visit &&visit)
{
    const FieldNames &n = names();
    visit(u"qClpAahChk"_s, r.qClpAahChk);
    visit(u"qClpAahDte"_s, r.qClpAahDte);
    for (int i = 0; i < kHistoryStringColumns; ++i)
        visit(n.aahS[i], r.qClpAahS[i]);
    visit(u"qClpAahNum"_s, r.qClpAahNum);
    for (int i = 0; i < kImageRows; ++i)
        visit(n.aai[i], r.qClpAai[i]);
    visit(u"qClpAaeStr"_s, r.qClpAaeStr);
    visit(u"qClpAaeNum"_s, r.qClpAaeNum);
    visit(u"qClpAaeDte"_s, r.qClpAaeDte);
    visit(u"qClpAaeChk"_s, r.qClpAaeChk);
    visit(u"qClpExtra"_s, r.qClpExtra);
    visit(u"qExtra"_s, r.qExtra);
}

// Visits every field of a record with its value, in stored order; stops when the visitor returns false.
template<typename Visit>
bool visitRow(const CustomerRecord &r, Visit &&visit)
{
    const FieldNames &n = names();
    bool ok = visit(u"qIdu"_s, r.qIdu) && visit(u"qClpAas"_s, r.qClpAas);
    for (int i = 0; ok && i < kStringItems; ++i)
        ok = visit(n.str[i], r.qStr[i]);
    for (int i = 0; ok && i < kNumberItems; ++i)
        ok = visit(n.num[i], r.dNum[i]);
    for (int i = 0; ok && i < kDateItems; ++i)
        ok = visit(n.dte[i], r.lDte[i]);
    for (int i = 0; ok && i < kCheckItems; ++i)
        ok = visit(n.chk[i], int(r.iChk[i]));
    visitTexts(r, [&](const QString &field, const QString &value) { ok = ok && visit(field, value); });
    ok = ok && visit(u"lDteUpd"_s, r.lDteUpd) && visit(u"lAahRowS"_s, r.lAahRowS) && visit(u"dAahSum"_s, r.dAahSum);
    visitHistoryAndLater(r, [&](const QString &field, const QString &value) { ok = ok && visit(field, value); });
    return ok;
}

// Writes every field of the row being added or edited, in stored order.
bool writeRow(Cursor &c, const CustomerRecord &r)
{
    return visitRow(r, [&c](const QString &field, const QVariant &value) { return c.setValue(field, value); });
}

// Whether the fields are those visitRow visits, in its order: a record's values then line up with them.
bool inVisitOrder(const QList<Field> &fields)
{
    qsizetype next = 0;
    const bool same = visitRow(CustomerRecord(), [&next, &fields](const QString &field, const QVariant &) {
        return next < fields.size() && fields.at(next++).name == field;
    });
    return same && next == fields.size();
}

// The values of a record in the order of the table's fields, for Database::insertRow; inOrder tells
// (inVisitOrder) that they come in the order visitRow goes and line up without a lookup.
QVariantList rowValues(const CustomerRecord &r, const QList<Field> &fields, bool inOrder)
{
    QVariantList values;
    values.reserve(fields.size());
    if (inOrder) {
        // Each value made in its place (a text, a number), not copied from a made one.
        visitRow(r, [&values](const QString &, const auto &value) {
            values.emplaceBack(value);
            return true;
        });
        return values;
    }
    QHash<QString, QVariant> byName;
    byName.reserve(fields.size());
    visitRow(r, [&byName](const QString &field, const QVariant &value) {
        byName.insert(field, value);
        return true;
    });
    for (const Field &f : fields)
        values.append(byName.value(f.name));
    return values;
}

// Reads every field of the current row; a field holding no value keeps the record's empty default.
bool readRow(const Cursor *c, CustomerRecord &r)
{
    const FieldNames &n = names();
    bool ok = readField(c, u"qIdu"_s, r.qIdu) && readField(c, u"qClpAas"_s, r.qClpAas);
    for (int i = 0; ok && i < kStringItems; ++i)
        ok = readField(c, n.str[i], r.qStr[i]);
    for (int i = 0; ok && i < kNumberItems; ++i)
        ok = readField(c, n.num[i], r.dNum[i]);
    for (int i = 0; ok && i < kDateItems; ++i)
        ok = readField(c, n.dte[i], r.lDte[i]);
    for (int i = 0; ok && i < kCheckItems; ++i)
        ok = readField(c, n.chk[i], r.iChk[i]);
    visitTexts(r, [&](const QString &field, QString &value) { ok = ok && readField(c, field, value); });
    ok = ok && readField(c, u"lDteUpd"_s, r.lDteUpd) && readField(c, u"lAahRowS"_s, r.lAahRowS)
         && readField(c, u"dAahSum"_s, r.dAahSum);
    visitHistoryAndLater(r, [&](const QString &field, QString &value) { ok = ok && readField(c, field, value); });
    return ok;
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// The field of a basic item's typed value.
QString itemField(const ItemSlot &slot)
{
    const FieldNames &n = names();
    switch (slot.kind) {
    case ItemKind::String:
        return n.str[slot.index - 1];
    case ItemKind::Number:
        return n.num[slot.index - 1];
    case ItemKind::Date:
        return n.dte[slot.index - 1];
    case ItemKind::Check:
        return n.chk[slot.index - 1];
    case ItemKind::None:
        break;
    }
    return QString();
}

} // namespace

QString listSortField(int code)
{
    const ListColumn column = listColumn(code);
    switch (column.kind) {
    case ListColumnKind::Item:
        return itemField(column.item);
    case ListColumnKind::UpdateDate:
        return u"lDteUpd"_s;
    case ListColumnKind::HistoryRows:
        return u"lAahRowS"_s;
    case ListColumnKind::HistoryTotal:
        return u"dAahSum"_s;
    case ListColumnKind::CreationOrder:
    case ListColumnKind::None:
        break;
    }
    return u"qIdu"_s;
}

namespace {

QString sortKey(int code, int order)
{
    return u'[' + listSortField(code) + u']' + (order == 2 ? u"DESC"_s : u"ASC"_s);
}

} // namespace

// ---- The customer list ----

QString listOrderClause(int key1, int order1, int key2, int order2)
{
    if (key1 == key2)
        return sortKey(key1, order1);
    return sortKey(key1, order1) + u',' + sortKey(key2, order2);
}

QString listOrderClauseOfGroup(const DataFolder &folder, int group)
{
    const int cls = folder.config.group(group).classNumber;
    const InstallationSettings &s = folder.installation;
    return listOrderClause(s.listSortKeys[cls - 1][0], s.listSortOrders[cls - 1][0], s.listSortKeys[cls - 1][1],
                           s.listSortOrders[cls - 1][1]);
}

namespace {

// An identifier as the program makes them: twelve ASCII digits. Among such texts the order of the bytes
// is also the Japanese order, so a list sorted by identifier can be read in the order of the index.
bool isPlainIdentifier(QByteArrayView id)
{
    return id.size() == 12 && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reports the list's progress in steps of about 1 % of the rows: redrawing a progress bar for every row
// would cost more than reading the row.
class ListProgressReport
{
public:
    explicit ListProgressReport(const CustomerListProgress &progress) : m_progress(progress) {}

    void start(int rows)
    {
        m_started = true;
        m_pending = 0;
        m_step = std::max(1, (rows + 99) / 100);
        if (m_progress)
            m_progress(ListProgressStep::Start, rows);
    }

    void advance()
    {
        if (++m_pending >= m_step)
            flush();
    }

    // Reports the rows not reported yet and the end; nothing when the list never started.
    void end()
    {
        if (!m_started)
            return;
        flush();
        if (m_progress)
            m_progress(ListProgressStep::End, 0);
        m_started = false;
    }

private:
    void flush()
    {
        if (m_pending > 0 && m_progress)
            m_progress(ListProgressStep::Advance, m_pending);
        m_pending = 0;
    }

    const CustomerListProgress &m_progress;
    bool m_started = false;
    int m_step = 1;
    int m_pending = 0;
};

enum class ListRead { Done, NotPlainIdentifiers, Failed };

// Moves the rows (identifier, list line) of the reader into the list, up to the group's limit, straight
// from the statement. With plainIdentifiersOnly the read stops at the first identifier that is not plain.
ListRead readListRows(RowReader &rows, bool plainIdentifiersOnly, ListProgressReport &progress,
                      QList<CustomerListEntry> &list)
{
    while (list.size() < kMaxCustomersPerGroup && rows.next()) {
        if (plainIdentifiersOnly && !isPlainIdentifier(rows.utf8(0)))
            return ListRead::NotPlainIdentifiers;
        CustomerListEntry &entry = list.emplace_back();
        entry.id = rows.text(0);
        entry.listLine = rows.text(1);
        // Decoding reserves one UTF-16 unit per UTF-8 byte; a line with kana and kanji needs about two
        // thirds of that. The list lives as long as the session, so it keeps only what it uses.
        entry.listLine.squeeze();
        progress.advance();
    }
    return rows.failed() ? ListRead::Failed : ListRead::Done;
}

// The engine reading TblCst itself, sorting with its ORDER BY.
Result loadListFromTable(const DataFolder &folder, int group, const CustomerListProgress &progress,
                         QList<CustomerListEntry> &list)
{
    TableSession session;
    if (!session.openFile(folder.database(group), AccessMode::SharedReadOnly))
        return Result::failed(session.errorText());
    Database &db = session.database();
    ListProgressReport report(progress);
    // Counting costs a walk over the index; only a caller that shows progress needs the number.
    qint64 rows = -1;
    if (progress) {
        rows = db.rowCount(kTable);
        if (rows < 0)
            return Result::failed(db.errorText());
        report.start(int(rows));
    }

    QList<CustomerListEntry> read;
    if (rows > 0)
        read.reserve(qMin(rows, qint64(kMaxCustomersPerGroup)));
    const QStringList fields{u"qIdu"_s, u"qClpAas"_s};
    RowReader *reader = nullptr;
    ListRead result = ListRead::NotPlainIdentifiers;
    // Sorted by identifier (unique, so a second key never decides), the list is the index read forwards
    // or backwards, with no sorting at all, as long as every identifier is plain; otherwise the query
    // sorts the texts in the Japanese order.
    const InstallationSettings &settings = folder.installation;
    const int cls = folder.config.group(group).classNumber;
    if (listSortField(settings.listSortKeys[cls - 1][0]) == u"qIdu"_s) {
        reader = db.readTable(kTable, fields, settings.listSortOrders[cls - 1][0] == 2);
        result = reader ? readListRows(*reader, true, report, read) : ListRead::Failed;
        if (result == ListRead::NotPlainIdentifiers) {
            read.clear();
            if (progress)
                report.start(int(rows));
        }
    }
    if (result == ListRead::NotPlainIdentifiers) {
        reader = db.readQuery(u"SELECT [qIdu],[qClpAas] FROM "_s + kTable + u" ORDER BY "_s
                              + listOrderClauseOfGroup(folder, group) + u';');
        result = reader ? readListRows(*reader, false, report, read) : ListRead::Failed;
    }
    const QString why = reader ? reader->errorText() : db.errorText();
    session.closeAll(CloseAction::None);
    report.end();
    if (result != ListRead::Done)
        return Result::failed(why.isEmpty() ? db.errorText() : why);
    list = std::move(read);
    return Result::done();
}

enum class ListTableRead { Done, Unavailable, Failed };

// A list table of this many rows or more is read in parts, at most kMaxParts at once.
constexpr qint64 kRowsPerPart = 2500;
constexpr int kMaxParts = 4;

// Makes the list table of a file that has none yet (in one exclusive transaction).
bool buildListTable(const DataFolder &folder, int group, ListProgressReport &report, qint64 rows)
{
    TableSession session;
    if (!session.openFile(folder.database(group), AccessMode::ExclusiveReadWrite))
        return false;
    Database &db = session.database();
    if (!db.beginTransaction())
        return false;
    if (rows >= 0)
        report.start(int(rows));
    qint64 reported = 0;
    const bool ok = createListTable(db, [&](qint64 copied) {
        for (; reported < copied; ++reported)
            report.advance();
    });
    return ok && session.closeAll(CloseAction::Commit);
}

// The values of the fields of TblSrt that the order needs and the rows do not hold yet, row for row:
// TblSrt holds the same rowids as TblAas. Unavailable when it does not hold as many rows.
ListTableRead readSortValues(Database &db, const ListOrder &order, ListRows &rows, QString &why)
{
    QStringList fields;
    for (const QString &f : listOrderFields(order))
        if (!f.isEmpty() && !rows.values.contains(f) && !fields.contains(f))
            fields << f;
    if (fields.isEmpty())
        return ListTableRead::Done;
    const size_t n = rows.rows.size();
    std::vector<ListRows::Values> read(size_t(fields.size()));
    for (ListRows::Values &v : read) {
        v.value.reserve(n);
        v.null.reserve(n);
    }
    RowReader *values = db.readInStoredOrder(sortTableName(), fields);
    size_t at = 0;
    while (values && at < n && values->next()) {
        for (qsizetype k = 0; k < fields.size(); ++k) {
            read[size_t(k)].null.push_back(values->isNull(int(k)));
            read[size_t(k)].value.push_back(values->number(int(k)));
        }
        ++at;
    }
    if (!values || values->failed()) {
        why = values ? values->errorText() : db.errorText();
        return ListTableRead::Failed;
    }
    if (at != n || values->next())
        return ListTableRead::Unavailable;
    for (qsizetype k = 0; k < fields.size(); ++k)
        rows.values.insert(fields[k], std::move(read[size_t(k)]));
    return ListTableRead::Done;
}

// The list table's rows read in parts by rowid, each by a connection of its own on a thread of its own,
// while db's read lock keeps every writer out, so that all parts see the same rows: decrypting the pages
// is most of the work.
ListTableRead readListTable(const DataFolder &folder, int group, Database &db, ListProgressReport &report,
                            ListRows &read, QString &why)
{
    const QString table = listTableName();
    const QStringList fields = listTableFields();
    qint64 first = 0, last = -1;
    const bool any = db.rowidRange(table, first, last);
    const qint64 span = any ? last - first + 1 : 0;
    const int parts = span >= kRowsPerPart * 2 ? int(std::min<qint64>(kMaxParts, span / kRowsPerPart)) : 1;
    struct Part
    {
        qint64 first = 0, last = 0;
        std::vector<ListTableRow> rows;
        bool programLines = true;
        QString error;
        bool failed = false;
    };
    std::vector<Part> part(static_cast<size_t>(parts));
    for (int k = 0; k < parts; ++k) {
        part[size_t(k)].first = k == 0 ? std::numeric_limits<qint64>::min() : first + span * k / parts;
        part[size_t(k)].last = k + 1 == parts ? std::numeric_limits<qint64>::max() : first + span * (k + 1) / parts - 1;
    }
    const auto readPart = [&](Database &from, Part &p, const std::function<void()> &advance) {
        RowReader *reader = from.readInStoredOrder(table, fields, p.first, p.last);
        if (!reader) {
            p.failed = true;
            p.error = from.errorText();
            return;
        }
        while (reader->next()) {
            ListTableRow &row = p.rows.emplace_back();
            row.id = reader->text(0);
            // Checked while its bytes are at hand, for the sorts by the line's cells.
            p.programLines = p.programLines && isProgramListLine(reader->utf8(1));
            row.listLine = reader->text(1);
            // Decoding reserves one UTF-16 unit per UTF-8 byte; a line with kana and kanji needs about
            // two thirds of that. The list lives as long as the session, so it keeps only what it uses.
            row.listLine.squeeze();
            if (advance)
                advance();
        }
        p.failed = reader->failed();
        if (p.failed)
            p.error = reader->errorText();
    };
    std::vector<std::thread> workers;
    for (int k = 1; k < parts; ++k) {
        workers.emplace_back([&, k] {
            Database own;
            Part &p = part[size_t(k)];
            if (!own.open(folder.databasePath(group), Access::SharedReadOnly, folder.password)) {
                p.failed = true;
                p.error = own.errorText();
                return;
            }
            readPart(own, p, {});
        });
    }
    // The bar goes as far as the rows that will be listed: this thread's part as it goes, the others'
    // when they are in.
    qint64 reported = 0;
    readPart(db, part[0], [&] {
        if (++reported <= kMaxCustomersPerGroup)
            report.advance();
    });
    for (std::thread &w : workers)
        w.join();
    for (Part &p : part) {
        if (p.failed) {
            why = p.error;
            return ListTableRead::Failed;
        }
    }
    read.rows = std::move(part[0].rows);
    read.programLines = std::all_of(part.cbegin(), part.cend(), [](const Part &p) { return p.programLines; });
    for (size_t k = 1; k < part.size(); ++k) {
        for (ListTableRow &row : part[k].rows) {
            read.rows.push_back(std::move(row));
            if (++reported <= kMaxCustomersPerGroup)
                report.advance();
        }
    }
    return ListTableRead::Done;
}

// The list read from the list table and sorted in memory. Unavailable: the file has no list table and
// cannot get one now, or a line is not of the program's form; the engine then reads TblCst. With a cache
// that holds the rows of the file in its present state, those rows are sorted and nothing is read.
ListTableRead loadListFromListTable(const DataFolder &folder, int group, const CustomerListProgress &progress,
                                    QList<CustomerListEntry> &list, ListCache *cache, QString &why,
                                    bool cachedOnly = false)
{
    const QString path = folder.databasePath(group);
    TableSession session;
    if (!session.openFile(folder.database(group), AccessMode::SharedReadOnly)) {
        why = session.errorText();
        return ListTableRead::Failed;
    }
    ListProgressReport report(progress);
    const InstallationSettings &settings = folder.installation;
    const int cls = folder.config.group(group).classNumber;
    const ListOrder order{settings.listSortKeys[cls - 1][0], settings.listSortOrders[cls - 1][0],
                          settings.listSortKeys[cls - 1][1], settings.listSortOrders[cls - 1][1]};

    // The file as the cache's rows were read from it: no one has written it since.
    QByteArray state = cache ? session.database().fileState() : QByteArray();
    const bool cached = cache && !state.isEmpty() && cache->path == path && cache->fileState == state;
    if (cachedOnly && !cached)
        return ListTableRead::Unavailable;
    ListRows fresh;
    ListRows &rows = cached ? cache->rows : fresh;
    if (!cached) {
        if (!hasListTable(session.database())) {
            // Counted on the wide table once, for the progress of the copy.
            const qint64 count = progress ? session.database().rowCount(kTable) : -1;
            session.closeAll(CloseAction::None);
            if (!buildListTable(folder, group, report, count))
                return ListTableRead::Unavailable;
            if (!session.openFile(folder.database(group), AccessMode::SharedReadOnly)) {
                why = session.errorText();
                return ListTableRead::Failed;
            }
            if (!hasListTable(session.database()))
                return ListTableRead::Unavailable;
            if (cache)
                state = session.database().fileState();
        }
        // Counted through the identifier index of TblCst (a few hundred pages; the list table has no
        // index and would be read whole), which holds as many rows as the list table.
        if (progress) {
            const qint64 count = session.database().rowCount(kTable);
            if (count < 0) {
                why = session.database().errorText();
                return ListTableRead::Failed;
            }
            report.start(int(count));
        }
        if (const ListTableRead r = readListTable(folder, group, session.database(), report, rows, why);
            r != ListTableRead::Done)
            return r;
    }
    if (const ListTableRead r = readSortValues(session.database(), order, rows, why); r != ListTableRead::Done)
        return r;
    session.closeAll(CloseAction::None);
    report.end();
    std::vector<size_t> sorted;
    if (!sortListRows(rows, order, sorted))
        return ListTableRead::Unavailable;
    const size_t kept = std::min(sorted.size(), size_t(kMaxCustomersPerGroup));
    QList<CustomerListEntry> entries;
    entries.reserve(qsizetype(kept));
    for (size_t i = 0; i < kept; ++i) {
        CustomerListEntry &entry = entries.emplace_back();
        // The cache keeps the same texts: copies share them.
        entry.id = cache ? rows.rows[sorted[i]].id : std::move(rows.rows[sorted[i]].id);
        entry.listLine = cache ? rows.rows[sorted[i]].listLine : std::move(rows.rows[sorted[i]].listLine);
    }
    list = std::move(entries);
    if (cache && !cached) {
        cache->path = path;
        cache->fileState = state;
        cache->rows = std::move(fresh);
    }
    return ListTableRead::Done;
}

} // namespace

Result loadCustomerList(const DataFolder &folder, int group, const CustomerListProgress &progress,
                        QList<CustomerListEntry> &list, ListSource *source, ListCache *cache)
{
    list.clear();
    QString why;
    if (source)
        *source = ListSource::ListTable;
    switch (loadListFromListTable(folder, group, progress, list, cache, why)) {
    case ListTableRead::Done:
        return Result::done();
    case ListTableRead::Failed:
        list.clear();
        return Result::failed(why);
    case ListTableRead::Unavailable:
        break;
    }
    list.clear();
    if (cache)
        *cache = {}; // the rows did not sort as the engine sorts; it reads them each time
    if (source)
        *source = ListSource::Table;
    return loadListFromTable(folder, group, progress, list);
}

bool sortCachedCustomerList(const DataFolder &folder, int group, ListCache &cache, QList<CustomerListEntry> &list)
{
    if (cache.fileState.isEmpty() || cache.path != folder.databasePath(group))
        return false; // nothing kept of this group: no need to look at the file
    QList<CustomerListEntry> sorted;
    QString why;
    if (loadListFromListTable(folder, group, {}, sorted, &cache, why, true) != ListTableRead::Done)
        return false;
    list = std::move(sorted);
    return true;
}

// ---- One customer file ----

QString customerNotFoundText()
{
    return u"顧客データが見つかりません。\r\r"_s
           u"（原因としては、他のプロセスにより目的の顧客データが削除されている可能性があります）\r\r"_s
           u"対策方法としましては、「最新の情報に更新」機能を実行するか、必要ならば一度"_s
           u"『クラマス " KURAMASU_VERSION_TITLE "』"_s
           u"を終了して再起動してください。"_s;
}

CustomerLoad loadCustomer(const DataFolder &folder, int group, const QString &id, CustomerRecord &record,
                          QString *error)
{
    TableSession session;
    if (!session.openTable(folder.database(group), AccessMode::SharedReadOnly, kTable)) {
        fail(error, session.errorText());
        return CustomerLoad::Failed;
    }
    switch (session.seekKey(kIndex, {id})) {
    case SeekResult::Found:
        break;
    case SeekResult::NotFound:
        session.closeAll(CloseAction::None);
        fail(error, u"no customer record "_s + id);
        return CustomerLoad::NotFound;
    default:
        fail(error, session.errorText());
        return CustomerLoad::Failed;
    }
    CustomerRecord read;
    if (!readRow(session.cursor(), read)) {
        fail(error, session.errorText());
        return CustomerLoad::Failed;
    }
    session.closeAll(CloseAction::None);
    record = std::move(read);
    return CustomerLoad::Loaded;
}

Result saveCustomer(const DataFolder &folder, int group, CustomerRecord &record, const CustomerSaveOptions &options)
{
    if (record.qIdu.isEmpty())
        return Result::failed(u"the record has no identifier"_s);
    TableSession session;
    if (!session.openTable(folder.database(group), AccessMode::ExclusiveReadWrite, kTable, true))
        return session.failure();
    // The screens placed the values by the item slots of the definitions in memory.
    if (Result current = checkItemDefinitions(folder, group); !current)
        return current;
    Cursor *c = session.cursor();

    CustomerRecord written = record;
    const SeekResult seek = session.seekKey(kIndex, {record.qIdu});
    bool ok = seek != SeekResult::Failed;
    if (ok && seek == SeekResult::Found) {
        // Without a renewed date the row keeps the date it holds, whatever the screens were filled with.
        if (!options.renewUpdateDate)
            ok = readField(c, u"lDteUpd"_s, written.lDteUpd);
        ok = ok && c->edit();
    } else if (ok) {
        ok = c->addNew(); // deleted by another installation meanwhile: written again under its identifier
    }
    if (options.renewUpdateDate)
        written.lDteUpd = storedToday();
    if (ok) {
        deriveCustomerFields(written, folder.config.itemsOfGroup(group));
        ok = writeRow(*c, written) && c->update();
    }
    if (!ok) {
        const Result why = session.failure();
        session.closeAll(CloseAction::Rollback);
        return why;
    }
    if (!session.closeAll(CloseAction::Commit))
        return Result::failed(u"the save could not be committed: "_s + session.errorText(),
                              session.database().failureCause());
    record = std::move(written);
    return Result::done();
}

Result createCustomerFile(const DataFolder &folder, int group, CustomerRecord &created, bool *groupFull)
{
    if (groupFull)
        *groupFull = false;
    TableSession session;
    if (!session.openTable(folder.database(group), AccessMode::ExclusiveReadWrite, kTable, true))
        return session.failure();
    const qint64 count = session.database().rowCount(kTable);
    if (count < 0)
        return session.failure();
    if (count >= kMaxCustomersPerGroup) {
        if (groupFull)
            *groupFull = true;
        return Result::failed(u"the group holds the most customer files it may"_s);
    }
    Cursor *c = session.cursor();
    const QString id = newRecordId(*c, kIndex);
    CustomerRecord r = newCustomerRecord(id);
    if (id.isEmpty() || !c->addNew() || !writeRow(*c, r) || !c->update()) {
        const Result why = session.failure();
        session.closeAll(CloseAction::Rollback);
        return id.isEmpty() ? Result::failed(u"no new record identifier: "_s + why.error(), why.cause()) : why;
    }
    if (!session.closeAll(CloseAction::Commit))
        return Result::failed(u"the new record could not be committed: "_s + session.errorText(),
                              session.failureCause());
    created = std::move(r);
    return Result::done();
}

// ---- The unique item and the save command ----

QString duplicateValueText(const QString &heading, const QString &value)
{
    return u"重複禁止設定されている項目〔"_s + heading + u"〕には、すでに\""_s + value
           + u"\"のデータがあります。\r\r別の値を入力してください。"_s;
}

UniqueCheck checkUniqueValue(const DataFolder &folder, int group, const CustomerRecord &record, QString *duplicateText)
{
    const ItemDefinitions &items = folder.config.itemsOfGroup(group);
    const int item = items.uniqueItem;
    if (item < 1 || item > kStringItems + kNumberItems + kDateItems)
        return UniqueCheck::Unique;
    const QString text = basicCellTexts(record).at(item - 1);
    if (text.isEmpty())
        return UniqueCheck::Unique;

    const ItemSlot slot = itemSlot(item);
    const QString field = itemField(slot);
    QVariant value;
    switch (slot.kind) {
    case ItemKind::String:
        value = text;
        break;
    case ItemKind::Number:
        value = toTypedValue(u"d"_s, text).toDouble();
        break;
    default:
        value = parseDate(text);
        break;
    }
    TableSession session;
    if (!session.openQuery(folder.database(group), AccessMode::SharedReadOnly,
                           u"SELECT [qIdu] FROM "_s + kTable + u" WHERE ["_s + field + u"]=?;"_s, {value}))
        return UniqueCheck::NotChecked;
    Cursor *c = session.cursor();
    const int rows = c->recordCount();
    QString holder;
    if (rows < 0 || (rows == 1 && !readField(c, u"qIdu"_s, holder)))
        return UniqueCheck::NotChecked;
    session.closeAll(CloseAction::None);
    if (rows == 0 || (rows == 1 && holder == record.qIdu))
        return UniqueCheck::Unique;

    if (duplicateText)
        *duplicateText = duplicateValueText(items.heading(item), text);
    return UniqueCheck::Duplicate;
}

// ---- Adding many ----

bool CustomerWriter::open(const DataFolder &folder, int group)
{
    m_items = folder.config.itemsOfGroup(group);
    m_lastId.clear();
    m_noLaterIds = false;
    m_error.clear();
    m_definitionsChanged = false;
    if (!m_session.openTable(folder.database(group), AccessMode::ExclusiveReadWrite, kTable, true))
        return fail(&m_error, m_session.errorText());
    // The records to add were made by the item slots of the definitions in memory.
    if (const Result current = checkItemDefinitions(folder, group); !current) {
        m_definitionsChanged = current.definitionsHaveChanged();
        m_session.closeAll(CloseAction::Rollback);
        return fail(&m_error, current.error());
    }
    if (!holdListTableInserts(m_session.database())) {
        m_session.closeAll(CloseAction::Rollback);
        return fail(&m_error, m_session.errorText());
    }
    return true;
}

bool CustomerWriter::add(CustomerRecord &record, const QStringList *basicCells)
{
    Cursor *c = m_session.cursor();
    if (!c)
        return fail(&m_error, u"the group file is not open"_s);
    CustomerRecord r = record;
    Database &db = m_session.database();
    // Once no stored identifier sorts after the one taken, the following ones are free without asking.
    r.qIdu = nextBulkRecordId(m_lastId, [this, &db](const QString &id) {
        return m_noLaterIds ? SeekResult::NotFound : db.findKey(u"main"_s, kTable, u"qIdu"_s, id);
    });
    if (r.qIdu.isEmpty())
        return fail(&m_error, u"no new record identifier: "_s + db.errorText());
    if (!m_noLaterIds) {
        const SeekResult later = db.findLaterKey(u"main"_s, kTable, u"qIdu"_s, r.qIdu);
        if (later == SeekResult::Failed)
            return fail(&m_error, u"no new record identifier: "_s + db.errorText());
        m_noLaterIds = later == SeekResult::NotFound;
    }
    if (basicCells)
        deriveCustomerFields(r, m_items, *basicCells);
    else
        deriveCustomerFields(r, m_items);
    // One statement, prepared once, for every addition of the transaction.
    static const QList<Field> fields = tblCst().fields;
    static const bool inOrder = inVisitOrder(fields);
    if (!db.insertRow(u"main"_s, kTable, fields, rowValues(r, fields, inOrder)))
        return fail(&m_error, db.errorText());
    m_lastId = r.qIdu;
    record = std::move(r);
    return true;
}

bool CustomerWriter::change(const QString &id, const std::function<void(CustomerRecord &)> &edit,
                            CustomerRecord &changed, bool *found)
{
    *found = false;
    Cursor *c = m_session.cursor();
    if (!c)
        return fail(&m_error, u"the group file is not open"_s);
    const SeekResult seek = m_session.seekKey(kIndex, {id});
    if (seek == SeekResult::Failed)
        return fail(&m_error, m_session.errorText());
    if (seek == SeekResult::NotFound)
        return true;
    CustomerRecord r;
    if (!readRow(c, r))
        return fail(&m_error, m_session.errorText());
    edit(r);
    r.qIdu = id;
    r.lDteUpd = storedToday();
    deriveCustomerFields(r, m_items);
    if (!c->edit() || !writeRow(*c, r) || !c->update())
        return fail(&m_error, m_session.errorText());
    changed = std::move(r);
    *found = true;
    return true;
}

bool CustomerWriter::commit()
{
    if (!m_session.cursor())
        return fail(&m_error, u"the group file is not open"_s);
    if (!m_session.closeAll(CloseAction::Commit))
        return fail(&m_error, u"the additions could not be committed"_s);
    return true;
}

} // namespace storage
