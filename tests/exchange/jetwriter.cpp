/*
 * Builds a complete Jet 3 or Jet 4 database in memory from table descriptions and returns its
 * bytes or writes them to a path. jetFile drives one Builder, whose page list is the shared state:
 * a page's index in it is its page number in the file, so pages are only appended. Definition
 * pages are reserved first, because rows and the catalog refer to their numbers. Rows are then
 * encoded and placed, with long memos moving to pages of their own. Usage maps follow once the
 * data pages are known, then the definitions that point to them, and last the pages are serialised
 * in order.
 */
#include "jetwriter.h"

#include "storage/cp932.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace jetfixture {
namespace {

struct Format
{
    bool jet4 = true;
    int page = 4096;
    int rowCountOffset = 12; // the row count of a data page; the row offsets follow it
    int tdefHeader = 63;     // where the column entries of a table definition start (no indexes)
    int columnEntry = 25;

    explicit Format(JetVersion v) : jet4(v == JetVersion::Jet4)
    {
        if (!jet4) {
            page = 2048;
            rowCountOffset = 8;
            tdefHeader = 43;
            columnEntry = 18;
        }
    }
    // The header is 14 bytes in Jet 4 and 10 in Jet 3. With the two-byte offset of a single row,
    // that leaves maxRow() at 4080 and 2036 bytes.
    int dataHeader() const { return rowCountOffset + 2; }
    // The longest row a page holds alone.
    int maxRow() const { return page - dataHeader() - 2; }
};

// Overwrites two bytes in place, low byte first, so the buffer must already reach at + 1. The
// append variants grow the buffer instead.
void put16(QByteArray &b, int at, quint32 v)
{
    b[at] = char(v & 0xff);
    b[at + 1] = char((v >> 8) & 0xff);
}
void put32(QByteArray &b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}
void append16(QByteArray &b, quint32 v)
{
    b.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}
void append32(QByteArray &b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
}

// RC4 over the buffer in place; running it again with the same key restores the data. The key must
// not be empty, because its size is used as a divisor.
void rc4(const QByteArray &key, char *data, int length)
{
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 0xff;
        std::swap(s[i], s[j]);
    }
    for (int n = 0, i = 0, j = 0; n < length; ++n) {
        i = (i + 1) & 0xff;
        j = (j + s[i]) & 0xff;
        std::swap(s[i], s[j]);
        data[n] = char(static_cast<unsigned char>(data[n]) ^ s[(s[i] + s[j]) & 0xff]);
    }
}

// Jet 4: UCS-2, compressed (FF FE and one byte a character) when every character fits a byte and that is
// shorter; Jet 3: code page 932.
QByteArray encodeText(const Format &f, const QString &s)
{
    if (!f.jet4)
        return storage::cp932::encode(s);
    // The two marker bytes pay off only from three characters on: three take 5 bytes instead of 6,
    // while two take 4 either way. U+0000 also forces the uncompressed form.
    const bool compressible =
        s.size() > 2 && std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() >= 1 && c.unicode() < 256; });
    QByteArray b;
    if (compressible) {
        b.append(char(0xff)).append(char(0xfe));
        for (QChar c : s)
            b.append(char(c.unicode()));
        return b;
    }
    for (QChar c : s)
        append16(b, c.unicode());
    return b;
}

// Boolean gets 0 although it counts as fixed: its value lives in the row's null mask and takes no
// bytes in the fixed area.
int fixedSize(ColumnType t)
{
    switch (t) {
    case ColumnType::Integer:
        return 2;
    case ColumnType::Long:
        return 4;
    case ColumnType::Double:
        return 8;
    default:
        return 0;
    }
}
bool isFixed(ColumnType t)
{
    return t != ColumnType::Text && t != ColumnType::Memo;
}

struct Layout
{
    QList<int> fixedOffset; // per column
    QList<int> varIndex;    // per column, -1 for fixed ones
    int fixedBytes = 0;
    int varCount = 0;
};

// Fixed and variable columns are numbered independently. Long, Text, Integer gives fixed offsets
// 0, 0, 4 and variable indexes -1, 0, -1, with 6 fixed bytes and one variable column; the Text
// column's offset 0 is only a filler.
Layout layoutOf(const Table &t)
{
    Layout l;
    for (const Column &c : t.columns) {
        if (isFixed(c.type)) {
            l.fixedOffset.append(l.fixedBytes);
            l.varIndex.append(-1);
            l.fixedBytes += fixedSize(c.type);
        } else {
            l.fixedOffset.append(0);
            l.varIndex.append(l.varCount++);
        }
    }
    return l;
}

