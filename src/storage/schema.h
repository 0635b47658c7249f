#pragma once

#include "access.h"
#include "engine.h"

// The tables of the database files, every field in its stored order, and the creation of the files.
// mlx30x00.mdb (the CommonDatabase) holds TblCla, TblGrp, TblHed, TblPrs and TblMas; each group file
// mlx30x01.mdb .. mlx30x10.mdb holds TblCst, and beside it the list tables TblAas and TblSrt (listtable.h).
namespace storage {

TableDefinition tblCla();
TableDefinition tblGrp();
TableDefinition tblHed(); // 168 fields
TableDefinition tblPrs(); // 52 fields
TableDefinition tblMas();
TableDefinition tblCst(); // 99 fields

QList<TableDefinition> commonTables();

// A field of a numbered run with two digits: ("qStr", 1) gives "qStr01".
QString numberedField(const QString &stem, int n);
// The typed fields of the 72 basic items of TblCst in stored order: qStr01..qStr40, dNum01..dNum10,
// lDte01..lDte10, iChk01..iChk10.
QStringList typedItemFields();

// Creates the file and its tables, all or nothing: the file is made under a temporary name in the same
// folder and renamed into place once its tables are committed; any failure deletes the temporary file,
// and an existing file is never replaced. A private file (DatabaseFile::privateFile) is readable and
// writable by its owner only.
Result createCommonDatabase(const DatabaseFile &file);
Result createGroupDatabase(const DatabaseFile &file);

enum class DatabaseFileState {
    Missing,   // no such file
    Empty,     // zero length, or a database without any table: it holds nothing to lose
    HasTables, // opens with the password and has tables
    NotOpened, // does not open with the password as a database: a password that does not fit, or a
               // file that is damaged or no database of ours
    Failed,    // cannot be read now (locked by another installation, an I/O error)
};

// Opens the file (read-only, shared) to tell what it holds. error receives the engine's text on
// NotOpened and Failed.
DatabaseFileState inspectDatabaseFile(const QString &path, const QString &password, QString *error = nullptr);

} // namespace storage
