/*
 * Turns Japan Post's list of postal codes into a database file and looks up codes and addresses in
 * such a file. For a build, readPostalList decodes the CSV, joins towns split over several lines,
 * cleans their names and returns sorted rows without repeats; writePostalDatabase stores them in a
 * temporary file that then replaces the old one. The lookups, addressesForZip and zipsForAddress,
 * open the file read-only for each call. Both halves rely on one address layout: the prefecture
 * padded on the left to kPrefectureChars, then city and town. Results reach the caller's lists
 * only on success.
 */
#include "postal.h"

#include "storage/cp932.h"
#include "storage/engine.h"
#include "storage/textcompare.h"
#include "storage/values.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace exchange {

namespace {

// The query in zipsForAddress spells this name out, so the two must change together.
const QString kTable = u"TblZip"_s;

// The index is on qZip alone, which is why addressesForZip passes a single key value. One code can
// have several addresses, so the index has to accept repeated codes.
storage::TableDefinition postalTable()
{
    return {kTable,
            {storage::Field::text(u"qZip"_s, 7), storage::Field::text(u"qAdr"_s, 255)},
            {u"qZipIDX"_s, {u"qZip"_s}, false, false}};
}

bool isKaKe(QChar c)
{
    return c == u'カ' || c == u'ケ' || c == u'ヵ' || c == u'ヶ';
}

// An address inside a pattern: the pattern characters stand for themselves, and ヶ, ケ, ヵ and カ stand
// for each other, since place names are written with any of them ("旭ヶ丘", Japan Post's "旭ケ丘").
QString addressPattern(QStringView text)
{
    // "旭ヶ丘" becomes "旭[カケヵヶ]丘", and a typed "*" becomes "[*]". The wildcards around the whole text
    // are added by zipsForAddress.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // At the last character this is a null QChar, which matches neither mark.
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        // With a combining voicing mark after it the character is ガ or ゲ, which stays itself.
        const bool voiced = next == QChar(0x3099) || next == QChar(0x309A);
        if (c == u'[' || c == u'*' || c == u'?' || c == u'#')
            out += u'[' + QString(c) + u']';
        else if (isKaKe(c) && !voiced)
            out += u"[カケヵヶ]"_s;
        else
            out += c;
    }
    return out;
}

