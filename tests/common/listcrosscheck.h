#pragma once

#include "storage/customer.h"
#include "storage/customerstore.h"
#include "storage/datastore.h"
#include "storage/engine.h"

#include <QString>
#include <QStringList>

// The list of a group as the program reads it (from the list table, sorted in memory) beside the engine's
// own reading of TblCst with the same ORDER BY. Empty when both agree and the list really came from the
// list table; otherwise what differs.
inline QString listDiffersFromEngine(const storage::DataFolder &data, int group)
{
    using namespace Qt::StringLiterals;
    QList<storage::CustomerListEntry> list;
    storage::ListSource source = storage::ListSource::Table;
    if (!storage::loadCustomerList(data, group, {}, list, &source))
        return u"the list does not load"_s;
    if (source != storage::ListSource::ListTable)
        return u"the list did not come from the list table"_s;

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
