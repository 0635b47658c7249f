/*
 * Converts the data of the previous version, a settings record and a set of .mdb files, into an
 * open data folder. convertPreviousVersion() runs the steps in the order of ConversionStep and
 * goes on after a failed one; each step yields a storage::Result, which ends up in the
 * ConversionReport. A step that writes a database reads its old table completely through the
 * helper process, writes, and only after the commit or store updates the definitions in memory and
 * the counts of the report. The customer step formats its list lines with the item definitions in
 * memory, which the item step replaces, so the order of the two matters.
 */
#include "conversion.h"

#include "conversionsettings.h"
#include "jetprocess.h"
#include "platform/retry.h"

#include "storage/access.h"
#include "storage/configstore.h"
#include "storage/cp932.h"
#include "storage/customer.h"
#include "storage/datastore.h"
#include "storage/masters.h"
#include "storage/recordids.h"
#include "storage/schema.h"
#include "storage/values.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace exchange {
namespace {

// First part of the key of the rows in TblGrp and TblMas that the conversion looks up or adds.
const QString kConfigurationId = u"000000000001"_s;
// Rows of the old table "grp" under any other qIdn are ignored.
const QString kPreviousGroupKey = u"0000000000000001"_s;
const QString kCustomerTable = u"TblCst"_s;
constexpr int kStatusEvery = 100;

// Returns false in every case, so that a caller can report and leave in one statement. error may
// be null.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// 3 gives "03" and 12 gives "12"; used for the numbered columns and file names of the previous
// version.
QString twoDigits(int n)
{
    return u"%1"_s.arg(n, 2, 10, QLatin1Char('0'));
}

// Holds the tables "grp" and "mas", which the group and master steps read; the customers are in
// one file per group.
QString commonFileName()
{
    return u"mlx20_00.mdb"_s;
}

// Looks the file up without regard to letter case. A missing file, an unreadable one and one of
// the wrong size each give their own error text.
bool readPreviousSettings(const QString &folder, PreviousSettings &settings, QString *error)
{
    const QString path = findFileIgnoringCase(folder, u"mlx20.pub"_s);
    if (path.isEmpty())
        return fail(error, u"mlx20.pub is missing"_s);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, u"mlx20.pub cannot be read: "_s + file.errorString());
    // Read one byte beyond the record, so that a longer file shows itself as one.
    const QByteArray bytes = file.read(kPreviousSettingsSize + 1);
    if (!decodePreviousSettings(bytes, settings))
        return fail(error, u"mlx20.pub is not a settings record of %1 bytes"_s.arg(kPreviousSettingsSize));
    return true;
}

// Reads a previous table through the helper. A file the helper broke on is noted in damaged, for the report.
bool readPreviousTable(const JetReaderProcess &reader, const QString &path, const QString &table,
                       const QStringList &columns, JetRows &rows, QString *error, QString &damaged)
{
    const JetReadEnd end = readJetTableApart(reader, path, table, columns, rows, error);
    // Only a helper that broke marks the file as damaged. Any other unsuccessful end also gives
    // false, but leaves just the error text.
    if (end == JetReadEnd::Broke)
        damaged = QFileInfo(path).fileName();
    return end == JetReadEnd::Read;
}

// Finds the file in the folder first. A missing file fails without being noted as damaged, so the
// report does not call it broken.
bool readPreviousTable(const JetReaderProcess &reader, const QString &folder, const QString &fileName,
                       const QString &table, const QStringList &columns, JetRows &rows, QString *error,
                       QString &damaged)
{
    const QString path = findFileIgnoringCase(folder, fileName);
    if (path.isEmpty())
        return fail(error, fileName + u" is missing"_s);
    return readPreviousTable(reader, path, table, columns, rows, error, damaged);
}

// The rows in the order of their qIdn (column 0): the order of the previous tables' index. Rows with
// equal keys keep their stored order.
void sortByKey(QList<QVariantList> &rows)
{
    // The keys are compared as text, character by character, so "10" comes before "9". Column 0
    // has to be qIdn, which is why the callers ask for it first.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const QVariantList &a, const QVariantList &b) { return a[0].toString() < b[0].toString(); });
}

