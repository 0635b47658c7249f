// Column types and the values stored in fields: what Jet accepted, checked the way Jet checked it.

#include "engineprivate.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace storage {
namespace detail {

// The size is part of the text: a Text field of size 20 gives TEXT(20), while a Memo field gives
// plain TEXT. That difference lets fieldFromDeclaration tell the two apart again, so a change to a
// name here needs the matching change there.
QString typeName(const Field &f)
{
    switch (f.type) {
    case FieldType::Text:
        return u"TEXT("_s + QString::number(f.size) + u')';
    case FieldType::Memo:
        return u"TEXT"_s;
    case FieldType::Long:
        return u"INTEGER"_s;
    case FieldType::Integer:
        return u"SMALLINT"_s;
    case FieldType::Double:
        return u"DOUBLE"_s;
    case FieldType::Boolean:
        return u"BOOLEAN"_s;
    }
    return u"TEXT"_s;
}

// The inverse of typeName, comparing trimmed and upper-cased text, so case and outer blanks don't
// matter. The tests run from exact names to looser substring matches, and their order decides the
// result.
Field fieldFromDeclaration(const QString &name, const QString &declared)
{
    const QString t = declared.trimmed().toUpper();
    // For TEXT(20), eight characters long, mid(5, 2) takes the 20 between the parentheses. A size
    // that is not a number comes out as 0.
    if (t.startsWith(u"TEXT(") && t.endsWith(u')'))
        return Field::text(name, t.mid(5, t.size() - 6).trimmed().toInt());
    if (t == u"TEXT")
        return Field::memo(name);
    // Must come before the test for INT: SMALLINT contains INT too and would otherwise become a
    // Long field, with the wider range in storedValue.
    if (t == u"SMALLINT")
        return Field::integer(name);
    if (t == u"BOOLEAN")
        return Field::boolean(name);
    if (t.contains(u"INT"))
        return Field::longInt(name);
    if (t.contains(u"REAL") || t.contains(u"FLOA") || t.contains(u"DOUB"))
        return Field::real(name);
    // A declaration that matches nothing above is read as a memo, which has no length limit in
    // storedValue.
    return Field::memo(name);
}

namespace {

// Shared by the whole-number and yes/no fields. True counts as -1, not 1; text is trimmed and
// parsed with a point as the decimal sign, whatever the system locale. Text that is no number, and
// infinities or NaN, give nullopt.
std::optional<qint64> wholeNumber(const QVariant &v)
{
    bool ok = false;
    double d = 0;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? -1 : 0;
    if (v.typeId() == QMetaType::QString)
        d = v.toString().trimmed().toDouble(&ok);
    else
        d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    // With the default rounding mode, 2.5 gives 2 and 3.5 gives 4.
    return qint64(std::nearbyint(d)); // halves to the even neighbour, as Jet rounds
}

} // namespace

// An invalid QVariant comes back both for a null input and for a refused value; just the text in
// error tells them apart. The function doesn't clear error, so the caller must pass a non-null
// pointer to an empty string.
QVariant storedValue(const Field &f, const QVariant &v, QString *error)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (f.type) {
    case FieldType::Text: {
        const QString s = v.toString();
        // size() counts UTF-16 units, so a character outside the basic plane uses up two of the
        // allowed places.
        if (s.size() > f.size) {
            *error = u"the value is too long for the field "_s + f.name + u" (at most "_s + QString::number(f.size)
                     + u" characters)"_s;
            return {};
        }
        return s;
    }
    case FieldType::Memo:
        return v.toString();
    case FieldType::Long:
    case FieldType::Integer: {
        const auto n = wholeNumber(v);
        // The limits are applied after rounding: for an Integer field 32767.4 becomes 32767 and
        // fits, while 32767.5 becomes 32768 and is refused.
        const qint64 low = f.type == FieldType::Long ? -2147483648LL : -32768;
        const qint64 high = f.type == FieldType::Long ? 2147483647LL : 32767;
        if (!n) {
            *error = u"not a number for the field "_s + f.name;
            return {};
        }
        if (*n < low || *n > high) {
            *error = u"the value is out of range for the field "_s + f.name;
            return {};
        }
        return *n;
    }
    case FieldType::Double: {
        bool ok = false;
        const double d = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
        if (!ok || !std::isfinite(d)) {
            *error = u"not a number for the field "_s + f.name;
            return {};
        }
        return d;
    }
    case FieldType::Boolean: {
        // The words true and false are accepted in any case; other text goes on to wholeNumber, so
        // "2" is a yes and "yes" is an error.
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            if (s.compare(u"true", Qt::CaseInsensitive) == 0)
                return qint64(-1);
            if (s.compare(u"false", Qt::CaseInsensitive) == 0)
                return qint64(0);
        }
        const auto n = wholeNumber(v);
        if (!n) {
            *error = u"not a yes/no value for the field "_s + f.name;
            return {};
        }
        // Any nonzero whole number is stored as -1. Rounding comes first, so 0.4 is stored as 0.
        // The qint64 type matters, as boundValue recognises integers by LongLong.
        return qint64(*n != 0 ? -1 : 0);
    }
    }
    return {};
}

