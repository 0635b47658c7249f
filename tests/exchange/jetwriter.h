#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

// Writes small Jet database files (the format of the previous version's .mdb files) for the tests, after
// the page layout that mdbtools documents in its HACKING notes: a header page, the catalog MSysObjects
// (table definition on page 2), one table definition per table (spanning pages when long), data pages,
// long-value pages for memos that do not fit in their row, and usage maps of type 0 or 1.
//
// No indexes are written; readers walk the data pages. Rows are stored in the order given.
// Jet 4 texts are UCS-2 (compressed when that is shorter), Jet 3 texts code page 932.
namespace jetfixture {

enum class JetVersion { Jet3, Jet4 };

enum class ColumnType : quint8 { Boolean = 0x01, Integer = 0x03, Long = 0x04, Double = 0x07, Text = 0x0a, Memo = 0x0c };

struct Column
{
    QString name;
    ColumnType type = ColumnType::Text;
    int size = 255; // Text: characters
};

// A row holds one value per column: QString for Text and Memo, a number for Integer, Long and Double, a
// bool for Boolean; an invalid QVariant stores a null.
struct Table
{
    QString name;
    QList<Column> columns;
    QList<QVariantList> rows;
};

// The file's bytes; empty (and error set) when a value does not fit its column or a row its page.
QByteArray jetFile(JetVersion version, const QList<Table> &tables, QString *error = nullptr);
bool writeJetFile(const QString &path, JetVersion version, const QList<Table> &tables, QString *error = nullptr);

} // namespace jetfixture
