#pragma once

#include "engine.h"

#include <functional>

// Translation of the system's query texts (Jet style: bracketed names, "*" patterns, "ASC"/"DESC" glued
// to a name) into SQLite SQL. Every name is checked against the table's fields and quoted; every constant
// becomes a bound parameter, so no text in a query can change what the SQL does.
namespace storage::dialect {

// SQL names of what the engine registers on each connection.
inline constexpr char collationName[] = "japanese";
inline constexpr char foldFunction[] = "fold_text";
inline constexpr char likeFunction[] = "like_pattern";

struct Translation
{
    QString sql;
    QVariantList parameters;
    QList<Field> columns; // the selected fields, in order
    QString error;        // empty on success
};

// Finds a table by name (any case); an empty name when there is none.
using TableLookup = std::function<TableDefinition(const QString &)>;

// Each "?" in a comparison takes the next of the values, as a constant of the compared field.
Translation translate(const QString &query, const TableLookup &lookup, const QVariantList &values = {});

QString quoteName(const QString &name);

} // namespace storage::dialect
