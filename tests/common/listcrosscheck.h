#pragma once

#include "storage/customer.h"
#include "storage/customerstore.h"
#include "storage/datastore.h"
#include "storage/engine.h"
#include "storage/listtable.h"

#include <QString>
#include <QStringList>

// The list of a group as the program reads it (from the list table, sorted in memory) beside the engine's
// own reading of TblCst with the same ORDER BY. Empty when both agree and the list really came from the
// list table; otherwise what differs. With a cache, the list read through it (from the rows it holds when
// the file is as they were read, otherwise read again into it) must agree as well.
inline QString listDiffersFromEngine(const storage::DataFolder &data, int group, storage::ListCache *cache = nullptr)
{
    using namespace Qt::StringLiterals;
    QList<storage::CustomerListEntry> list;
    storage::ListSource source = storage::ListSource::Table;
    if (!storage::loadCustomerList(data, group, {}, list, &source))
        return u"the list does not load"_s;
    if (source != storage::ListSource::ListTable)
        return u"the list did not come from the list table"_s;
    if (cache) {
        QList<storage::CustomerListEntry> cached;
        if (!storage::loadCustomerList(data, group, {}, cached, &source, cache))
            return u"the list does not load through the cache"_s;
        if (source != storage::ListSource::ListTable)
            return u"the list through the cache did not come from the list table"_s;
        if (cached.size() != list.size())
            return u"%1 entries through the cache, %2 read"_s.arg(cached.size()).arg(list.size());
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (cached[i].id != list[i].id || cached[i].listLine != list[i].listLine)
                return u"entry %1 through the cache is %2, read %3"_s.arg(i + 1).arg(cached[i].id, list[i].id);
        }
    }

    storage::Database db;
    if (!db.open(data.databasePath(group), storage::Access::SharedReadOnly, data.password))
        return db.errorText();
    storage::RowReader *rows = db.readQuery(u"SELECT [qIdu],[qClpAas] FROM TblCst ORDER BY "_s
                                            + storage::listOrderClauseOfGroup(data, group) + u';');
    if (!rows)
        return db.errorText();
    QStringList engine;
    QStringList engineLines;
    while (engine.size() < storage::kMaxCustomersPerGroup && rows->next()) {
        engine << rows->text(0);
        engineLines << rows->text(1);
    }
    if (rows->failed())
        return rows->errorText();
    if (engine.size() != list.size())
        return u"%1 entries, the engine reads %2"_s.arg(list.size()).arg(engine.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].id != engine[i] || list[i].listLine != engineLines[i])
            return u"entry %1 is %2, the engine reads %3"_s.arg(i + 1).arg(list[i].id, engine[i]);
    }
    return QString();
}