// The text cut at a character boundary to the cell's limit; cut counts the texts that were cut.
QString fitted(const QString &text, qint64 &cut)
{
    // No character takes more than two bytes: a short text needs no counting.
    if (text.size() * 2 <= kConvertedTextBytes || storage::cp932::byteLength(text) <= kConvertedTextBytes)
        return text;
    // Reached only when the encoded text is over the limit, so cut counts real losses and not
    // merely long-looking texts.
    ++cut;
    return storage::cp932::truncateToBytes(text, kConvertedTextBytes);
}

// Decimal places codes 1..5 stand for 0..4 places; any other code for none.
int placesOfCode(int code)
{
    // Code 3 gives 2 places; code 0 or 9 gives 0.
    return code >= 1 && code <= 5 ? code - 1 : 0;
}

// The reverse of placesOfCode(), with the places limited first: 2 gives code 3, 7 is taken as 4
// and gives 5, and -1 gives 1.
int decimalsCode(int places)
{
    return std::clamp(places, 0, 4) + 1;
}

// The previous master kinds in the order they are converted, with their current kinds.
QList<std::pair<int, int>> masterKinds()
{
    // The ranges map one to one: 1001..1024 to 101..124, 2001..2004 to 201..204, 3001..3100 to
    // 301..400, and 6101 to 611.
    QList<std::pair<int, int>> kinds;
    for (int i = 0; i < 24; ++i)
        kinds.append({1001 + i, 101 + i});
    for (int i = 0; i < 4; ++i)
        kinds.append({2001 + i, 201 + i});
    for (int i = 0; i < 100; ++i)
        kinds.append({3001 + i, 301 + i});
    kinds.append({6101, 611});
    return kinds;
}

// ---- Customers ----

// The columns of the previous table "cst", in the order convertedRow() reads them.
QStringList previousCustomerColumns()
{
    // The order is a contract: convertedRow() takes the values by position, without names, so a
    // column added, removed or moved here needs the same change there.
    QStringList c{u"qIdn"_s};
    for (int i = 1; i <= kPreviousStringItems; ++i)
        c << u"qStr"_s + twoDigits(i);
    for (int i = 1; i <= 12; ++i)
        c << u"dNum"_s + twoDigits(i);
    for (int i = 1; i <= 12; ++i)
        c << u"lDte"_s + twoDigits(i);
    for (int i = 1; i <= 12; ++i)
        c << u"iChk"_s + twoDigits(i);
    // The history total comes before the number of history rows here, the opposite of their order
    // in the converted row. The clip columns from qAahChkClpTxt to qAahSumClpTxt are the seven
    // history texts that are copied as stored.
    c << u"lUpd"_s << u"dAahSum"_s << u"lAahRowS"_s << u"qAahChkClpTxt"_s << u"qAahDteClpTxt"_s;
    for (int i = 1; i <= 4; ++i)
        c << u"qAahS"_s + twoDigits(i) + u"ClpTxt"_s;
    c << u"qAahSumClpTxt"_s;
    for (int i = 0; i <= 6; ++i)
        c << u"qImg"_s + QString::number(i);
    c << u"qObo"_s << u"qEinStrClpTxt"_s << u"qEinNumClpTxt"_s << u"qEinDteClpTxt"_s << u"qEinChkClpTxt"_s
      << u"qExtra"_s;
    return c;
}

// Fixed notation with six decimals: 1234.5 gives "1234.500000". The default notation of
// QString::number() would turn 1000000 into "1e+06".
QString plainNumber(double value)
{
    return QString::number(value, 'f', 6);
}