// The fields of one CSV line; quoted fields may hold commas and doubled quotes.
QStringList csvFields(QStringView line)
{
    // The line `1,"a,b","c""d"` gives the three fields 1, a,b and c"d. The last field has no comma
    // after it and is added behind the loop, so even an empty line gives one empty field.
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            // A doubled quote has to be tested before the closing quote; otherwise its first half
            // would end the field.
            if (c == u'"' && i + 1 < line.size() && line.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

int openParentheses(QStringView town)
{
    // Full-width and ASCII forms are counted together, so a pair of mixed width still closes.
    // Above zero means that a parenthesis is still open.
    return int(town.count(u'（') + town.count(u'(') - town.count(u'）') - town.count(u')'));
}

// "１階", "３０階" or "地階・階層不明": the note of a floor row of a large building.
bool isFloor(QStringView note)
{
    if (note == u"地階・階層不明")
        return true;
    // The length test refuses a lone "階", for which all_of below would be true over an empty
    // number.
    if (note.size() < 2 || !note.endsWith(u'階'))
        return false;
    const QStringView number = note.chopped(1);
    return std::all_of(number.begin(), number.end(),
                       [](QChar c) { return (c >= u'０' && c <= u'９') || (c >= u'0' && c <= u'9'); });
}

// The town as an address part, as Japan Post documents the cleaning of its list.
QString cleanTown(QString town)
{
    // With an empty town the address ends at the city.
    if (town == u"以下に掲載がない場合" || town.endsWith(u"の次に番地がくる場合"))
        return QString();
    // "…村一円": the whole municipality. The place named 一円 (犬上郡多賀町一円) is a town of its own.
    if (town.endsWith(u"一円") && town != u"一円")
        return QString();
    // Notes in parentheses (block ranges, exceptions, the street names of Kyoto) are no part of the
    // town's name. A floor is: Japan Post gives each floor of a large building a code of its own, and
    // without it the floors of one building would read as the same address.
    QString out;
    // Text outside parentheses goes to out, text inside to note, and a note is judged when its
    // outermost parenthesis closes. "ビル（３階）" becomes "ビル３階", while "本町（１～３丁目）" becomes "本町". A
    // note that is not closed is dropped.
    QString note;
    int depth = 0;
    for (const QChar c : std::as_const(town)) {
        if (c == u'（' || c == u'(') {
            if (depth++ == 0)
                note.clear();
        } else if (c == u'）' || c == u')') {
            // The test for a depth above zero comes first, so a closing parenthesis without an
            // opening one is dropped and cannot push the depth below zero.
            if (depth > 0 && --depth == 0 && isFloor(note))
                out += note;
        } else if (depth == 0) {
            out += c;
        } else {
            note += c;
        }
    }
    return out;
}

// The fixed width lets addressesForZip cut the prefecture off by counting characters. qMax stops a
// longer name from giving a negative count; such a name is kept whole.
QString paddedPrefecture(const QString &prefecture)
{
    return QString(qMax(0, kPrefectureChars - int(prefecture.size())), QChar(0x3000)) + prefecture;
}

QString decodeList(const QByteArray &data)
{
    QByteArrayView bytes(data);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    // UTF-8 is tried first because Japanese text in code page 932 is rarely valid UTF-8, while the
    // reverse test would tell little. Stateless makes a sequence cut off at the end of the data
    // count as an error too. A single error sends the whole list to the other decoder.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return storage::cp932::decode(bytes);
}

} // namespace

QString postalDatabasePath(const QString &programFolder, const QString &systemFolder)
{
    QStringList folders{programFolder};
    if (!systemFolder.isEmpty() && QDir(systemFolder) != QDir(programFolder))
        folders << systemFolder;
    for (const QString &folder : std::as_const(folders)) {
        for (const QString &name : {u"zip23.mde"_s, u"zip21.mde"_s}) {
            if (QFileInfo::exists(folder + name))
                return folder + name;
        }
    }
    return programFolder + u"zip21.mde"_s;
}

// The compatibility normalization turns full-width digits into ASCII ones. "１２３-45" gives 12345
// and is filled up to "1234500"; text without digits gives "0000000", and digits after the seventh
// are dropped.
QString zipDigits(const QString &text)
{
    QString digits;
    for (const QChar c : text.normalized(QString::NormalizationForm_KC)) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    return (digits + u"0000000"_s).left(7);
}

// Takes the leading part of an address, up to the first character that looks like a house number
// or building name. "東京都 港区１－２" gives "東京都港区": the space is skipped and the "１" ends the loop.
// Half-width katakana are single bytes in code page 932, so they end it as well.
QString addressSearchPart(const QString &address)
{
    QString part;
    for (const QChar c : storage::trimSpacesRight(storage::trimSpacesLeft(address))) {
        const char16_t u = c.unicode();
        if (u == u' ' || u == 0x3000 || u == 0)
            continue;
        const bool singleByte = storage::cp932::byteLength(QStringView(&c, 1)) == 1;
        const bool fullWidthDigit = u >= 0xFF10 && u <= 0xFF19;
        const bool fullWidthLatin = (u >= 0xFF21 && u <= 0xFF3A) || (u >= 0xFF41 && u <= 0xFF5A);
        if (singleByte || fullWidthDigit || fullWidthLatin)
            break;
        part += c;
    }
    return part;
}

QString toFullWidth(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        // The space needs its own case because the ideographic space lies outside the shifted
        // range. The other printable ASCII characters sit 0xFEE0 below their full-width forms: "1"
        // is 0x31 and becomes 0xFF11.
        if (u == u' ')
            c = QChar(0x3000);
        else if (u > 0x20 && u < 0x7F)
            c = QChar(char16_t(u + 0xFEE0));
    }
    return out;
}

