/*
 * Builds the definitions of the tables and makes database files from them. The table functions
 * only describe: each returns its fields in stored order with an index, and nothing touches a file
 * until a create function passes the definitions to createFile, which makes the tables in one
 * transaction under a temporary name and then renames the file. inspectDatabaseFile stands apart
 * from this and tells what an existing file holds. Field names are largely generated from a stem
 * and a number, so code that uses the fields must form them with the same number of digits.
 */
#include "schema.h"

#include "config.h"
#include "listtable.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace storage {
namespace {

// Pads with zeros up to the width but never cuts: 7 gives "07" with width 2, and 12 gives "12"
// even with width 1.
QString numbered(const QString &stem, int n, int width)
{
    return stem + u"%1"_s.arg(n, width, 10, QLatin1Char('0'));
}

// Appends stem01..stemNN (or stem1..stemN with width 1) of one type.
void addRange(QList<Field> &fields, const QString &stem, int from, int to, int width, FieldType type, int size = 0)
{
    for (int n = from; n <= to; ++n)
        fields.append({numbered(stem, n, width), type, size});
}

} // namespace

// Always two digits, so it suits runs such as qStr01 but not those made with width 1: ("qSir", 1)
// gives "qSir01", while the table has qSir1.
QString numberedField(const QString &stem, int n)
{
    return numbered(stem, n, 2);
}

// The runs follow one another without gaps, so positions can be calculated: number item n is at
// index kStringItems + n - 1, and the first date item at kStringItems + kNumberItems.
QStringList typedItemFields()
{
    QStringList fields;
    for (const auto &[stem, count] : {std::pair{u"qStr"_s, kStringItems}, std::pair{u"dNum"_s, kNumberItems},
                                      std::pair{u"lDte"_s, kDateItems}, std::pair{u"iChk"_s, kCheckItems}})
        for (int n = 1; n <= count; ++n)
            fields.append(numberedField(stem, n));
    return fields;
}

namespace {

// The index for tables with several rows per qIdu, which are told apart by keyField. With qIdu
// first, the index also serves a search by qIdu alone.
Index configurationIndex(const QString &name, const QString &keyField)
{
    return {name, {u"qIdu"_s, keyField}, true, true};
}

// A file is made under a name of its own in the same folder and renamed into place only once its tables
// are committed, so that a program killed on the way never leaves a half-made file under the real name.
bool createFile(const DatabaseFile &file, const QList<TableDefinition> &tables, QString *error,
                const std::function<bool(Database &)> &finish = {})
{
    const QString &path = file.path;
    const QString &password = file.password;
    // The temporary file has to be in the same folder as the target, as a rename within one volume
    // does not copy any data.
    const QString temporary = unusedTemporaryPath(path);
    if (const Result created = createDatabaseFile(temporary, password); !created) {
        if (error)
            *error = created.error();
        return false;
    }
    bool ok = true;
    {
        // The inner block ends the connection before the permissions, the rename or the removal
        // below, since some systems refuse to rename or delete an open file.
        Database db;
        ok = db.open(temporary, Access::Exclusive, password) && db.beginTransaction();
        for (const TableDefinition &t : tables) {
            if (!ok)
                break;
            ok = db.createTable(t);
        }
        // `finish` runs inside the same transaction, so what it adds is committed with the tables
        // or not at all. After any failure the commit is skipped.
        ok = ok && (!finish || finish(db)) && db.commit();
        // The error text is fetched while the database is still open, before close().
        if (!ok && error)
            *error = db.errorText();
        db.close();
    }
    // The rights are narrowed while the file still has its temporary name, so it never appears
    // under its real name readable by others.
    if (ok && file.privateFile)
        ok = QFile::setPermissions(temporary, QFile::ReadOwner | QFile::WriteOwner);
    // QFile::rename never replaces a file another installation made meanwhile.
    if (ok && !QFile::rename(temporary, path)) {
        ok = false;
        if (error)
            *error = u"the new file could not be renamed to "_s + path;
    }
    // Every failure after the file was made ends here, so no temporary file is left behind by a
    // failed attempt.
    if (!ok)
        QFile::remove(temporary);
    return ok;
}

} // namespace

