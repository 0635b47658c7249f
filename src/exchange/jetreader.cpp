// libmdb's header includes glib inside its extern "C" block; glib included first stays C++-clean.
#include <glib.h>
#include <mdbtools.h>

#include "jetreader.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace exchange {
namespace {

// Gives back false so that a caller can report and leave in one statement, `return fail(...)`. The
// text is dropped when the caller passed no place for it.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Every bound text column gets a buffer this large; libmdb cuts a value to it. A history column of 300
// full rows in UTF-8 takes about 20 KB, far below.
constexpr size_t kBindSize = size_t(kJetTextLimit) + 1;

// These closers release the libmdb objects on every way out. In readJetRows the handle is declared
// before the table definition, so the definition is freed first, while its handle is still open.
struct HandleCloser
{
    void operator()(MdbHandle *h) const { mdb_close(h); }
};
struct TableCloser
{
    void operator()(MdbTableDef *t) const { mdb_free_tabledef(t); }
};

// Builds the number from the highest byte down, so the result does not depend on the byte order of
// the machine: the two bytes 34 12 give 0x12, then 0x12 * 256 + 0x34 = 0x1234. The caller answers
// for `bytes` readable bytes at p, at most 8.
quint64 littleEndian(const unsigned char *p, int bytes)
{
    quint64 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

enum class Kind { Text, Integer, Real, YesNo };

// Ties one asked column to where its value arrives. For texts and yes/no values libmdb writes into
// buffer and length at each fetch; for numbers both stay unused.
struct Bound
{
    MdbColumn *column = nullptr;
    Kind kind = Kind::Text;
    std::unique_ptr<char[]> buffer;
    int length = 0;
};

} // namespace

// Opens the file, binds each asked column by its type, then builds one row per fetch and hands it
// to `take`. Rows handed over before a failure are not called back, so a caller must discard them
// when this returns false.
bool readJetRows(const QString &path, const QString &table, const QStringList &columns,
                 const std::function<bool(QVariantList &&row)> &take, QString *error)
{
    if (!QFileInfo(path).isFile())
        return fail(error, u"the file does not exist: "_s + path);
    // libmdb takes the character sets from the environment when it opens a file: UTF-8 to us, code page 932
    // from Jet 3 files (Jet 4 files hold Unicode). Set once, before the first file is opened.
    static const bool charsetsSet = qputenv("MDBICONV", "UTF-8") && qputenv("MDB_JET3_CHARSET", "CP932");
    if (!charsetsSet)
        return fail(error, u"the character sets for libmdb cannot be set"_s);
    std::unique_ptr<MdbHandle, HandleCloser> mdb(mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS));
    if (!mdb)
        return fail(error, u"not a Jet database file: "_s + path);
    mdb_set_bind_size(mdb.get(), kBindSize);
    QByteArray tableName = table.toUtf8();
    std::unique_ptr<MdbTableDef, TableCloser> def(mdb_read_table_by_name(mdb.get(), tableName.data(), MDB_TABLE));
    if (!def)
        return fail(error, u"no table "_s + table + u" in "_s + path);
    if (!mdb_read_columns(def.get()))
        return fail(error, u"the columns of "_s + table + u" cannot be read"_s);

    // Sized once and not grown afterwards: libmdb is given the address of each element's length,
    // and a reallocation would move it.
    std::vector<Bound> bound(size_t(columns.size()));
    for (qsizetype i = 0; i < columns.size(); ++i) {
        Bound &b = bound[size_t(i)];
        QByteArray name = columns[i].toUtf8();
        // Only looks the column up; the null pointers leave the binding to the code below, which
        // first needs the type. Numbers count from 1, hence the `number - 1` as index.
        const int number = mdb_bind_column_by_name(def.get(), name.data(), nullptr, nullptr);
        if (number < 1)
            return fail(error, u"no column "_s + columns[i] + u" in "_s + table);
        b.column = static_cast<MdbColumn *>(g_ptr_array_index(def->columns, number - 1));
        switch (b.column->col_type) {
        case MDB_TEXT:
        case MDB_MEMO:
            b.kind = Kind::Text;
            break;
        case MDB_BYTE:
        case MDB_INT:
        case MDB_LONGINT:
            b.kind = Kind::Integer;
            break;
        case MDB_FLOAT:
        case MDB_DOUBLE:
            b.kind = Kind::Real;
            break;
        case MDB_BOOL:
            b.kind = Kind::YesNo;
            break;
        default:
            return fail(error, u"the column "_s + columns[i] + u" has a type that cannot be read"_s);
        }
        // Texts and yes/no values come converted; numbers are taken from the row's bytes as stored.
        if (b.kind == Kind::Text || b.kind == Kind::YesNo) {
            b.buffer.reset(new char[b.kind == Kind::Text ? kBindSize : 16]);
            b.buffer[0] = '\0';
            b.column->bind_ptr = b.buffer.get();
            b.column->len_ptr = &b.length;
        }
    }