// A page that holds rows: a data page of a table, a long-value page or a page of usage maps.
struct Page
{
    QByteArray bytes; // for every other kind of page
    bool rowPage = false;
    quint32 owner = 0; // table definition page; 0 for the usage maps
    bool longValues = false;
    QList<QByteArray> rows;
    // Running sum of the row sizes, kept by place() so that fits() need not add them up; rows must
    // not be appended without it.
    int rowBytes = 0;
};

class Builder
{
public:
    explicit Builder(JetVersion v) : f(v) {}

    Format f;
    std::vector<Page> pages;
    // Shared by the memos of all tables, unlike data pages, which each belong to one table.
    int currentLongValuePage = -1;
    int currentMapPage = -1;

    int newPage()
    {
        pages.push_back({});
        return int(pages.size()) - 1;
    }
    int newRowPage(quint32 owner, bool longValues)
    {
        const int n = newPage();
        pages[n].rowPage = true;
        pages[n].owner = owner;
        pages[n].longValues = longValues;
        return n;
    }
    bool fits(int page, const QByteArray &row) const
    {
        const Page &p = pages[page];
        // The row's own offset entry is counted too, so a row of exactly maxRow() bytes fits an
        // empty page. The limit of 255 rows keeps the row index within the low byte of a page-row.
        return p.rows.size() < 255 && f.dataHeader() + 2 * (p.rows.size() + 1) + p.rowBytes + row.size() <= f.page;
    }
    // Places the row on the page (a new one of the same kind when it is full) and returns its page-row.
    quint32 place(int &page, quint32 owner, bool longValues, const QByteArray &row)
    {
        if (page < 0 || !fits(page, row))
            page = newRowPage(owner, longValues);
        // Taken only after newRowPage(), which can reallocate the page vector and would leave an
        // earlier reference dangling. Nothing is split here: encodeRow and memoField bring their
        // rows within maxRow() first.
        Page &p = pages[page];
        p.rows.append(row);
        p.rowBytes += row.size();
        // Row 2 of page 5 becomes 0x502.
        return (quint32(page) << 8) | quint32(p.rows.size() - 1);
    }

    // The 12-byte memo field: inline, on one long-value page, or chained over several.
    QByteArray memoField(const QByteArray &data, bool inlineData)
    {
        QByteArray field;
        if (inlineData) {
            // The top bits of the length word tell the three forms apart: 0x80000000 for data
            // right behind the field, 0x40000000 for a single long-value row, neither for a chain.
            append32(field, quint32(data.size()) | 0x80000000u);
            append32(field, 0);
            append32(field, 0);
            return field + data;
        }
        if (data.size() <= f.maxRow()) {
            const quint32 at = place(currentLongValuePage, 0, true, data);
            append32(field, quint32(data.size()) | 0x40000000u);
            append32(field, at);
            append32(field, 0);
            return field;
        }
        // Each chained row begins with the four-byte page-row of the next one, which leaves 4076
        // bytes of data in Jet 4. A memo of 10000 bytes is cut into 4076, 4076 and 1848.
        const int chunk = f.maxRow() - 4;
        QList<QByteArray> parts;
        for (int at = 0; at < data.size(); at += chunk)
            parts.append(data.mid(at, chunk));
        quint32 next = 0;
        // The parts are stored from last to first, since each row needs the position of its
        // successor. The last part gets 0, which ends the chain, and after the loop next holds the
        // position of the first part for the field.
        for (auto it = parts.crbegin(); it != parts.crend(); ++it) {
            QByteArray row;
            append32(row, next);
            row += *it;
            next = place(currentLongValuePage, 0, true, row);
        }
        append32(field, quint32(data.size()));
        append32(field, next);
        append32(field, 0);
        return field;
    }