TableDefinition tblCla()
{
    return {u"TblCla"_s,
            {Field::text(u"qIdu"_s, 12), Field::longInt(u"lCla"_s), Field::text(u"qCla"_s, 80)},
            configurationIndex(u"qIdulClaIDX"_s, u"lCla"_s)};
}

// The index covers qIdu and lGrp; lCla is an ordinary field of the row and not part of the key.
TableDefinition tblGrp()
{
    return {
        u"TblGrp"_s,
        {Field::text(u"qIdu"_s, 12), Field::longInt(u"lCla"_s), Field::longInt(u"lGrp"_s), Field::text(u"qGrp"_s, 80)},
        configurationIndex(u"qIdulGrpIDX"_s, u"lGrp"_s)};
}

// The order of the calls is the stored order of the fields, so a run inserted in the middle moves
// all that follow.
TableDefinition tblHed()
{
    QList<Field> f = {Field::text(u"qIdu"_s, 12), Field::longInt(u"lCla"_s)};
    addRange(f, u"qHedStr"_s, 1, 36, 2, FieldType::Text, 40);
    addRange(f, u"qHedNum"_s, 1, 12, 2, FieldType::Text, 40);
    addRange(f, u"qHedDte"_s, 1, 12, 2, FieldType::Text, 40);
    addRange(f, u"qHedChk"_s, 1, 12, 2, FieldType::Text, 40);
    addRange(f, u"qHedAah"_s, 1, 8, 1, FieldType::Text, 40);
    addRange(f, u"qClpHedAae"_s, 1, 4, 1, FieldType::Memo);
    addRange(f, u"bImeStr"_s, 1, 36, 2, FieldType::Boolean);
    // Runs need not start at 1: this one gives bImeAah4 to bImeAah7.
    addRange(f, u"bImeAah"_s, 4, 7, 1, FieldType::Boolean);
    f.append(Field::memo(u"qClpImeAae"_s));
    addRange(f, u"bCmaNum"_s, 1, 12, 2, FieldType::Boolean);
    f.append(Field::boolean(u"bCmaAah"_s));
    f.append(Field::memo(u"qClpCmaAae"_s));
    addRange(f, u"lKtaNum"_s, 1, 12, 2, FieldType::Long);
    f.append(Field::longInt(u"lKtaAah"_s));
    f.append(Field::memo(u"qClpKtaAae"_s));
    addRange(f, u"bAaeHed"_s, 2, 4, 1, FieldType::Boolean);
    for (const char16_t *name : {u"lHedUnique", u"lHedZip", u"lHedAdr", u"lHedSir1", u"lHedSir2", u"lHedSir3",
                                 u"lHedMail", u"lHedUrl", u"lHedSchedule"})
        f.append(Field::longInt(QString::fromUtf16(name)));
    f.append(Field::memo(u"qExtra"_s));
    return {u"TblHed"_s, f, configurationIndex(u"qIdulClaIDX"_s, u"lCla"_s)};
}

// One row per qIdu, so the index needs no second field.
TableDefinition tblPrs()
{
    QList<Field> f = {Field::text(u"qIdu"_s, 12), Field::text(u"qFntNme"_s, 12), Field::integer(u"iPrvTak"_s),
                      Field::integer(u"iPrvZip"_s), Field::integer(u"iZipNum"_s)};
    addRange(f, u"qSir"_s, 1, 3, 1, FieldType::Text, 40);
    addRange(f, u"qNme"_s, 1, 14, 2, FieldType::Text, 40);
    // The stem itself ends in a digit: with two more digits the names run from qClp101 to qClp114,
    // and the next run from qClp201 to qClp214.
    addRange(f, u"qClp1"_s, 1, 14, 2, FieldType::Memo);
    addRange(f, u"qClp2"_s, 1, 14, 2, FieldType::Memo);
    f.append(Field::longInt(u"lDteUpd"_s));
    f.append(Field::memo(u"qExtra"_s));
    return {u"TblPrs"_s, f, {u"qIduIDX"_s, {u"qIdu"_s}, true, true}};
}