// One converted TblCst row, its values in the table's stored field order.
QVariantList convertedRow(const QVariantList &p, const QString &id, const storage::ItemDefinitions &items, qint64 &cut)
{
    // Each call of next() consumes one column, so the reads below must follow
    // previousCustomerColumns() exactly and none may be skipped, even for a value that is not
    // needed. The row must hold all the columns, as the index is not checked.
    int at = 1; // after qIdn
    auto next = [&]() -> const QVariant & { return p[at++]; };

    QStringList strings;
    // Of the values read here only the text items are fitted to the cell limit and counted;
    // history, memo and extended texts pass at full length.
    for (int i = 0; i < kPreviousStringItems; ++i)
        strings << fitted(next().toString(), cut);
    QList<double> numbers;
    for (int i = 0; i < 12; ++i)
        numbers << next().toDouble();
    // Dates are whole numbers, and 0 stands for no date.
    QList<int> dates;
    for (int i = 0; i < 12; ++i)
        dates << int(next().toLongLong());
    QList<int> checks;
    for (int i = 0; i < 12; ++i)
        checks << (next().toLongLong() != 0 ? 1 : 0); // yes/no columns and −1 read as checked
    const int updated = int(next().toLongLong());
    // Sum first, then rows, as the columns were requested.
    const double historySum = next().toDouble();
    const int historyRows = int(next().toLongLong());
    QStringList history;
    for (int i = 0; i < 7; ++i)
        history << next().toString();
    // The first image text gets a field of its own below; the other six are stored in two fields
    // of three.
    QStringList images;
    for (int i = 0; i < 7; ++i)
        images << next().toString();
    const QString memo = next().toString();
    QStringList extended;
    for (int i = 0; i < 4; ++i)
        extended << next().toString();
    const QString extra = next().toString();

    // The cell texts of the basic screen: text items 25..36 do not exist before and stay empty.
    QStringList stringCells = strings;
    // Padding to the full number of text items keeps the positions right: number, date and check
    // cells follow directly in the list line, so a shorter list would shift them all.
    stringCells.resize(storage::kStringItems);
    // A zero becomes an empty cell. Otherwise the item's own decimals and separators apply: with
    // decimals code 3, 1234.5 is formatted from "1234.500000" to two places.
    QStringList numberCells;
    for (int i = 0; i < 12; ++i)
        numberCells << (numbers[i] == 0 ? QString()
                                        : storage::formatNumber(
                                            plainNumber(numbers[i]),
                                            storage::screenNumberFormat(placesOfCode(items.numberDecimals[size_t(i)]),
                                                                        items.numberSeparators[size_t(i)])));
    QStringList dateCells;
    for (int d : dates)
        dateCells << (d == 0 ? QString() : storage::formatDate(d, 1));
    QStringList checkCells;
    for (int c : checks)
        checkCells << QString::number(c);
    // Unlike the number cells, a history total of zero is formatted and not left empty.
    const QString total =
        storage::formatNumber(plainNumber(historySum), storage::screenNumberFormat(placesOfCode(items.historyDecimals),
                                                                                   items.historySeparators));
    // The cells go in as texts, numbers, dates, checks, the same order in which the values are
    // stored below.
    const QString listLine =
        storage::buildListLine(stringCells + numberCells + dateCells + checkCells, updated, historyRows, total);

    QVariantList row;
    // The row is positional and must match the fields of storage::tblCst() one by one: 2 for
    // identifier and list line, 36 texts, 36 numbers, dates and checks, 6 from the memo to the
    // first image, 3 for update date, history rows and sum, 7 history texts, 3 for images and an
    // empty field, 4 extended texts and 2 at the end make 99.
    row.reserve(99);
    row << id << listLine;
    for (const QString &s : stringCells)
        row << s;
    for (double d : numbers)
        row << d;
    for (int d : dates)
        row << d;
    for (int c : checks)
        row << c;
    // The same cells are stored a second time as joined texts, one per kind of item. They are
    // built from the lists used for the list line, so the two cannot differ.
    row << memo << storage::joinClip(stringCells, storage::ClipForm::Column)
        << storage::joinClip(numberCells, storage::ClipForm::Column)
        << storage::joinClip(dateCells, storage::ClipForm::Column)
        << storage::joinClip(checkCells, storage::ClipForm::Column) << images[0];
    row << updated << historyRows << historySum;
    // Check, date, strings 1..4, number: as stored.
    for (const QString &h : history)
        row << h;
    // Each of the three image texts is followed by a tab, the last one too, so an empty image
    // still keeps its place.
    row << images[1] + u'\t' + images[2] + u'\t' + images[3] + u'\t'
        << images[4] + u'\t' + images[5] + u'\t' + images[6] + u'\t' << QString();
    for (const QString &e : extended)
        row << e;
    row << QString() << extra;
    return row;
}

} // namespace