    // Joins the column count, fixed area, variable data, variable offsets, variable count and null
    // mask. Offsets count from the row's start and are stored backwards, the end of the data
    // first, so a reader can work from the row's end. A null and an empty text both occupy no
    // bytes; only the mask separates them. The result depends on nothing but the arguments and the
    // format, so encodeRow can call it repeatedly to try out sizes.
    QByteArray composeRow(const Table &t, const Layout &l, const QByteArray &fixed, const QList<QByteArray> &vars,
                          const QByteArray &mask) const
    {
        QByteArray row;
        const int columns = int(t.columns.size());
        if (f.jet4)
            append16(row, columns);
        else
            row.append(char(columns));
        row += fixed;
        if (l.varCount == 0)
            return row + mask;
        QList<int> offsets;
        for (const QByteArray &v : vars) {
            offsets.append(int(row.size()));
            row += v;
        }
        offsets.append(int(row.size())); // the end of the variable data
        if (f.jet4) {
            for (int i = l.varCount; i >= 0; --i)
                append16(row, offsets[i]);
            append16(row, l.varCount);
            return row + mask;
        }
        // Jet 3 keeps one byte of each offset; a jump table names the first offset beyond each 256 bytes.
        const int eod = offsets.last();
        // The bytes still to come besides the jump table: one per offset, including the end
        // offset, one for the variable count, and the mask.
        const int tail = l.varCount + 1 + 1 + int(mask.size());
        int jumps = 0;
        // The jump table adds to the length that determines its own size, so the count is repeated
        // until it settles. With 251 bytes so far and a tail of 6, the length 257 needs one jump;
        // at 258 it still needs one and the loop stops.
        for (;;) {
            const int length = int(row.size()) + tail + jumps;
            const int needed = (length - 1) / 256;
            if (needed == jumps)
                break;
            jumps = needed;
        }
        QByteArray table(jumps, char(0xff));
        // Offsets 5, 200, 300 and end 400 give table[0] = 2, the first index at or beyond 256. The
        // inner loop always stops, because the end offset itself reaches the boundary. Jumps past
        // the end of the data keep 0xff.
        for (int j = 0; j < jumps && (j + 1) * 256 <= eod; ++j) {
            int i = 0;
            while (offsets[i] < (j + 1) * 256)
                ++i;
            table[j] = char(i);
        }
        for (int i = l.varCount; i >= 0; --i)
            row.append(char(offsets[i] & 0xff));
        for (int j = jumps - 1; j >= 0; --j)
            row.append(table[j]);
        row.append(char(l.varCount));
        return row + mask;
    }

    // Turns one list of values into row bytes, without placing the row itself. Memos too long for
    // it are placed on long-value pages on the way, so a call can add pages to the builder. A
    // false result leaves row unusable.
    bool encodeRow(const Table &t, const Layout &l, const QVariantList &values, QByteArray &row, QString *error)
    {
        const int columns = int(t.columns.size());
        QByteArray fixed(l.fixedBytes, 0);
        QByteArray mask((columns + 7) / 8, 0);
        QList<QByteArray> vars(l.varCount);
        QList<int> memoColumns;
        QList<QByteArray> memoData(columns);
        for (int c = 0; c < columns; ++c) {
            const Column &col = t.columns[c];
            const QVariant v = c < values.size() ? values[c] : QVariant();
            // For a Boolean the mask bit is the value itself, so false and null are stored alike.
            // A list shorter than the columns is filled up with nulls.
            const bool present = v.isValid() && (col.type != ColumnType::Boolean || v.toBool());
            if (present)
                mask[c / 8] = char(mask[c / 8] | (1 << (c % 8)));
            if (!v.isValid())
                continue;
            const int at = l.fixedOffset[c];
            switch (col.type) {
            case ColumnType::Boolean:
                break;
            case ColumnType::Integer:
                put16(fixed, at, quint16(qint16(v.toInt())));
                break;
            case ColumnType::Long:
                put32(fixed, at, quint32(qint32(v.toLongLong())));
                break;
            case ColumnType::Double: {
                const double d = v.toDouble();
                quint64 bits = 0;
                std::memcpy(&bits, &d, 8);
                put32(fixed, at, quint32(bits & 0xffffffffu));
                put32(fixed, at + 4, quint32(bits >> 32));
                break;
            }
            case ColumnType::Text: {
                const QString s = v.toString();
                // The limit counts characters, not encoded bytes.
                if (s.size() > col.size) {
                    if (error)
                        *error = u"value too long for "_s + col.name;
                    return false;
                }
                vars[l.varIndex[c]] = encodeText(f, s);
                break;
            }
            case ColumnType::Memo:
                memoData[c] = encodeText(f, v.toString());
                memoColumns.append(c);
                break;
            }
        }
        // Memos stay in the row until it is too long for a page; then the longest go to long-value pages.
        QList<bool> inlineMemo(columns, true);
        for (;;) {
            // A memo that is to move out is represented by 12 zero bytes, the size of its later
            // field, so the length measured here is the final one. Calling memoField for it
            // already would place its data again on every pass.
            for (int c : memoColumns)
                vars[l.varIndex[c]] = inlineMemo[c] ? memoField(memoData[c], true) : QByteArray(12, 0);
            row = composeRow(t, l, fixed, vars, mask);
            if (row.size() <= f.maxRow())
                break;
            int longest = -1;
            for (int c : memoColumns)
                if (inlineMemo[c] && (longest < 0 || memoData[c].size() > memoData[longest].size()))
                    longest = c;
            // Moving an empty memo out saves nothing, since its inline field is 12 bytes as well.
            // Once only such memos or none are left, the row cannot shrink further.
            if (longest < 0 || memoData[longest].isEmpty()) {
                if (error)
                    *error = u"a row of "_s + t.name + u" does not fit a page"_s;
                return false;
            }
            inlineMemo[longest] = false;
        }
        // The row length is settled, so the long values are placed exactly once and the zero
        // placeholders give way to real pointers.
        for (int c : memoColumns)
            if (!inlineMemo[c])
                vars[l.varIndex[c]] = memoField(memoData[c], false);
        row = composeRow(t, l, fixed, vars, mask);
        return true;
    }

