#pragma once

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <sqlite3.h>

// Every row of a table as SQLite itself reads it, in the order of qIdu: per field "name=storage class:hex of
// the value", so that 1 and 1.0, an empty text and no value, and texts byte for byte tell apart. The file is
// opened read-only with the password (none for a plain file). Empty when it cannot be read.
inline QList<QStringList> storedRows(const QString &file, const QString &password, const QString &table)
{
    QList<QStringList> rows;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    if (!password.isEmpty()) {
        QString quoted = password;
        const QByteArray key = (QStringLiteral("PRAGMA key = '")
                                + quoted.replace(QStringLiteral("'"), QStringLiteral("''")) + QStringLiteral("'"))
                                   .toUtf8();
        sqlite3_exec(db, key.constData(), nullptr, nullptr, nullptr);
    }
    QStringList columns;
    sqlite3_stmt *s = nullptr;
    const QByteArray info = "PRAGMA table_info(\"" + table.toUtf8() + "\")";
    if (sqlite3_prepare_v2(db, info.constData(), -1, &s, nullptr) == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW)
            columns.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 1))));
    sqlite3_finalize(s);
    QStringList shown;
    for (const QString &c : std::as_const(columns))
        shown.append(QStringLiteral("typeof(\"") + c + QStringLiteral("\") || ':' || hex(\"") + c
                     + QStringLiteral("\")"));
    const QByteArray sql = (QStringLiteral("SELECT ") + shown.join(QStringLiteral(", ")) + QStringLiteral(" FROM \"")
                            + table + QStringLiteral("\" ORDER BY qIdu, rowid"))
                               .toUtf8();
    if (!columns.isEmpty() && sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) == SQLITE_OK) {
        while (sqlite3_step(s) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < columns.size(); ++i)
                row.append(columns[i] + u'='
                           + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, i))));
            rows.append(row);
        }
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return rows;
}
