#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Reading the tables of Jet database files (.mdb, the previous version's files) through libmdb.
//
// Files are opened read-only; nothing is written. libmdb checks no password, so none is asked for.
// Texts of Jet 3 files are read as code page 932 whatever the file's header says (the previous version
// ran on Japanese Windows); Jet 4 texts are Unicode. libmdb walks no index: rows come in the order of the
// data pages, and callers that need an index order sort them themselves.
namespace exchange {

// The rows of a table: one value per asked column, in the order asked. Text and Memo read as QString
// (empty for a null), Byte, Integer and Long as qint64, Single and Double as double, Boolean as bool; a
// null number reads as 0, a null yes/no as false.
struct JetRows
{
    QStringList columns;
    QList<QVariantList> rows;
};

// Reads the columns of every row of the table (table and column names compared ignoring case). False
// when the file cannot be opened as a Jet file, the table or a column is missing, a column has a type
// this reader does not know, or a text is too long to read; error then says which.
bool readJetTable(const QString &path, const QString &table, const QStringList &columns, JetRows &result,
                  QString *error = nullptr);

// The longest text (in UTF-8 bytes) a value may have; a longer one fails the read rather than being cut.
inline constexpr qsizetype kJetTextLimit = 1024 * 1024 - 1;

// The path of the file named `name` in the folder, the name compared ignoring case (files copied from
// Windows media are often upper case); empty when there is none.
QString findFileIgnoringCase(const QString &folder, const QString &name);

} // namespace exchange
