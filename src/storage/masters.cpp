/*
 * Converts a list of texts to and from one packed text and moves it between the caller and its row
 * in the table. Loading seeks the row, reads the count and the packed text and splits them; saving
 * packs the list and writes both fields together. The two converters undo each other as long as no
 * entry contains a CR or LF. Each load or save opens and closes a session of its own.
 */
#include "masters.h"

#include "access.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace storage {

namespace {

const QString kConfigurationId = u"000000000001"_s;
const QString kIndex = u"qIdulKndIDX"_s;

} // namespace

QStringList masterEntriesOf(qint64 storedCount, const QString &packed)
{
    // A negative count becomes 0, and the upper limit bounds the reserve below whatever number was
    // stored.
    const qint64 wanted = std::clamp<qint64>(storedCount, 0, kMaxMasterEntries);
    QStringList entries;
    if (wanted == 0)
        return entries;
    entries.reserve(int(wanted));
    // Lines end with CR LF; a lone CR or LF ends one as well.
    qsizetype start = 0;
    const qsizetype size = packed.size();
    while (start < size && entries.size() < wanted) {
        qsizetype end = start;
        while (end < size && packed.at(end) != u'\r' && packed.at(end) != u'\n')
            ++end;
        entries.append(packed.mid(start, end - start));
        // Without this step a CR LF pair would end two lines and put an empty entry after each
        // real one.
        if (end < size && packed.at(end) == u'\r' && end + 1 < size && packed.at(end + 1) == u'\n')
            ++end;
        start = end + 1;
    }
    return entries;
}

QString packMasterEntries(const QStringList &entries)
{
    QString packed;
    qsizetype size = 0;
    for (const QString &e : entries)
        size += e.size() + 2;
    packed.reserve(size);
    for (const QString &e : entries) {
        packed += e;
        packed += u"\r\n"_s;
    }
    return packed;
}

Result loadMaster(const DatabaseFile &common, int kind, QStringList &entries)
{
    TableSession s;
    if (!s.openTable(common, AccessMode::SharedReadOnly, u"TblMas"_s))
        return s.failure();
    QStringList read;
    if (!s.isEmpty()) {
        // A kind that is not found is no error: read stays empty and replaces the caller's list.
        const SeekResult found = s.seekKey(kIndex, {kConfigurationId, kind});
        if (found == SeekResult::Failed)
            return s.failure();
        if (found == SeekResult::Found) {
            int count = 0;
            QString packed;
            if (!readField(s.cursor(), u"lRowS"_s, count) || !readField(s.cursor(), u"qClp"_s, packed))
                return s.failure();
            read = masterEntriesOf(count, packed);
        }
    }
    s.closeAll(CloseAction::None);
    entries = std::move(read);
    return Result::done();
}

Result saveMaster(const DatabaseFile &common, int kind, const QStringList &entries)
{
    if (entries.size() > kMaxMasterEntries)
        return Result::failed(u"the master holds more entries than it may"_s);
    TableSession s;
    if (!s.openTable(common, AccessMode::ExclusiveReadWrite, u"TblMas"_s, true))
        return s.failure();
    const SeekResult found = s.seekKey(kIndex, {kConfigurationId, kind});
    if (found == SeekResult::Failed)
        return s.failure();
    Cursor *c = s.cursor();
    // The key fields are set on both paths, as a new row has none yet; the first call to fail
    // stops the chain.
    const bool started = found == SeekResult::Found ? c->edit() : c->addNew();
    if (!started || !c->setValue(u"qIdu"_s, kConfigurationId) || !c->setValue(u"lKnd"_s, kind)
        || !c->setValue(u"lRowS"_s, int(entries.size())) || !c->setValue(u"qClp"_s, packMasterEntries(entries))
        || !c->setValue(u"qExtra"_s, QString()) || !c->update())
        return s.failure();
    if (!s.closeAll(CloseAction::Commit))
        return s.failure();
    return Result::done();
}

// Each row is compared with the original row above it, not with the last one kept. The rows a, a,
// empty, b, empty become a, b, empty; but a, empty, a become a, a, which only another pass would
// join.
MasterTidy tidyMasterEntries(QStringList &rows)
{
    MasterTidy result;
    QStringList kept;
    kept.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString &text = rows.at(i);
        if (text.isEmpty()) {
            if (i + 1 < rows.size()) {
                ++result.empties;
                continue;
            }
        } else if (i > 0 && text == rows.at(i - 1)) {
            ++result.duplicates;
            continue;
        }
        kept.append(text);
    }
    rows = std::move(kept);
    return result;
}

} // namespace storage
