// Statements, the engine's error texts and the functions registered on every connection.

#include "engineprivate.h"

#include "querydialect.h"
#include "textcompare.h"

using namespace Qt::StringLiterals;

namespace storage {
namespace detail {

// Parameters count from 1, as in SQLite, and the text for parameter i sits in m_texts[i], so slot
// 0 stays unused. Types without a case of their own, dates for instance, go in as the text
// toString() gives. False means SQLite refused the binding, for example because i is out of range.
bool Statement::bind(int i, const QVariant &v)
{
    int rc = SQLITE_OK;
    if (!v.isValid() || v.isNull()) {
        rc = sqlite3_bind_null(m_stmt, i);
    } else {
        switch (v.typeId()) {
        case QMetaType::Bool:
            // True is stored as -1, the same convention as the flags in the settings files;
            // column() reads any value but 0 as true.
            rc = sqlite3_bind_int64(m_stmt, i, v.toBool() ? -1 : 0);
            break;
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
            rc = sqlite3_bind_int64(m_stmt, i, v.toLongLong());
            break;
        case QMetaType::Float:
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_stmt, i, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            // The array is local to this case, so SQLite has to take its own copy.
            rc = sqlite3_bind_blob64(m_stmt, i, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            // The statement keeps the text until the parameter is bound again, so SQLite need not copy it.
            if (m_texts.size() <= size_t(i))
                m_texts.resize(size_t(std::max(i, sqlite3_bind_parameter_count(m_stmt))) + 1);
            // The first text sizes the store for all parameters: with i = 2 of 5 it gets max(2, 5)
            // + 1 = 6 slots. Assigning to a slot can free the text an earlier binding still points
            // to, so the new bind must follow before the statement runs.
            QByteArray &s = m_texts[size_t(i)];
            s = v.toString().toUtf8();
            rc = sqlite3_bind_text64(m_stmt, i, s.constData(), sqlite3_uint64(s.size()), SQLITE_STATIC, SQLITE_UTF8);
            break;
        }
        }
    }
    return rc == SQLITE_OK;
}

bool Statement::bind(int i, const BoundValue &v)
{
    int rc = SQLITE_OK;
    switch (v.kind) {
    case BoundValue::Kind::Null:
        rc = sqlite3_bind_null(m_stmt, i);
        break;
    case BoundValue::Kind::Integer:
        rc = sqlite3_bind_int64(m_stmt, i, v.integer);
        break;
    case BoundValue::Kind::Real:
        rc = sqlite3_bind_double(m_stmt, i, v.real);
        break;
    case BoundValue::Kind::Text: {
        if (m_texts.size() <= size_t(i))
            m_texts.resize(size_t(std::max(i, sqlite3_bind_parameter_count(m_stmt))) + 1);
        QByteArray &s = m_texts[size_t(i)];
        // The slot holds the bytes itself, so v may be gone by the time the statement runs.
        s = v.text;
        rc = sqlite3_bind_text64(m_stmt, i, s.constData(), sqlite3_uint64(s.size()), SQLITE_STATIC, SQLITE_UTF8);
        break;
    }
    }
    return rc == SQLITE_OK;
}

// Columns count from 0, unlike parameters. The field's declared type picks the conversion,
// whatever storage class SQLite holds, and NULL gives an invalid QVariant, which stays distinct
// from 0 and from empty text.
QVariant Statement::column(int i, FieldType type) const
{
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_NULL:
        return {};
    default:
        break;
    }
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo: {
        // The text is fetched before its length: this call may convert the value to UTF-8, and the
        // byte count must be that of the converted form.
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
        return QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, i));
    }
    case FieldType::Long:
    case FieldType::Integer:
        return int(sqlite3_column_int64(m_stmt, i));
    case FieldType::Double:
        return sqlite3_column_double(m_stmt, i);
    case FieldType::Boolean:
        return sqlite3_column_int64(m_stmt, i) != 0;
    }
    return {};
}

QString describe(sqlite3 *db, int rc)
{
    // The low byte is the primary code, so extended codes share its text: 517 & 0xff = 5,
    // SQLITE_BUSY.
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
        return u"the password does not open the file, or it is not a database file"_s;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return u"the file is in use by another user"_s;
    case SQLITE_CANTOPEN:
        return u"the file cannot be opened"_s;
    case SQLITE_READONLY:
        return u"the file is open for reading only"_s;
    default:
        break;
    }
    // sqlite3_errmsg() speaks of the latest call on the connection, so describe() has to run
    // before another call on db. Without a connection only the general text of the code is left.
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
}

