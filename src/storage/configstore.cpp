/*
 * Moves the classes, groups, item definitions and print settings between the tables of the
 * CommonDatabase, which is database 0 of the data folder, and the folder's in-memory
 * configuration. A load fills a copy and assigns it to the folder only when every read succeeded,
 * so a failure leaves the memory as it was. A save opens the file exclusively, edits or adds its
 * rows through writeRows and commits at the end. The wide rows pass through one field visitor for
 * both directions, with FieldReader or FieldWriter plugged in. The check functions read the stored
 * definitions again through the same visitor and report a difference from memory as a result of
 * its own kind.
 */
#include "configstore.h"

#include "access.h"
#include "datastore.h"

#include "values.h"

#include <QFileInfo>

#include <functional>

using namespace Qt::StringLiterals;

namespace storage {
namespace {

// First key part of the rows handled here: the seeks look for it and writeRows stores it in qIdu,
// so both must use the same text.
const QString kConfigurationId = u"000000000001"_s;

using RowReader = std::function<bool(const Cursor *, int key)>;
using RowWriter = std::function<bool(Cursor *, int key)>;

// Reads rows keyed 1..count; a key without a row keeps its defaults.
Result loadRows(const DatabaseFile &common, const QString &table, const QString &index, int count,
                const RowReader &read)
{
    TableSession s;
    if (!s.openTable(common, AccessMode::SharedReadOnly, table))
        return s.failure();
    for (int key = 1; key <= count; ++key) {
        // An empty table is not an error: the loop ends, and the caller keeps the values it
        // started with for all keys.
        if (s.isEmpty())
            break;
        const SeekResult found = s.seekKey(index, {kConfigurationId, key});
        if (found == SeekResult::Failed)
            return s.failure();
        if (found == SeekResult::NotFound)
            continue;
        if (!read(s.cursor(), key))
            return s.failure();
    }
    s.closeAll(CloseAction::None);
    return Result::done();
}

// The description of a failed step on a table of the open file: the cursor's, else the file's.
Result failedOn(const Database &db, const Cursor *c)
{
    // c is null when the table could not be opened, and may carry no text of its own; in both
    // cases the file's error text is used.
    return Result::failed(c && !c->errorText().isEmpty() ? c->errorText() : db.errorText(), db.failureCause());
}

// Writes rows keyed 1..count (key 0: the single row of a table keyed by the identifier alone) of a table
// of the open file, editing the rows that exist and adding the others. The caller owns the transaction.
Result writeRows(Database &db, const QString &table, const QString &index, const QString &keyField, int count,
                 const RowWriter &write)
{
    Cursor *c = db.openTable(table);
    if (!c)
        return failedOn(db, c);
    // With count 0 the loop runs once, with key 0, for the single-row table; otherwise it runs
    // from 1 to count.
    for (int key = count == 0 ? 0 : 1; key <= count; ++key) {
        const QVariantList keys =
            keyField.isEmpty() ? QVariantList{kConfigurationId} : QVariantList{kConfigurationId, key};
        SeekResult found = SeekResult::NotFound;
        // A table without rows is not searched; found stays NotFound and the row is added.
        if (!(c->bof() && c->eof())) {
            if (!c->setIndex(index))
                return failedOn(db, c);
            found = c->seek(keys);
        }
        if (found == SeekResult::Failed)
            return failedOn(db, c);
        // The key fields are set after edit() as well as after addNew(), so an added row can be
        // found by the next seek with the same keys.
        const bool started = found == SeekResult::Found ? c->edit() : c->addNew();
        if (!started || !c->setValue(u"qIdu"_s, kConfigurationId))
            return failedOn(db, c);
        if (!keyField.isEmpty() && !c->setValue(keyField, key))
            return failedOn(db, c);
        // The row is stored only by update(), after the writer has set its fields; a failure at
        // either step returns at once and leaves the rows already updated to the caller's
        // transaction.
        if (!write(c, key) || !c->update())
            return failedOn(db, c);
    }
    return Result::done();
}

// Opens the CommonDatabase exclusively and begins the transaction the writes run in.
Result beginExclusive(TableSession &s, const DatabaseFile &common)
{
    // The transaction begins only if the file opened. What follows lasts only if the caller ends
    // with commit(), so an early return must not call it.
    if (!s.openFile(common, AccessMode::ExclusiveReadWrite) || !s.database().beginTransaction())
        return s.failure();
    return Result::done();
}

Result commit(TableSession &s)
{
    if (!s.closeAll(CloseAction::Commit))
        return s.failure();
    return Result::done();
}

// One table's rows in one exclusive transaction of the CommonDatabase.
Result saveRows(const DatabaseFile &common, const QString &table, const QString &index, const QString &keyField,
                int count, const RowWriter &write)
{
    // The session spans the open, the writes and the commit; writeRows works on its database and
    // neither begins nor ends a transaction.
    TableSession s;
    if (Result begun = beginExclusive(s, common); !begun)
        return begun;
    if (Result written = writeRows(s.database(), table, index, keyField, count, write); !written)
        return written;
    return commit(s);
}

// Pads the number with zeros to the width: qHedStr, 3 and 2 give qHedStr03, while qHedAah, 3 and 1
// give qHedAah3. The width must match the stored field names.
QString fieldName(const QString &stem, int n, int width)
{
    return stem + u"%1"_s.arg(n, width, 10, QLatin1Char('0'));
}

// Visits every value field of a TblHed row with its member, in stored order. Used by both directions so
// that the two can never disagree about a field.
template<typename Defs, typename Visitor>
void visitHedFields(Defs &d, Visitor &&v)
{
    // The members classNumber and extra are not visited: the load takes the class number from the
    // row key, and the writer stores qExtra itself.
    for (int n = 1; n <= kStringItems; ++n)
        v(fieldName(u"qHedStr"_s, n, 2), d.stringHeadings[n - 1]);
    for (int n = 1; n <= kNumberItems; ++n)
        v(fieldName(u"qHedNum"_s, n, 2), d.numberHeadings[n - 1]);
    for (int n = 1; n <= kDateItems; ++n)
        v(fieldName(u"qHedDte"_s, n, 2), d.dateHeadings[n - 1]);
    for (int n = 1; n <= kCheckItems; ++n)
        v(fieldName(u"qHedChk"_s, n, 2), d.checkHeadings[n - 1]);
    for (int n = 1; n <= kHistoryHeadings; ++n)
        v(fieldName(u"qHedAah"_s, n, 1), d.historyHeadings[n - 1]);
    for (int n = 1; n <= 4; ++n)
        v(fieldName(u"qClpHedAae"_s, n, 1), d.extendedHeadings[n - 1]);
    for (int n = 1; n <= kStringItems; ++n)
        v(fieldName(u"bImeStr"_s, n, 2), d.stringIme[n - 1]);
    // The field numbers are the history columns 4 to 7, but the array starts at 0, so bImeAah4
    // belongs to historyIme[0].
    for (int n = 4; n <= 7; ++n)
        v(fieldName(u"bImeAah"_s, n, 1), d.historyIme[n - 4]);
    v(u"qClpImeAae"_s, d.extendedIme);
    for (int n = 1; n <= kNumberItems; ++n)
        v(fieldName(u"bCmaNum"_s, n, 2), d.numberSeparators[n - 1]);
    v(u"bCmaAah"_s, d.historySeparators);
    v(u"qClpCmaAae"_s, d.extendedSeparators);
    for (int n = 1; n <= kNumberItems; ++n)
        v(fieldName(u"lKtaNum"_s, n, 2), d.numberDecimals[n - 1]);
    v(u"lKtaAah"_s, d.historyDecimals);
    v(u"qClpKtaAae"_s, d.extendedDecimals);
    // Numbered by extended column, where 1 is the string column and has no such flag; bAaeHed2,
    // the number column, belongs to extendedShown[0].
    for (int n = 2; n <= 4; ++n)
        v(fieldName(u"bAaeHed"_s, n, 1), d.extendedShown[n - 2]);
    v(u"lHedUnique"_s, d.uniqueItem);
    v(u"lHedZip"_s, d.zipItem);
    v(u"lHedAdr"_s, d.addressItem);
    for (int n = 1; n <= 3; ++n)
        v(fieldName(u"lHedSir"_s, n, 1), d.honorificItems[n - 1]);
    v(u"lHedMail"_s, d.mailItem);
    v(u"lHedUrl"_s, d.urlItem);
    v(u"lHedSchedule"_s, d.scheduleItem);
}

// The counterpart for the TblPrs row. Settings is deduced as const when writing and as mutable
// when reading, so one field list serves both. The texts of a layout are spread over three
// numbered series: layout 1 uses qNme01, qClp101 and qClp201. The update date and qExtra are left
// to writePrintSettings.
template<typename Settings, typename Visitor>
void visitPrsFields(Settings &p, Visitor &&v)
{
    v(u"qFntNme"_s, p.commonFont);
    v(u"iPrvTak"_s, p.showTackFrame);
    v(u"iPrvZip"_s, p.showZipFrame);
    v(u"iZipNum"_s, p.zipDigitsOnly);
    for (int n = 1; n <= 3; ++n)
        v(fieldName(u"qSir"_s, n, 1), p.honorifics[n - 1]);
    for (int n = 1; n <= kPrintLayouts; ++n)
        v(fieldName(u"qNme"_s, n, 2), p.layouts[n - 1].name);
    for (int n = 1; n <= kPrintLayouts; ++n)
        v(fieldName(u"qClp1"_s, n, 2), p.layouts[n - 1].headerText);
    for (int n = 1; n <= kPrintLayouts; ++n)
        v(fieldName(u"qClp2"_s, n, 2), p.layouts[n - 1].elementText);
}

// Collects field values into a row; the first failing write wins.
struct FieldWriter
{
    Cursor *cursor;
    bool ok = true;
    template<typename T>
    void operator()(const QString &name, const T &value)
    {
        // A 16-bit value is handed over as an int, so that the variant holds an int and not a
        // short.
        if constexpr (std::is_same_v<T, qint16>)
            ok = ok && cursor->setValue(name, int(value));
        else
            ok = ok && cursor->setValue(name, QVariant::fromValue(value));
    }
};

// Reads fields into the visited members. After the first failure ok stays false and no further
// field is read, so the target may be half filled and must be discarded. Callers pass the reader
// as a named object, which the visitor takes by reference; that is why ok can be tested
// afterwards.
struct FieldReader
{
    const Cursor *cursor;
    bool ok = true;
    template<typename T>
    void operator()(const QString &name, T &value)
    {
        ok = ok && readField(cursor, name, value);
    }
};

// Supplies the name for writeRows, which sets the key field lCla itself. The lambda holds a
// reference to the array, so the array must outlive the returned writer.
RowWriter classWriter(const std::array<ClassInfo, kClasses> &classes)
{
    return [&classes](Cursor *cursor, int key) { return cursor->setValue(u"qCla"_s, classes[key - 1].name); };
}

// Here lCla is ordinary data, the class the group belongs to; the row key is lGrp. As in
// classWriter, the array is held by reference.
RowWriter groupWriter(const std::array<GroupInfo, kGroups> &groups)
{
    return [&groups](Cursor *cursor, int key) {
        return cursor->setValue(u"lCla"_s, groups[key - 1].classNumber)
               && cursor->setValue(u"qGrp"_s, groups[key - 1].name);
    };
}

} // namespace

Result loadClasses(DataFolder &folder)
{
    // The copy starts from the present configuration, so a class without a row keeps its present
    // number and name.
    Configuration loaded = folder.config;
    Result ok = loadRows(folder.database(0), u"TblCla"_s, u"qIdulClaIDX"_s, kClasses, [&](const Cursor *c, int key) {
        loaded.classes[key - 1].number = key;
        return readField(c, u"qCla"_s, loaded.classes[key - 1].name);
    });
    if (ok)
        folder.config.classes = loaded.classes;
    return ok;
}

// Takes the file and the array rather than a DataFolder, so values that are not, or not yet, in
// the folder's memory can be written too.
Result writeClasses(const DatabaseFile &common, const std::array<ClassInfo, kClasses> &classes)
{
    return saveRows(common, u"TblCla"_s, u"qIdulClaIDX"_s, u"lCla"_s, kClasses, classWriter(classes));
}

Result saveClasses(const DataFolder &folder)
{
    return writeClasses(folder.database(0), folder.config.classes);
}

Result loadGroups(DataFolder &folder)
{
    auto groups = folder.config.groups;
    Result ok = loadRows(folder.database(0), u"TblGrp"_s, u"qIdulGrpIDX"_s, kGroups, [&](const Cursor *c, int key) {
        GroupInfo &g = groups[key - 1];
        g.number = key;
        return readField(c, u"lCla"_s, g.classNumber) && readField(c, u"qGrp"_s, g.name);
    });
    if (ok) {
        // A class number outside 1..3 would leave the group without item definitions.
        for (GroupInfo &g : groups)
            g.classNumber = g.classNumber >= 1 && g.classNumber <= kClasses ? g.classNumber : 1;
        folder.config.groups = groups;
    }
    return ok;
}

Result writeGroups(const DatabaseFile &common, const std::array<GroupInfo, kGroups> &groups)
{
    return saveRows(common, u"TblGrp"_s, u"qIdulGrpIDX"_s, u"lGrp"_s, kGroups, groupWriter(groups));
}

Result saveGroups(const DataFolder &folder)
{
    return writeGroups(folder.database(0), folder.config.groups);
}

// Writes both tables in a single transaction, so that classes and groups change together or not at
// all. beforeCommit, when given, runs after both tables are written and while the transaction is
// still open; if it fails, its result is returned and commit() is not reached. Work that must
// succeed along with the save belongs there.
Result saveClassesAndGroups(const DatabaseFile &common, const std::array<ClassInfo, kClasses> &classes,
                            const std::array<GroupInfo, kGroups> &groups, const std::function<Result()> &beforeCommit)
{
    TableSession s;
    if (Result begun = beginExclusive(s, common); !begun)
        return begun;
    if (Result written =
            writeRows(s.database(), u"TblCla"_s, u"qIdulClaIDX"_s, u"lCla"_s, kClasses, classWriter(classes));
        !written)
        return written;
    if (Result written =
            writeRows(s.database(), u"TblGrp"_s, u"qIdulGrpIDX"_s, u"lGrp"_s, kGroups, groupWriter(groups));
        !written)
        return written;
    if (beforeCommit)
        if (Result before = beforeCommit(); !before)
            return before;
    return commit(s);
}

// Reads each class into its place in a copy of the definitions. If a field of any class fails, the
// copy is dropped, so the classes never mix old and newly loaded values.
Result loadItemDefinitions(DataFolder &folder)
{
    auto items = folder.config.items;
    Result ok = loadRows(folder.database(0), u"TblHed"_s, u"qIdulClaIDX"_s, kClasses, [&](const Cursor *c, int key) {
        FieldReader reader{c};
        items[key - 1].classNumber = key;
        visitHedFields(items[key - 1], reader);
        return reader.ok;
    });
    if (ok)
        folder.config.items = items;
    return ok;
}

Result writeItemDefinitions(const DatabaseFile &common, const std::array<ItemDefinitions, kClasses> &items)
{
    return saveRows(common, u"TblHed"_s, u"qIdulClaIDX"_s, u"lCla"_s, kClasses, [&](Cursor *cursor, int key) {
        FieldWriter writer{cursor};
        visitHedFields(items[key - 1], writer);
        // Evaluated only when all visited fields were written; qExtra is stored empty whatever the
        // member extra holds.
        return writer.ok && cursor->setValue(u"qExtra"_s, QString());
    });
}

Result saveItemDefinitions(const DataFolder &folder)
{
    return writeItemDefinitions(folder.database(0), folder.config.items);
}

namespace {

// On a connection to the CommonDatabase: whether the stored class of each of the groups and the stored
// definitions of classNumber are still the folder's in-memory ones.
Result compareStoredDefinitions(Database &db, const DataFolder &folder, const QList<int> &groups, int classNumber)
{
    // The row of the key on a new cursor of the table: Found, NotFound (no such row) or Failed.
    const auto seek = [&](const QString &table, const QString &index, int key, Cursor *&c) {
        // Each call opens the table again and hands the cursor out through c, so that the caller
        // can read fields from it or pass it to failedOn, even when it is null.
        c = db.openTable(table);
        if (!c)
            return SeekResult::Failed;
        if (c->bof() && c->eof())
            return SeekResult::NotFound;
        return c->setIndex(index) ? c->seek({kConfigurationId, key}) : SeekResult::Failed;
    };
    Cursor *c = nullptr;
    for (const int group : groups) {
        // A missing row or field keeps the in-memory value, as the load does, so that only a stored
        // difference counts.
        GroupInfo storedGroup = folder.config.group(group);
        // Remembered before the read, because readField overwrites storedGroup.classNumber.
        const int inMemory = storedGroup.classNumber;
        const SeekResult found = seek(u"TblGrp"_s, u"qIdulGrpIDX"_s, group, c);
        if (found == SeekResult::Failed
            || (found == SeekResult::Found && !readField(c, u"lCla"_s, storedGroup.classNumber)))
            return failedOn(db, c);
        if (storedGroup.classNumber < 1 || storedGroup.classNumber > kClasses)
            storedGroup.classNumber = 1; // as the load reads it
        // The first group that differs ends the comparison. This comes before the item
        // definitions, since a group moved to another class makes a comparison with its old class
        // pointless.
        if (storedGroup.classNumber != inMemory)
            return Result::definitionsChanged(u"group "_s + QString::number(group) + u" now belongs to class "_s
                                              + QString::number(storedGroup.classNumber));
    }
    // Starting from the in-memory definitions makes members that are not visited, such as
    // classNumber and extra, equal by construction; only fields read from the row can make a
    // difference.
    ItemDefinitions stored = folder.config.itemsOfClass(classNumber);
    const SeekResult found = seek(u"TblHed"_s, u"qIdulClaIDX"_s, classNumber, c);
    if (found == SeekResult::Failed)
        return failedOn(db, c);
    if (found == SeekResult::Found) {
        FieldReader reader{c};
        visitHedFields(stored, reader);
        if (!reader.ok)
            return failedOn(db, c);
    }
    if (!(stored == folder.config.itemsOfClass(classNumber)))
        return Result::definitionsChanged(u"the item definitions of class "_s + QString::number(classNumber)
                                          + u" were changed by another installation"_s);
    return Result::done();
}

} // namespace

// Opens its own shared, read-only session for the check and closes it again. A caller that already
// has the CommonDatabase open uses checkItemDefinitionsIn on its connection instead.
Result checkItemDefinitions(const DataFolder &folder, int group)
{
    if (group < 1 || group > kGroups)
        return Result::failed(u"no group "_s + QString::number(group));
    // Without a CommonDatabase no stored definitions can disagree (a group file on its own, as tools
    // and tests make them); the start of work always makes one.
    if (!QFileInfo::exists(folder.databasePath(0)))
        return Result::done();
    TableSession s;
    if (!s.openFile(folder.database(0), AccessMode::SharedReadOnly))
        return s.failure();
    // The result is kept until the session is closed, so a reported difference or failure reaches
    // the caller unchanged.
    Result current = checkItemDefinitionsIn(s.database(), folder, group);
    s.closeAll(CloseAction::None);
    return current;
}

Result checkItemDefinitionsIn(Database &common, const DataFolder &folder, int group)
{
    // Must come before the group is looked up, because the lookup indexes an array with group - 1.
    if (group < 1 || group > kGroups)
        return Result::failed(u"no group "_s + QString::number(group));
    return compareStoredDefinitions(common, folder, {group}, folder.config.group(group).classNumber);
}

// Compares the class of every group, not just of those in classNumber: a group moved into or out
// of the class elsewhere counts as a change, and so does a move between two other classes.
Result checkClassDefinitionsIn(Database &common, const DataFolder &folder, int classNumber)
{
    if (classNumber < 1 || classNumber > kClasses)
        return Result::failed(u"no class "_s + QString::number(classNumber));
    QList<int> groups;
    for (int group = 1; group <= kGroups; ++group)
        groups.append(group);
    return compareStoredDefinitions(common, folder, groups, classNumber);
}

// The user message for a DefinitionsChanged outcome: the write was stopped, and the user should
// refresh to the latest state and try again. With typingKept it first asks the user to note down
// what was typed.
QString itemDefinitionsChangedText(bool typingKept)
{
    return u"他のＰＣ（パソコン）で項目の設定が変更されたため、書き込みを中止しました。\r\r"_s
           + (typingKept ? u"入力した内容を控えてから、"_s : QString())
           + u"「最新の情報に更新」を実行して、もう一度実行してください。"_s;
}

Result loadPrintSettings(DataFolder &folder)
{
    // Works on a copy for the same reason as the other loads. If the row does not exist, the copy
    // is assigned back unchanged and the load still succeeds.
    PrintSettings loaded = folder.print;
    TableSession s;
    if (!s.openTable(folder.database(0), AccessMode::SharedReadOnly, u"TblPrs"_s))
        return s.failure();
    // The table is keyed by the identifier alone, so the key list has one part.
    const SeekResult found = s.seekKey(u"qIduIDX"_s, {kConfigurationId});
    if (found == SeekResult::Failed)
        return s.failure();
    if (found == SeekResult::Found) {
        FieldReader reader{s.cursor()};
        visitPrsFields(loaded, reader);
        if (!reader.ok)
            return s.failure();
    }
    s.closeAll(CloseAction::None);
    folder.print = loaded;
    return Result::done();
}

Result savePrintSettings(const DataFolder &folder)
{
    return writePrintSettings(folder.database(0), folder.print);
}

// The empty key field and the count 0 select the single-row form of writeRows, which passes key 0;
// the lambda ignores it. The update date is set to storedToday() on each write and is not part of
// PrintSettings as visited, so loading does not bring it back.
Result writePrintSettings(const DatabaseFile &common, const PrintSettings &p)
{
    return saveRows(common, u"TblPrs"_s, u"qIduIDX"_s, QString(), 0, [&](Cursor *cursor, int) {
        FieldWriter writer{cursor};
        visitPrsFields(p, writer);
        return writer.ok && cursor->setValue(u"lDteUpd"_s, storedToday()) && cursor->setValue(u"qExtra"_s, QString());
    });
}

} // namespace storage
