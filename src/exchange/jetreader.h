#pragma once

#include "jetrows.h"

#include <functional>

// Reading the tables of Jet database files (.mdb, the previous version's files) through libmdb.
//
// libmdb is C code that a damaged file can crash or send into a loop, so the program does not call these
// functions itself: kuramasu-jetread does, and hands the rows over a pipe (jetprocess.h). Only that helper
// and the tests link the reader (library jetreader_mdb).
//
// Files are opened read-only; nothing is written. libmdb checks no password, so none is asked for.
// Texts of Jet 3 files are read as code page 932 whatever the file's header says (the previous version
// ran on Japanese Windows); Jet 4 texts are Unicode. libmdb walks no index: rows come in the order of the
// data pages, and callers that need an index order sort them themselves.
namespace exchange {

// Reads the columns of every row of the table (table and column names compared ignoring case). False
// when the file cannot be opened as a Jet file, the table or a column is missing, a column has a type
// this reader does not know, or a text is too long to read; error then says which.
bool readJetTable(const QString &path, const QString &table, const QStringList &columns, JetRows &result,
                  QString *error = nullptr);

// The same, handing each row to `take` as it is read instead of keeping them; a false from `take` stops
// the read and fails it.
bool readJetRows(const QString &path, const QString &table, const QStringList &columns,
                 const std::function<bool(QVariantList &&row)> &take, QString *error = nullptr);

} // namespace exchange