    // The length of the result does not depend on the system flag, the map positions or the number
    // of rows, all of which fill fields of fixed width. jetFile relies on this when it measures a
    // definition with zeros before those values exist.
    QByteArray tableDefinition(const Table &t, const Layout &l, bool system, quint32 usedMap, quint32 freeMap) const
    {
        QByteArray b(f.tdefHeader, 0);
        b[0] = 0x02;
        b[1] = 0x01;
        const int columns = int(t.columns.size());
        if (f.jet4) {
            put32(b, 16, quint32(t.rows.size()));
            b[40] = char(system ? 0x53 : 0x4e);
            put16(b, 41, columns);
            put16(b, 43, l.varCount);
            put16(b, 45, columns);
            put32(b, 55, usedMap);
            put32(b, 59, freeMap);
        } else {
            b[2] = 'V';
            b[3] = 'C';
            put32(b, 12, quint32(t.rows.size()));
            b[20] = char(system ? 0x53 : 0x4e);
            put16(b, 21, columns);
            put16(b, 23, l.varCount);
            put16(b, 25, columns);
            put32(b, 35, usedMap);
            put32(b, 39, freeMap);
        }
        for (int c = 0; c < columns; ++c) {
            const Column &col = t.columns[c];
            const bool fixedColumn = isFixed(col.type);
            // The size is stored in bytes: a Text column of 80 characters has 160 in Jet 4 and 80
            // in Jet 3. Memo columns get 0.
            const int size = col.type == ColumnType::Text ? col.size * (f.jet4 ? 2 : 1) : fixedSize(col.type);
            QByteArray e(f.columnEntry, 0);
            e[0] = char(col.type);
            if (f.jet4) {
                put16(e, 5, c);
                put16(e, 7, fixedColumn ? 0 : l.varIndex[c]);
                put16(e, 9, c);
                if (!fixedColumn) {
                    put16(e, 11, 0x0409);
                    e[16] = 0x01; // compressed unicode allowed
                }
                e[15] = char(fixedColumn ? 0x03 : 0x02);
                put16(e, 21, l.fixedOffset[c]);
                put16(e, 23, size);
            } else {
                put16(e, 1, c);
                put16(e, 3, fixedColumn ? 0 : l.varIndex[c]);
                put16(e, 5, c);
                if (!fixedColumn) {
                    put16(e, 7, 0x0409);
                    put16(e, 9, 932);
                }
                e[13] = char(fixedColumn ? 0x03 : 0x02);
                put16(e, 14, l.fixedOffset[c]);
                put16(e, 16, size);
            }
            b += e;
        }
        for (const Column &col : t.columns) {
            const QByteArray name = encodeText(f, col.name);
            if (f.jet4)
                append16(b, name.size());
            else
                b.append(char(name.size()));
            b += name;
        }
        // The total length can be filled in only now that all the names have been appended.
        put32(b, 8, quint32(b.size()));
        return b;
    }