// A code without addresses is a success with an empty list; notFound is kept for a missing file.
storage::Result addressesForZip(const QString &file, const QString &password, const QString &zipText,
                                bool withPrefecture, QStringList &addresses)
{
    if (!QFileInfo::exists(file))
        return storage::Result::notFound(u"no postal file "_s + file);
    storage::Database db;
    if (!db.open(file, storage::Access::SharedReadOnly, password))
        return storage::Result::failed(db.errorText());
    // The rows of one code through the code's index (only its digits reach the engine), then in the
    // Japanese order of their addresses.
    storage::RowReader *rows = db.readTable(kTable, {u"qAdr"_s}, false, {zipDigits(zipText)});
    if (!rows)
        return storage::Result::failed(db.errorText());
    QStringList found;
    while (rows->next()) {
        const QString address = rows->text(0);
        // With the prefecture, only the padding in front of it goes; without it, the fixed width
        // of padding and name is cut away.
        found << (withPrefecture ? storage::trimSpacesLeft(address) : address.mid(kPrefectureChars));
    }
    // next() also ends the loop on a read error, so this check keeps a partial list from passing
    // as complete.
    if (rows->failed())
        return storage::Result::failed(rows->errorText());
    storage::text::sortJapanese(found);
    addresses = std::move(found);
    return storage::Result::done();
}

storage::Result zipsForAddress(const QString &file, const QString &password, const QString &address, bool fullWidth,
                               const QString &separator, QStringList &entries)
{
    if (!QFileInfo::exists(file))
        return storage::Result::notFound(u"no postal file "_s + file);
    storage::Database db;
    if (!db.open(file, storage::Access::SharedReadOnly, password))
        return storage::Result::failed(db.errorText());
    // A blank address leaves just "**" as the pattern, which sets no condition on the text.
    const QString text = storage::trimSpacesRight(storage::trimSpacesLeft(address));
    // The address travels as a value of the pattern match, never as query text.
    storage::RowReader *rows =
        db.readQuery(u"SELECT [qZip],[qAdr] FROM TblZip WHERE [qAdr] LIKE ? ORDER BY [qZip]ASC;"_s,
                     {u"*"_s + addressPattern(text) + u"*"_s});
    if (!rows)
        return storage::Result::failed(db.errorText());
    QStringList found;
    while (rows->next()) {
        const QString zip = rows->text(0);
        // "1000001" becomes "100-0001". The widening comes before the address is appended, so it
        // changes only the code and its hyphen.
        QString entry = zip.left(3) + u'-' + zip.mid(3, 4);
        if (fullWidth)
            entry = toFullWidth(entry);
        // An empty separator asks for codes alone. A code then appears once for each matching
        // address, since repeats are not removed here.
        if (!separator.isEmpty())
            entry += separator + storage::trimSpacesLeft(rows->text(1));
        found << entry;
    }
    if (rows->failed())
        return storage::Result::failed(rows->errorText());
    entries = std::move(found);
    return storage::Result::done();
}