// Common values are bound directly from the variant's own storage; whatever the first switch
// doesn't settle goes through storedValue, so both ways must keep the same rules. As there, error
// must point to an empty string on entry.
bool boundValue(const Field &f, const QVariant &v, BoundValue &bound, QString *error)
{
    using Kind = BoundValue::Kind;
    // The texts, numbers and whole numbers a row is made of, as storedValue stores them: a text that fits,
    // a finite number, a whole number in the field's range.
    switch (v.isNull() ? QMetaType::UnknownType : v.typeId()) {
    case QMetaType::UnknownType:
        bound.kind = Kind::Null;
        return true;
    case QMetaType::QString: {
        const QString &s = *static_cast<const QString *>(v.constData());
        // A text that is too long, or one meant for a number or yes/no field, drops out here so
        // that storedValue can convert it or word the error.
        if (f.type == FieldType::Memo || (f.type == FieldType::Text && s.size() <= f.size)) {
            bound.kind = Kind::Text;
            bound.text = s.toUtf8();
            return true;
        }
        break;
    }
    case QMetaType::Double: {
        const double d = *static_cast<const double *>(v.constData());
        if (f.type == FieldType::Double && std::isfinite(d)) {
            bound.kind = Kind::Real;
            bound.real = d;
            return true;
        }
        break;
    }
    case QMetaType::Int: {
        const qint64 n = *static_cast<const int *>(v.constData());
        // An int already lies within the Long range, so just the Integer field needs the
        // comparison.
        const bool inRange = f.type == FieldType::Long || (n >= -32768 && n <= 32767);
        // Yes/no fields are left out on purpose: a 5 has to become -1, which storedValue does.
        if ((f.type == FieldType::Long || f.type == FieldType::Integer) && inRange) {
            bound.kind = Kind::Integer;
            bound.integer = n;
            return true;
        }
        break;
    }
    default:
        break;
    }
    const QVariant stored = storedValue(f, v, error);
    switch (stored.typeId()) {
    case QMetaType::UnknownType:
        // An untyped result means null or refusal, and a non-empty error marks the refusal. Text
        // left over from an earlier call would turn a null into a failure.
        if (!error->isEmpty())
            return false;
        bound.kind = Kind::Null;
        return true;
    case QMetaType::LongLong:
        bound.kind = Kind::Integer;
        bound.integer = stored.toLongLong();
        return true;
    case QMetaType::Double:
        bound.kind = Kind::Real;
        bound.real = stored.toDouble();
        return true;
    default:
        bound.kind = Kind::Text;
        bound.text = stored.toString().toUtf8();
        return true;
    }
}

// Returns the first field whose name matches without regard to case, or -1 when there is none.
int fieldIndex(const QList<Field> &fields, const QString &name)
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The table prefix keeps equal index names on different tables apart: Key on tables A and B
// becomes A_Key and B_Key.
QString storedIndexName(const QString &table, const QString &index)
{
    return table + u'_' + index;
}

} // namespace detail

} // namespace storage