// Used both for the progress line and for the report, so a step is called the same in both.
QString conversionStepName(ConversionStep step)
{
    switch (step) {
    case ConversionStep::General:
        return u"初期値設定（一般）データ"_s;
    case ConversionStep::Groups:
        return u"初期値設定（グループ）データ"_s;
    case ConversionStep::Items:
        return u"項目設定データ"_s;
    case ConversionStep::Masters:
        return u"マスタデータ"_s;
    case ConversionStep::Customers:
        return u"顧客データ"_s;
    }
    return {};
}

// Takes three values from the settings record and leaves the other general settings as they are in
// the folder now.
storage::Result convertGeneralSettings(storage::DataFolder &data, const QString &folder)
{
    QString error; // why reading the previous files failed
    PreviousSettings previous;
    if (!readPreviousSettings(folder, previous, &error))
        return storage::Result::failed(error);
    storage::GeneralSettings general = data.general;
    general.frozenColumns = previous.frozenColumns;
    general.jumpStep = previous.jumpStep;
    // A set flag is stored as -1, not 1.
    general.addPrefecture = previous.addPrefecture ? -1 : 0;
    // Values out of range become what a settings file gives for them.
    general = storage::decodeGeneralSettings(storage::encodeGeneralSettings(general));
    // The file is written before data.general changes, so a failed write leaves memory and file in
    // agreement.
    if (!storage::saveGeneralSettings(data.generalSettingsPath(), general, data.privateFiles))
        return storage::Result::failed(storage::generalSettingsFileName() + u" cannot be written"_s);
    data.general = general;
    return storage::Result::done();
}

// Renames groups that exist in the current data; it adds none. Groups without a usable old row
// keep their names.
storage::Result convertGroupNames(storage::DataFolder &data, const QString &folder, ConversionReport &report,
                                  const JetReaderProcess &reader)
{
    QString error; // why reading the previous files failed
    JetRows grp;
    if (!readPreviousTable(reader, folder, commonFileName(), u"grp"_s, {u"qIdn"_s, u"lGrp"_s, u"qGrp"_s}, grp, &error,
                           report.damagedFiles[size_t(ConversionStep::Groups)]))
        return storage::Result::failed(error);
    std::array<QString, storage::kGroups> names;
    std::array<bool, storage::kGroups> found{};
    for (const QVariantList &row : std::as_const(grp.rows)) {
        const qint64 group = row[1].toLongLong();
        // The first row of a group wins and later duplicates are skipped. The range test comes
        // before the index into found, which would otherwise run out of bounds for group 0 or 11.
        if (row[0].toString() != kPreviousGroupKey || group < 1 || group > storage::kGroups || found[size_t(group - 1)])
            continue;
        found[size_t(group - 1)] = true;
        names[size_t(group - 1)] = row[2].toString();
    }
    storage::TableSession s;
    if (!s.openTable(data.database(0), storage::AccessMode::ExclusiveReadWrite, u"TblGrp"_s, true))
        return storage::Result::failed(s.errorText());
    std::array<bool, storage::kGroups> changed{};
    qint64 cut = 0;
    for (int n = 1; n <= storage::kGroups; ++n) {
        if (!found[size_t(n - 1)])
            continue;
        const storage::SeekResult at = s.seekKey(u"qIdulGrpIDX"_s, {kConfigurationId, n});
        // A failed search ends the step before its commit, while a row that is merely not there
        // skips this group only.
        if (at == storage::SeekResult::Failed)
            return storage::Result::failed(s.errorText());
        if (at == storage::SeekResult::NotFound)
            continue; // the current data has no such group
        // The cut name replaces the original in the array, so that the name set in memory after
        // the commit is the one that was stored.
        names[size_t(n - 1)] = fitted(names[size_t(n - 1)], cut);
        storage::Cursor *c = s.cursor();
        if (!c->edit() || !c->setValue(u"qGrp"_s, names[size_t(n - 1)]) || !c->update())
            return storage::Result::failed(s.errorText());
        changed[size_t(n - 1)] = true;
    }
    if (!s.closeAll(storage::CloseAction::Commit))
        return storage::Result::failed(u"the group names could not be committed"_s);
    // Memory follows only after the commit and only for rows that were really written; a step that
    // fails earlier leaves the names in data.config alone.
    for (int n = 1; n <= storage::kGroups; ++n)
        if (changed[size_t(n - 1)])
            data.config.groups[size_t(n - 1)].name = names[size_t(n - 1)];
    report.valuesCut += cut;
    return storage::Result::done();
}