// One line of the wrong form rejects the whole list: rows comes back empty, error names the line,
// and no End step is reported.
PostalBuild readPostalList(const QByteArray &data, const platform::ProgressCallback &progress)
{
    PostalBuild build;
    const QString text = decodeList(data);
    // The lines are views into text, which must stay alive and unchanged until the loop is done.
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    if (progress)
        progress(platform::ProgressStep::Start, int(lines.size()));
    struct Town
    {
        QString zip, prefecture, city, town;
    };
    QList<Town> towns;
    bool continuing = false;
    int lineNumber = 0;
    for (QStringView line : lines) {
        ++lineNumber;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (progress && lineNumber % 4096 == 0)
            progress(platform::ProgressStep::Advance, 4096);
        if (line.trimmed().isEmpty())
            continue;
        const QStringList f = csvFields(line);
        // The size test comes first because f[2] may not exist in a short line. The limit of 0x80
        // is needed since isDigit() also accepts full-width digits.
        bool digits = f.size() >= 9 && f[2].size() == 7;
        for (qsizetype i = 0; digits && i < 7; ++i)
            digits = f[2].at(i).isDigit() && f[2].at(i).unicode() < 0x80;
        if (f.size() != 15 || !digits || f[6].isEmpty()) {
            build.error = u"%1 行目が郵便番号データ（KEN_ALL.CSV の形式：15 項目、3 項目目が 7 桁の郵便番号）"
                          u"ではありません。"_s.arg(lineNumber);
            build.rows.clear();
            return build;
        }
        ++build.linesRead;
        // A town too long for one line goes on over the next lines of the same code until its
        // parenthesis closes.
        if (continuing && !towns.isEmpty() && towns.constLast().zip == f[2]) {
            // Only the town field is joined; the other fields come from the first line. "本町（１、"
            // followed by "２）" becomes "本町（１、２）". If the code changes while a parenthesis is open,
            // a new town starts instead.
            towns.last().town += f[8];
            ++build.linesJoined;
        } else {
            towns.append({f[2], f[6], f[7], f[8]});
        }
        // Counted over the joined town, not over the last line, so a town can run over three lines
        // or more.
        continuing = openParentheses(towns.constLast().town) > 0;
    }
    QSet<QString> seen;
    for (const Town &t : std::as_const(towns)) {
        const PostalRow row{t.zip, paddedPrefecture(t.prefecture) + t.city + cleanTown(t.town)};
        // Compared after the cleaning, because towns that differ only in a dropped note end up
        // with the same address.
        const QString key = row.zip + u'\t' + row.address;
        if (seen.contains(key)) {
            ++build.duplicatesSkipped;
            continue;
        }
        seen.insert(key);
        build.rows.append(row);
    }
    // The codes are all seven ASCII digits, so comparing them as strings gives their numeric
    // order. The stable sort keeps the list's own order among the addresses of one code.
    std::stable_sort(build.rows.begin(), build.rows.end(),
                     [](const PostalRow &a, const PostalRow &b) { return a.zip < b.zip; });
    if (progress)
        progress(platform::ProgressStep::End, 0);
    return build;
}

// Everything is written to a temporary file first, so a failure at any step leaves an existing
// file at path as it was. failedAt, if given, is set only on failure.
storage::Result writePostalDatabase(const QString &path, const QString &password, const QList<PostalRow> &rows,
                                    const platform::ProgressCallback &progress, PostalWriteStep *failedAt)
{
    const QString temporary = storage::unusedTemporaryPath(path);
    // Each failure goes through here so that the temporary file does not stay behind. The error
    // text is fetched before the call, while db still exists.
    const auto fail = [&](PostalWriteStep step, const QString &why) {
        QFile::remove(temporary);
        if (failedAt)
            *failedAt = step;
        return storage::Result::failed(why);
    };
    if (const storage::Result created = storage::createDatabaseFile(temporary, password); !created)
        return fail(PostalWriteStep::Create, created.error());
    {
        // The inner block ends the life of db and its cursor before the file is renamed.
        storage::Database db;
        // The chain stops at the first step that fails, so errorText() speaks of that one. The
        // table is created inside the same transaction as its rows.
        if (!db.open(temporary, storage::Access::Exclusive, password) || !db.beginTransaction()
            || !db.createTable(postalTable()))
            return fail(PostalWriteStep::Write, db.errorText());
        storage::Cursor *cursor = db.openTable(kTable);
        if (!cursor)
            return fail(PostalWriteStep::Write, db.errorText());
        if (progress)
            progress(platform::ProgressStep::Start, int(rows.size()));
        int done = 0;
        for (const PostalRow &row : rows) {
            if (!cursor->addNew() || !cursor->setValue(u"qZip"_s, row.zip) || !cursor->setValue(u"qAdr"_s, row.address)
                || !cursor->update())
                return fail(PostalWriteStep::Write, db.errorText());
            // done advances only when there is a callback. For 10000 rows Advance is reported at
            // 4096 and 8192; the last 1808 are covered by End.
            if (progress && ++done % 4096 == 0)
                progress(platform::ProgressStep::Advance, 4096);
        }
        if (!db.commit())
            return fail(PostalWriteStep::Write, db.errorText());
        db.close();
        if (progress)
            progress(platform::ProgressStep::End, 0);
    }
    // rename(2) puts the new file in place of an older one in one step.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0)
        return fail(PostalWriteStep::Replace, u"the new file could not be renamed to "_s + path);
    return storage::Result::done();
}

} // namespace exchange