    int definitionPages(qsizetype bytes) const
    {
        // The first page takes a full page of the definition, whose own first 8 bytes serve as the
        // page header; each later page spends 8 bytes on a header. In Jet 4, 8184 bytes fit two
        // pages and 8185 need three.
        return bytes <= f.page ? 1 : 1 + int((bytes - f.page + f.page - 9) / (f.page - 8));
    }

    // Writes a table definition over its reserved pages, chained by their next-page pointers.
    void storeDefinition(const QByteArray &definition, const QList<int> &reserved)
    {
        qsizetype at = 0;
        for (int i = 0; i < reserved.size(); ++i) {
            QByteArray page(f.page, 0);
            if (i == 0) {
                const qsizetype n = std::min<qsizetype>(f.page, definition.size());
                std::memcpy(page.data(), definition.constData(), size_t(n));
                at = n;
            } else {
                page[0] = 0x02;
                page[1] = 0x01;
                const qsizetype n = std::min<qsizetype>(f.page - 8, definition.size() - at);
                std::memcpy(page.data() + 8, definition.constData() + at, size_t(n));
                at += n;
            }
            // Set after the copy, which would otherwise overwrite the pointer with the
            // definition's zero bytes. The last page keeps 0 as the end mark.
            put32(page, 4, i + 1 < reserved.size() ? quint32(reserved[i + 1]) : 0);
            pages[reserved[i]].bytes = page;
        }
    }

    QByteArray usageMap(const QList<int> &dataPages)
    {
        QByteArray map;
        if (dataPages.isEmpty()) {
            map.append(char(0));
            append32(map, 0);
            return map;
        }
        // The list must be ascending, because its ends are taken as the lowest and highest page.
        // Up to 64 bytes of bits, a spread of 512 pages, stay in the map row: pages 10 and 12 give
        // start 10 and the single byte 5.
        const int first = dataPages.first();
        const int last = dataPages.last();
        if ((last - first) / 8 + 1 <= 64) {
            map.append(char(0));
            append32(map, quint32(first));
            QByteArray bits((last - first) / 8 + 1, 0);
            for (int p : dataPages)
                bits[(p - first) / 8] = char(bits[(p - first) / 8] | (1 << ((p - first) % 8)));
            return map + bits;
        }
        // Type 1: pointers to pages that each map (page size − 4) × 8 pages from page 0 on.
        const int span = (f.page - 4) * 8;
        map.append(char(1));
        // One map page is made for every stretch up to the last data page, even one without data
        // pages, since a pointer's position in the row tells which stretch it covers. In Jet 4 a
        // stretch is 32736 pages.
        for (int k = 0; k <= last / span; ++k) {
            const int n = newPage();
            QByteArray page(f.page, 0);
            page[0] = 0x05;
            page[1] = 0x01;
            for (int p : dataPages)
                if (p / span == k)
                    page[4 + (p % span) / 8] = char(page[4 + (p % span) / 8] | (1 << ((p % span) % 8)));
            pages[n].bytes = page;
            append32(map, quint32(n));
        }
        return map;
    }

    QByteArray finishRowPage(const Page &p) const
    {
        QByteArray page(f.page, 0);
        page[0] = 0x01;
        page[1] = 0x01;
        if (p.longValues) {
            page[4] = 'L';
            page[5] = 'V';
            page[6] = 'A';
            page[7] = 'L';
        } else {
            put32(page, 4, p.owner);
        }
        put16(page, f.rowCountOffset, int(p.rows.size()));
        // Rows fill the page from its end downwards while their offsets grow up from the header.
        // In Jet 4, rows of 100 and 50 bytes start at 3996 and 3946, which leaves 3946 - 18 = 3928
        // bytes free between them.
        int end = f.page;
        for (int i = 0; i < p.rows.size(); ++i) {
            const QByteArray &row = p.rows[i];
            end -= int(row.size());
            std::memcpy(page.data() + end, row.constData(), size_t(row.size()));
            put16(page, f.dataHeader() + 2 * i, end);
        }
        put16(page, 2, end - (f.dataHeader() + 2 * int(p.rows.size())));
        return page;
    }

