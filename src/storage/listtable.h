#pragma once

#include "customer.h"
#include "engine.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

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

// A row of the list table as read.
struct ListTableRow
{
    QString id;
    QString listLine;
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

// The rows of one read of the list table, in the table's own order, with what sorting them works out on
// the way and keeps for the next sort of the same rows: the typed values of TblSrt's fields, the ranks of
// a text key's texts in the Japanese order.
struct ListRows
{
    std::vector<ListTableRow> rows;

    // The values of one field of TblSrt, row for row; null where the field holds no value. rank: their
    // places in the engine's order (no value first, equal values alike), made at the first sort by them.
    struct Values
    {
        std::vector<double> value;
        std::vector<char> null;
        std::vector<int> rank;
    };
    QHash<QString, Values> values; // by field

    // The ranks of one text key's texts, row for row: the folded text's place in the Japanese order and,
    // where two different texts fold alike, the place of the text as written (empty when they never do).
    struct TextRanks
    {
        std::vector<int> folded;
        std::vector<int> written;
    };
    QHash<int, TextRanks> ranks; // by the list line's cell (0-based), -1 for the identifier

    // Whether every identifier is one the program makes (twelve digits) and whether the rows come in
    // their order; the places of the identifiers in their order where they do not. Made at the first sort.
    struct Identifiers
    {
        bool known = false;
        bool plain = false;
        bool inPlace = false;
        std::vector<int> rank;
    };
    Identifiers identifiers;

    // Whether every line is as the program writes it (isProgramListLine), which a text key's cells need;
    // told by the read.
    bool programLines = false;
};

// Whether a list line, as its stored UTF-8 bytes, is as the program writes it: 75 cells between tabs and a
// final CR LF, no line break inside.
bool isProgramListLine(QByteArrayView utf8);

// The rows' places (indices into rows.rows) in the order the engine's
// "SELECT [qIdu],[qClpAas] FROM TblCst ORDER BY " + listOrderClause(...) gives, ties included: text keys
// by their folded text in the Japanese order, then by the texts as written, then the table's order.
// Text keys come from the list line's cells, which hold the stored string items as they are. The values of
// every number key must be in rows.values; the ranks of a text key are worked out and kept there when
// they are not. False when a line does not split into its 75 cells, so that the caller asks the engine.
bool sortListRows(ListRows &rows, const ListOrder &order, std::vector<size_t> &sorted);

// Kept by a caller that lists a group again and again (the work session) and handed to loadCustomerList:
// the rows of the last list read and the state of the file they were read in (Database::fileState). A
// list read that finds the file in that same state (no one wrote it since) sorts those rows again instead
// of reading them; otherwise it reads the list table and keeps what it read here.
struct ListCache
{
    QString path;
    QByteArray fileState;
    ListRows rows;
};

} // namespace storage