    // The bound buffers die with this function; the table definition must not keep pointers to them.
    struct Unbind
    {
        std::vector<Bound> &bound;
        ~Unbind()
        {
            // unbind is declared after bound, so it is destroyed first and clears the pointers
            // while the buffers still exist.
            for (Bound &b : bound)
                if (b.column) {
                    b.column->bind_ptr = nullptr;
                    b.column->len_ptr = nullptr;
                }
        }
    } unbind{bound};
    mdb_rewind_table(def.get());
    while (mdb_fetch_row(def.get())) {
        QVariantList row;
        row.reserve(columns.size());
        for (const Bound &b : bound) {
            const MdbColumn *c = b.column;
            switch (b.kind) {
            case Kind::Text:
                // kBindSize - 1 is 1048575 bytes. A value of that length cannot be told from one
                // that was cut to fit, so it fails the read; 1048574 bytes is the longest that
                // passes.
                if (size_t(b.length) >= kBindSize - 1)
                    return fail(error, u"a value of "_s + QString::fromUtf8(c->name) + u" is too long to read"_s);
                row.append(QString::fromUtf8(b.buffer.get(), b.length));
                break;
            case Kind::YesNo:
                row.append(std::strcmp(b.buffer.get(), mdb->boolean_true_value) == 0);
                break;
            case Kind::Integer:
            case Kind::Real: {
                // Points into libmdb's page buffer, which the next fetch may overwrite, so the
                // number is copied out at once.
                const unsigned char *at = mdb->pg_buf + c->cur_value_start;
                const bool null = c->cur_value_len <= 0;
                if (b.kind == Kind::Real) {
                    double d = 0;
                    if (!null && c->col_type == MDB_DOUBLE) {
                        const quint64 bits = littleEndian(at, 8);
                        std::memcpy(&d, &bits, 8);
                    } else if (!null) {
                        // The bit pattern is copied into the float, not converted: the bytes 00 00
                        // C0 3F give 0x3FC00000, which is 1.5.
                        const quint32 bits = quint32(littleEndian(at, 4));
                        float s = 0;
                        std::memcpy(&s, &bits, 4);
                        d = s;
                    }
                    row.append(d);
                } else {
                    qint64 v = 0;
                    // The cast to the signed type of the stored width brings the sign back: FF FF
                    // in an MDB_INT column is 65535 and becomes -1. A byte has no sign, so FF
                    // there stays 255.
                    if (!null && c->col_type == MDB_LONGINT)
                        v = qint32(quint32(littleEndian(at, 4)));
                    else if (!null && c->col_type == MDB_INT)
                        v = qint16(quint16(littleEndian(at, 2)));
                    else if (!null)
                        v = at[0];
                    row.append(v);
                }
                break;
            }
            }
        }
        if (!take(std::move(row)))
            return fail(error, u"the rows of "_s + table + u" could not be handed on"_s);
    }
    return true;
}

bool readJetTable(const QString &path, const QString &table, const QStringList &columns, JetRows &result,
                  QString *error)
{
    // Collected apart and moved over at the end, so a read that fails halfway leaves the caller's
    // result as it was.
    JetRows read;
    read.columns = columns;
    if (!readJetRows(
            path, table, columns,
            [&read](QVariantList &&row) {
                read.rows.append(std::move(row));
                return true;
            },
            error))
        return false;
    result = std::move(read);
    return true;
}

} // namespace exchange