// Converts into the first set of item definitions only; the other sets are written back unchanged.
storage::Result convertItemSettings(storage::DataFolder &data, const QString &folder)
{
    QString error; // why reading the previous files failed
    PreviousSettings p;
    if (!readPreviousSettings(folder, p, &error))
        return storage::Result::failed(error);
    // Starts from the current definitions, so whatever the previous version has no value for stays
    // as it is.
    storage::ItemDefinitions d = data.config.items[0];
    // Fills the front of the array: the previous version has fewer text items, and the headings
    // after them are kept. The input modes below are copied the same way.
    std::copy(p.stringHeadings.begin(), p.stringHeadings.end(), d.stringHeadings.begin());
    d.numberHeadings = p.numberHeadings;
    d.dateHeadings = p.dateHeadings;
    d.checkHeadings = p.checkHeadings;
    d.historyHeadings = p.historyHeadings;
    std::copy(p.stringIme.begin(), p.stringIme.end(), d.stringIme.begin());
    d.historyIme = p.historyIme;
    d.numberSeparators = p.numberSeparators;
    d.historySeparators = p.historySeparators;
    // The settings record holds a number of places and the definitions hold a code, so 2 places
    // are stored as 3. Out-of-range values are clamped on the way.
    for (size_t i = 0; i < d.numberDecimals.size(); ++i)
        d.numberDecimals[i] = decimalsCode(p.numberDecimals[i]);
    d.historyDecimals = decimalsCode(p.historyDecimals);
    // The extended rows are kept as joined texts, one line per row: switches as "1" or "0",
    // decimals as a label with a full-width digit. Here the number of places itself is written and
    // not the code, so 2 gives 小数桁２.
    QStringList ime, separators, decimals;
    for (int r = 0; r < kPreviousExtendedRows; ++r) {
        ime << (p.extendedIme[size_t(r)] ? u"1"_s : u"0"_s);
        separators << (p.extendedSeparators[size_t(r)] ? u"1"_s : u"0"_s);
        decimals << u"小数桁"_s + storage::fullWidthDigits(p.extendedDecimals[size_t(r)]);
    }
    d.extendedIme = storage::joinClip(ime, storage::ClipForm::Column);
    d.extendedSeparators = storage::joinClip(separators, storage::ClipForm::Column);
    d.extendedDecimals = storage::joinClip(decimals, storage::ClipForm::Column);
    for (size_t column = 0; column < 4; ++column)
        d.extendedHeadings[column] =
            storage::joinClip(QStringList(p.extendedHeadings[column].begin(), p.extendedHeadings[column].end()),
                              storage::ClipForm::Column);

    // The definitions in force change only once the copy is stored.
    auto items = data.config.items;
    // writeItemDefinitions() takes all the sets, so the whole array is copied and only its first
    // entry exchanged.
    items[0] = d;
    if (!storage::writeItemDefinitions(data.database(0), items))
        return storage::Result::failed(u"the item settings could not be written"_s);
    data.config.items[0] = d;
    return storage::Result::done();
}