TableDefinition tblMas()
{
    return {u"TblMas"_s,
            {Field::text(u"qIdu"_s, 12), Field::longInt(u"lKnd"_s), Field::longInt(u"lRowS"_s), Field::memo(u"qClp"_s),
             Field::memo(u"qExtra"_s)},
            configurationIndex(u"qIdulKndIDX"_s, u"lKnd"_s)};
}

// Like TblPrs, indexed by qIdu alone. The numbered runs hold typed values, and the memo fields
// around them have no size limit in their definition.
TableDefinition tblCst()
{
    QList<Field> f = {Field::text(u"qIdu"_s, 12), Field::memo(u"qClpAas"_s)};
    addRange(f, u"qStr"_s, 1, 36, 2, FieldType::Text, 80);
    addRange(f, u"dNum"_s, 1, 12, 2, FieldType::Double);
    addRange(f, u"lDte"_s, 1, 12, 2, FieldType::Long);
    addRange(f, u"iChk"_s, 1, 12, 2, FieldType::Integer);
    for (const char16_t *name : {u"qOboe", u"qClpAabStr", u"qClpAabNum", u"qClpAabDte", u"qClpAabChk", u"qImg"})
        f.append(Field::memo(QString::fromUtf16(name)));
    f.append(Field::longInt(u"lDteUpd"_s));
    f.append(Field::longInt(u"lAahRowS"_s));
    f.append(Field::real(u"dAahSum"_s));
    for (const char16_t *name : {u"qClpAahChk", u"qClpAahDte", u"qClpAahS01", u"qClpAahS02", u"qClpAahS03",
                                 u"qClpAahS04", u"qClpAahNum", u"qClpAai1", u"qClpAai2", u"qClpAai3", u"qClpAaeStr",
                                 u"qClpAaeNum", u"qClpAaeDte", u"qClpAaeChk", u"qClpExtra", u"qExtra"})
        f.append(Field::memo(QString::fromUtf16(name)));
    return {u"TblCst"_s, f, {u"qIduIDX"_s, {u"qIdu"_s}, true, true}};
}

QList<TableDefinition> commonTables()
{
    return {tblCla(), tblGrp(), tblHed(), tblPrs(), tblMas()};
}

Result createCommonDatabase(const DatabaseFile &file)
{
    QString error;
    const bool ok = createFile(file, commonTables(), &error);
    return Result::of(ok, error);
}

// TblCst comes from its definition here, while the list table is made by createListTable as the
// finishing step, within the same transaction; if it fails, no group file appears.
Result createGroupDatabase(const DatabaseFile &file)
{
    QString error;
    const bool ok = createFile(file, {tblCst()}, &error, [](Database &db) { return createListTable(db); });
    return Result::of(ok, error);
}

// The checks go from cheap to costly: existence and size need neither the engine nor the password,
// and only a file with content is opened.
DatabaseFileState inspectDatabaseFile(const QString &path, const QString &password, QString *error)
{
    const QFileInfo info(path);
    if (!info.exists())
        return DatabaseFileState::Missing;
    // A zero-length file is answered here, so the password plays no part in the result for it.
    if (info.size() == 0)
        return DatabaseFileState::Empty;
    Database db;
    if (!db.open(path, Access::SharedReadOnly, password)) {
        if (error)
            *error = db.errorText();
        // Separates a file the engine does not accept as a database with this password, where
        // trying again gives the same answer, from one that cannot be read at the moment.
        return db.failedAsNotADatabase() ? DatabaseFileState::NotOpened : DatabaseFileState::Failed;
    }
    const bool empty = db.tableNames().isEmpty();
    db.close();
    return empty ? DatabaseFileState::Empty : DatabaseFileState::HasTables;
}

} // namespace storage