// ---------------------------------------------------------------------------------------------------
// Functions registered on every connection

namespace {

// Lengths come in bytes, hence the halving: 6 bytes are 3 UTF-16 units. compareJapanese() settles
// ties by code unit, so only identical texts count as equal. An index using this collation relies
// on its order staying the same.
int japaneseCollation(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    return text::compareJapanese(QStringView(static_cast<const char16_t *>(a), lengthA / 2),
                                 QStringView(static_cast<const char16_t *>(b), lengthB / 2));
}

QStringView textArgument(sqlite3_value *v)
{
    // A null pointer becomes an empty view. The view borrows SQLite's buffer and must not outlive
    // the function call.
    const void *p = sqlite3_value_text16(v);
    return QStringView(static_cast<const char16_t *>(p), p ? sqlite3_value_bytes16(v) / 2 : 0);
}

// Printable ASCII without capitals (and tab and line breaks) folds to itself. Record identifiers and many
// codes are such texts; sorting by them then costs no conversion and no copy.
bool foldsToItself(const unsigned char *utf8, int length)
{
    for (int i = 0; i < length; ++i) {
        const unsigned char c = utf8[i];
        // Bytes from 0x80 up belong to multi-byte characters and need the full fold. "ab-12"
        // passes, "Ab" stops at its first byte, and empty text passes.
        if (c >= 0x7f || (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 'A' && c <= 'Z'))
            return false;
    }
    return true;
}

void foldFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const unsigned char *utf8 = sqlite3_value_text(argv[0]);
    const int length = sqlite3_value_bytes(argv[0]);
    if (!utf8 || foldsToItself(utf8, length)) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const QString folded = text::fold(QString::fromUtf8(reinterpret_cast<const char *>(utf8), length));
    // The length is in bytes, two for each UTF-16 unit, and SQLite copies the text because folded
    // ends with this call.
    sqlite3_result_text16(ctx, folded.utf16(), int(folded.size() * 2), SQLITE_TRANSIENT);
}

// like_pattern(pattern, value): the parsed pattern is kept with the statement while the pattern argument
// stays the same (a bound parameter), so it is parsed once per query.
void likeFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // NULL on either side gives NULL rather than 0, so a WHERE clause rejects the row, and NOT
    // does not let it in either.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    auto *pattern = static_cast<text::LikePattern *>(sqlite3_get_auxdata(ctx, 0));
    if (!pattern) {
        pattern = new text::LikePattern(textArgument(argv[0]));
        // From here SQLite owns the pattern and deletes it through this callback; deleting it in
        // this function would free it twice.
        sqlite3_set_auxdata(ctx, 0, pattern, [](void *p) { delete static_cast<text::LikePattern *>(p); });
        // SQLite may have dropped it at once; ask again so as not to use a deleted object.
        pattern = static_cast<text::LikePattern *>(sqlite3_get_auxdata(ctx, 0));
        if (!pattern) {
            // With nothing kept, the pattern is parsed for this one row.
            const text::LikePattern once(textArgument(argv[0]));
            sqlite3_result_int(ctx, once.matches(textArgument(argv[1])) ? 1 : 0);
            return;
        }
    }
    sqlite3_result_int(ctx, pattern->matches(textArgument(argv[1])) ? 1 : 0);
}

} // namespace

bool registerFunctions(sqlite3 *db)
{
    // Registration holds for this connection only and stops at the first failure. The encodings
    // match what the callbacks read: bytes for the fold, UTF-16 for the other two.
    // SQLITE_DETERMINISTIC requires that equal arguments always give equal results.
    return sqlite3_create_collation_v2(db, dialect::collationName, SQLITE_UTF16, nullptr, japaneseCollation, nullptr)
               == SQLITE_OK
           && sqlite3_create_function_v2(db, dialect::foldFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                         foldFunction, nullptr, nullptr, nullptr)
                  == SQLITE_OK
           && sqlite3_create_function_v2(db, dialect::likeFunction, 2, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr,
                                         likeFunction, nullptr, nullptr, nullptr)
                  == SQLITE_OK;
}

} // namespace detail

} // namespace storage