// data is const here, as the masters are written to the database only and nothing in memory has to
// follow.
storage::Result convertMasters(const storage::DataFolder &data, const QString &folder, ConversionReport &report,
                               const JetReaderProcess &reader)
{
    QString error; // why reading the previous files failed
    JetRows mas;
    if (!readPreviousTable(reader, folder, commonFileName(), u"mas"_s, {u"qIdn"_s, u"lKnd"_s, u"qStr"_s}, mas, &error,
                           report.damagedFiles[size_t(ConversionStep::Masters)]))
        return storage::Result::failed(error);
    sortByKey(mas.rows);
    // The table is walked from its last row to its first.
    QHash<qint64, QStringList> entries;
    // Within a kind the entries end up in falling key order: rows with the keys 1, 2, 3 give the
    // list 3, 2, 1.
    for (auto it = mas.rows.crbegin(); it != mas.rows.crend(); ++it)
        entries[(*it)[1].toLongLong()].append((*it)[2].toString());

    storage::TableSession s;
    if (!s.openTable(data.database(0), storage::AccessMode::ExclusiveReadWrite, u"TblMas"_s, true))
        return storage::Result::failed(s.errorText());
    qint64 over = 0;
    for (const auto &[previousKind, kind] : masterKinds()) {
        QStringList list = entries.value(previousKind);
        // A kind without old entries leaves the current master alone; a kind with entries replaces
        // the current list as a whole and does not merge with it.
        if (list.isEmpty())
            continue;
        // The surplus is dropped from the end of the list, which after the reversed walk means the
        // entries with the lowest keys. Ten entries too many add 10 to the count for the report.
        if (list.size() > storage::kMaxMasterEntries) {
            over += list.size() - storage::kMaxMasterEntries;
            list.resize(storage::kMaxMasterEntries);
        }
        const storage::SeekResult at = s.seekKey(u"qIdulKndIDX"_s, {kConfigurationId, kind});
        if (at == storage::SeekResult::Failed)
            return storage::Result::failed(s.errorText());
        storage::Cursor *c = s.cursor();
        // All the fields are set, the key included, so one chain serves both an existing row and a
        // new one. It stops at the first call that fails.
        if (!(at == storage::SeekResult::Found ? c->edit() : c->addNew()) || !c->setValue(u"qIdu"_s, kConfigurationId)
            || !c->setValue(u"lKnd"_s, kind) || !c->setValue(u"lRowS"_s, int(list.size()))
            || !c->setValue(u"qClp"_s, storage::packMasterEntries(list)) || !c->setValue(u"qExtra"_s, QString())
            || !c->update())
            return storage::Result::failed(s.errorText());
    }
    if (!s.closeAll(storage::CloseAction::Commit))
        return storage::Result::failed(u"the masters could not be committed"_s);
    report.mastersOverLimit += over;
    return storage::Result::done();
}

