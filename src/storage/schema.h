#pragma once

#include "engine.h"

// The tables of the database files, every field in its stored order, and the creation of the files.
// mlx30x00.mdb (the CommonDatabase) holds TblCla, TblGrp, TblHed, TblPrs and TblMas; each group file
// mlx30x01.mdb .. mlx30x10.mdb holds TblCst.
namespace storage {

TableDefinition tblCla();
TableDefinition tblGrp();
TableDefinition tblHed(); // 168 fields
TableDefinition tblPrs(); // 52 fields
TableDefinition tblMas();
TableDefinition tblCst(); // 99 fields

QList<TableDefinition> commonTables();

// Creates the file and its tables, all or nothing: any failure deletes the new file.
bool createCommonDatabase(const QString &path, const QString &password, QString *error = nullptr);
bool createGroupDatabase(const QString &path, const QString &password, QString *error = nullptr);

} // namespace storage
