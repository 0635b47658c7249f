#pragma once

#include "customer.h"
#include "engine.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The list table of a group file: TblAas holds, for every row of TblCst and under its rowid, the identifier
// and the list line; TblSrt, under the same rowid, the typed fields the list may be sorted by that the line
// does not hold as stored (numbers, dates, checks, update date, history rows and total). A full TblCst row
// is about 11 KB; reading the list from TblAas decrypts a small part of the pages, and TblSrt is read only
// for a list sorted by one of its fields.
//
// Triggers stored in the file keep both in the same statement, and so in the same transaction, as every
// write of TblCst, whoever writes it (Database::createMirror). Every table and field of TblCst stays as
// it is; a file without them (made before them, or restored from such a backup) gets them once, when its
// list is first read.
namespace storage {

QString listTableName();
QString sortTableName();
// The fields of TblCst that TblAas copies (qIdu, qClpAas) and those TblSrt copies, in their order.
QStringList listTableFields();
QStringList sortTableFields();

// Makes TblAas and TblSrt (again) from the rows of TblCst on an open writable connection, all or nothing;
// copied hears the number of rows copied into TblAas every so often.
bool createListTable(Database &db, const std::function<void(qint64 copied)> &copied = {});
bool hasListTable(Database &db);
// For adding many rows to TblCst in the open transaction (Database::holdMirrorInserts): the list table's
// rows are written after the added rows, when the transaction commits. Nothing to do for a file without
// a list table.
bool holdListTableInserts(Database &db);

// A row of the list table as read, before it is sorted.
struct ListTableRow
{
    QString id;
    QString listLine;
    // The typed value of each numeric sort key of the request (by key position), as stored; null when the
    // field holds no value.
    double value[2] = {0, 0};
    bool null[2] = {false, false};
};

// Two list sort keys (codes 1..76 as listOrderClause takes them) and their orders (2 descending).
struct ListOrder
{
    int key1 = 1;
    int order1 = 1;
    int key2 = 2;
    int order2 = 1;
};

// The field of TblSrt each key of the order needs (an empty text for a key the identifier or the list line
// holds).
QStringList listOrderFields(const ListOrder &order);

// Puts the rows (in the table's own order) into the order the engine's
// "SELECT [qIdu],[qClpAas] FROM TblCst ORDER BY " + listOrderClause(...) gives, ties included: text keys
// by their folded text in the Japanese order, then by the texts as written, then the table's order.
// Text keys come from the list line's cells, which hold the stored string items as they are; false (the
// rows untouched) when a line does not split into its 75 cells, so that the caller asks the engine.
bool sortListRows(std::vector<ListTableRow> &rows, const ListOrder &order);

} // namespace storage