// All groups are converted in one transaction, so either every group file receives its customers
// or none does. New customers are added to those already present; nothing is replaced.
storage::Result convertCustomers(const storage::DataFolder &data, const QString &folder, const ConversionHooks &hooks,
                                 ConversionReport &report)
{
    QString error; // why reading the previous files failed
    QList<int> groups;
    QStringList files;
    // groups and files run in parallel: files[i] belongs to groups[i]. Numbers without a file are
    // left out, so the index is not the group number.
    for (int n = 1; n <= storage::kGroups; ++n) {
        const QString path = findFileIgnoringCase(folder, u"mlx20_"_s + twoDigits(n) + u".mdb"_s);
        if (!path.isEmpty()) {
            groups.append(n);
            files.append(path);
        }
    }
    // No customer file at all is a success with 0 customers, not a failure.
    if (groups.isEmpty())
        return storage::Result::done();

    // One connection over every group file that receives customers, attached in the order of their
    // numbers; one transaction over all of them.
    storage::TableSession session;
    if (!session.openFile(data.database(groups.first()), storage::AccessMode::ExclusiveReadWrite))
        return storage::Result::failed(session.errorText());
    storage::Database &db = session.database();
    // The file the session was opened on is "main", whatever its number. With old files for groups
    // 2 and 5, group 2 is "main" and group 5 is "g05".
    auto schemaOf = [&](int i) { return i == 0 ? u"main"_s : u"g"_s + twoDigits(groups[i]); };
    for (int i = 1; i < groups.size(); ++i)
        if (!db.attach(data.databasePath(groups[i]), schemaOf(i), data.password))
            return storage::Result::failed(db.errorText());
    if (!db.beginTransaction())
        return storage::Result::failed(db.errorText());
    // The list lines are made with the items of each group's class in memory; another installation's item
    // move or item settings since would put the values under other items.
    for (const int group : std::as_const(groups))
        if (storage::Result current = storage::checkItemDefinitions(data, group); !current)
            return current;

    const QList<storage::Field> fields = storage::tblCst().fields;
    const QStringList columns = previousCustomerColumns();
    const QString running = conversionStepName(ConversionStep::Customers) + u"をコンバージョン中です…"_s;
    // Kept local until the commit, so that a failed step adds nothing to the counts of the report.
    qint64 converted = 0, over = 0, cut = 0;
    // Lives outside the loop over the groups, so the identifiers go on from one group to the next.
    QString previousId;
    for (int i = 0; i < groups.size(); ++i) {
        JetRows cst;
        if (!readPreviousTable(hooks.reader, files[i], u"cst"_s, columns, cst, &error,
                               report.damagedFiles[size_t(ConversionStep::Customers)]))
            return storage::Result::failed(error);
        // The new identifiers are handed out in this order, so the customers keep the sequence of
        // their old keys.
        sortByKey(cst.rows);
        const QString schema = schemaOf(i);
        // A negative count signals a failed query. The rows already there count towards the limit
        // per group.
        const qint64 present = db.rowCount(schema, kCustomerTable);
        if (present < 0)
            return storage::Result::failed(db.errorText());
        const storage::ItemDefinitions &items = data.config.itemsOfGroup(groups[i]);
        // Looks only in the table of the current group. It holds schema by reference and must not
        // outlive this pass of the loop.
        const storage::RecordIdLookup isTaken = [&](const QString &id) {
            return db.findKey(schema, kCustomerTable, u"qIdu"_s, id);
        };
        qint64 added = 0;
        for (const QVariantList &row : std::as_const(cst.rows)) {
            // Goes on instead of stopping, so that each customer left out is counted: with room
            // for 2 and 5 rows in the file, 2 are added and over grows by 3.
            if (present + added >= storage::kMaxCustomersPerGroup) {
                ++over;
                continue;
            }
            QString id;
            // An empty identifier means that none could be obtained; the attempt is repeated as
            // hooks.retry decides before the step gives up.
            if (!platform::withRetry(u"処理"_s, hooks.retry, [&] {
                    id = storage::nextBulkRecordId(previousId, isTaken);
                    return !id.isEmpty();
                }))
                return storage::Result::failed(u"no new record identifier: "_s + db.errorText());
            if (!db.insertRow(schema, kCustomerTable, fields, convertedRow(row, id, items, cut)))
                return storage::Result::failed(db.errorText());
            // Advanced only after the insert succeeded, as the next identifier is derived from the
            // last one in use.
            previousId = id;
            ++added;
            // The number shown runs on over the groups: converted holds the finished groups and
            // added the current one.
            if (hooks.status && (converted + added) % kStatusEvery == 0)
                hooks.status(running + u"（"_s + QString::number(converted + added) + u"）"_s);
        }
        converted += added;
    }
    if (!session.closeAll(storage::CloseAction::Commit))
        return storage::Result::failed(u"the customer files could not be committed: "_s + db.errorText());
    report.customers += converted;
    report.customersOverLimit += over;
    report.valuesCut += cut;
    return storage::Result::done();
}