    QByteArray headerPage() const
    {
        QByteArray page(f.page, 0);
        page[1] = 0x01;
        const QByteArray engine = "Standard Jet DB";
        std::memcpy(page.data() + 4, engine.constData(), size_t(engine.size()));
        page[0x14] = char(f.jet4 ? 1 : 0);
        // Jet 3: no code page, so that a reader that trusts the header falls back to its default.
        if (f.jet4)
            put16(page, 0x3c, 1252);
        put32(page, 0x3e, 0); // no page encryption
        if (f.jet4)
            put16(page, 0x6e, 0x0409);
        else
            put16(page, 0x3a, 0x0409);
        const char key[] = {char(0xc7), char(0xda), char(0x39), char(0x6b)};
        // Must come after every field from 0x18 on is set, because the encrypted stretch covers
        // the code page, page key and sort order. The version byte at 0x14 lies before it and
        // stays readable.
        rc4(QByteArray(key, 4), page.data() + 0x18, f.jet4 ? 128 : 126);
        return page;
    }
};

} // namespace

QByteArray jetFile(JetVersion version, const QList<Table> &userTables, QString *error)
{
    Builder b(version);
    // Only holds number 0; its content comes from headerPage() at the end. With the map page as
    // page 1, the catalog definition lands on page 2, the number its own catalog row states as a
    // constant.
    b.newPage(); // 0: header
    b.currentMapPage = b.newRowPage(0, false);

    Table catalog{u"MSysObjects"_s,
                  {{u"Id"_s, ColumnType::Long, 0},
                   {u"ParentId"_s, ColumnType::Long, 0},
                   {u"Name"_s, ColumnType::Text, 128},
                   {u"Type"_s, ColumnType::Integer, 0},
                   {u"Flags"_s, ColumnType::Long, 0},
                   {u"LvProp"_s, ColumnType::Memo, 0}},
                  {}};
    QList<Table> tables{catalog};
    tables += userTables;
    QList<Layout> layouts;
    QList<QList<int>> reserved;
    for (const Table &t : tables) {
        layouts.append(layoutOf(t));
        // Zeros stand in for the map positions, which are not known yet; only the length counts
        // here.
        const int count = b.definitionPages(b.tableDefinition(t, layouts.last(), false, 0, 0).size());
        QList<int> pages;
        for (int i = 0; i < count; ++i)
            pages.append(b.newPage());
        reserved.append(pages);
    }
    // The catalog: itself (a system table) and every user table, by its first definition page.
    tables[0].rows.append({2, 0, u"MSysObjects"_s, 1, qint64(qint32(0x80000002u)), QVariant()});
    for (int i = 1; i < tables.size(); ++i)
        tables[0].rows.append({reserved[i].first(), 0, tables[i].name, 1, 0, QVariant()});

    QList<QList<int>> dataPages;
    for (int i = 0; i < tables.size(); ++i) {
        const quint32 owner = quint32(reserved[i].first());
        int current = -1;
        QList<int> used;
        for (const QVariantList &values : std::as_const(tables[i].rows)) {
            QByteArray row;
            if (!b.encodeRow(tables[i], layouts[i], values, row, error))
                return {};
            b.place(current, owner, false, row);
            // place() never returns to an earlier page, so comparing with the last entry is enough
            // to list each page once and in ascending order, as usageMap needs. Long-value pages
            // created in between leave gaps in the numbers.
            if (used.isEmpty() || used.last() != current)
                used.append(current);
        }
        dataPages.append(used);
    }
    // Runs after all rows are placed, when the page lists are final. A large map may still append
    // pages of its own, and each definition can be stored only when both of its map rows have a
    // position.
    for (int i = 0; i < tables.size(); ++i) {
        const QByteArray used = b.usageMap(dataPages[i]);
        QByteArray none;
        none.append(char(0));
        append32(none, 0);
        const quint32 usedAt = b.place(b.currentMapPage, 0, false, used);
        const quint32 freeAt = b.place(b.currentMapPage, 0, false, none);
        b.storeDefinition(b.tableDefinition(tables[i], layouts[i], i == 0, usedAt, freeAt), reserved[i]);
    }

    QByteArray file;
    file.reserve(qsizetype(b.pages.size()) * b.f.page);
    file += b.headerPage();
    for (size_t n = 1; n < b.pages.size(); ++n)
        file += b.pages[n].rowPage ? b.finishRowPage(b.pages[n]) : b.pages[n].bytes;
    return file;
}

bool writeJetFile(const QString &path, JetVersion version, const QList<Table> &tables, QString *error)
{
    // The bytes are complete before the file is opened, so a value that does not fit leaves an
    // existing file untouched.
    const QByteArray bytes = jetFile(version, tables, error);
    if (bytes.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace jetfixture