// Never stops early: each step leaves its success and its error text in the report, and the caller
// reads from there what went wrong.
ConversionReport convertPreviousVersion(storage::DataFolder &data, const QString &folder, const ConversionHooks &hooks)
{
    ConversionReport report;
    for (int i = 0; i < kConversionSteps; ++i) {
        const auto step = ConversionStep(i);
        QString text = conversionStepName(step) + u"をコンバージョン中です…"_s;
        // The customer step shows a count from the start, which convertCustomers() then raises.
        if (step == ConversionStep::Customers)
            text += u"（0）"_s;
        // The status hook is optional; an empty one is not called.
        if (hooks.status)
            hooks.status(text);
        storage::Result result;
        switch (step) {
        case ConversionStep::General:
            result = convertGeneralSettings(data, folder);
            break;
        case ConversionStep::Groups:
            result = convertGroupNames(data, folder, report, hooks.reader);
            break;
        case ConversionStep::Items:
            result = convertItemSettings(data, folder);
            break;
        case ConversionStep::Masters:
            result = convertMasters(data, folder, report, hooks.reader);
            break;
        case ConversionStep::Customers:
            result = convertCustomers(data, folder, hooks, report);
            break;
        }
        // Both arrays are indexed by the step number, which conversionReportText() uses again to
        // pair results with names.
        report.succeeded[size_t(i)] = result.ok();
        report.errors[size_t(i)] = result.error();
    }
    return report;
}

// Builds the message shown after the conversion, with a carriage return after each line. Print
// settings and local settings are listed as not converted whatever the outcome.
QString conversionReportText(const ConversionReport &r, const QString &logFile)
{
    const QString cr = u"\r"_s;
    const QString tab = u"\t"_s;
    auto count = [](qint64 n) {
        return storage::formatNumber(QString::number(n), storage::screenNumberFormat(0, true));
    };
    QString succeeded, failed;
    for (int i = 0; i < kConversionSteps; ++i) {
        const auto step = ConversionStep(i);
        // A failed step is listed with at most the note about a damaged file. The notes on limits
        // belong to successful steps, hence the continue.
        if (!r.succeeded[size_t(i)]) {
            failed += tab + conversionStepName(step) + cr;
            if (!r.damagedFiles[size_t(i)].isEmpty())
                failed += tab + u"　※過去のデータファイル "_s + r.damagedFiles[size_t(i)]
                          + u" を読み込めませんでした（ファイルが壊れている可能性があります）"_s + cr;
            continue;
        }
        succeeded += tab + conversionStepName(step);
        if (step == ConversionStep::Customers)
            succeeded += u"（顧客数："_s + count(r.customers) + u"）"_s;
        succeeded += cr;
        // The notes on limits appear only when something was left out, directly under the step
        // they concern.
        if (step == ConversionStep::Masters && r.mastersOverLimit > 0)
            succeeded += tab + u"　※最大マスタ登録数（"_s + count(storage::kMaxMasterEntries) + u"）を超えた登録 "_s
                         + count(r.mastersOverLimit) + u" 件は変換されていません"_s + cr;
        if (step == ConversionStep::Customers && r.customersOverLimit > 0)
            succeeded += tab + u"　※最大１グループ保存数（"_s + count(storage::kMaxCustomersPerGroup)
                         + u"）を超えた顧客 "_s + count(r.customersOverLimit) + u" 件は変換されていません"_s + cr;
    }
    // Group names and customer texts share this count, so the note stands after all the steps and
    // not under one of them.
    if (r.valuesCut > 0)
        succeeded += tab + u"　※最大文字数を超えた値 "_s + count(r.valuesCut) + u" 件は切り詰めて変換しました"_s + cr;
    // The report names the failed steps only; why each failed went to the log.
    const QString reasons = failed.isEmpty() ? QString()
                                             : u"※コンバージョン失敗の理由は、ログファイル「"_s + logFile
                                                   + u"」に記録しました。"_s + cr + cr;
    return u"コンバージョンを完了しました。"_s + cr + cr + u"◎ コンバージョン成功："_s + cr + succeeded + cr
           + u"× コンバージョン失敗："_s + cr + failed + cr + u"－ コンバージョン対象外："_s + cr + tab
           + u"印刷値設定データ"_s + cr + tab + u"ローカル設定データ"_s + cr + cr + reasons + cr
           + u"◆印刷値設定データはコンバージョンできないため、過去のデータを印刷される場合は注意が必要です。"_s + cr
           + u"◇「印刷値設定」等を確認されることをおすすめいたします。"_s;
}

} // namespace exchange
