#include "values.h"

#include "engine.h"
#include "platform/clock.h"

#include <QRegularExpression>
#include <QThread>
#include <cfloat>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace storage {
namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool allZeros(const QString &digits)
{
    return std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c == u'0'; });
}

// Full-width digits, point, comma, plus and minus read like their ASCII forms in number texts.
bool isFullWidthNumberChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0xFF10 && u <= 0xFF19) || u == 0xFF0E || u == 0xFF0C || u == 0xFF0B || u == 0xFF0D;
}

QString asciiNumberChars(const QString &text)
{
    // Most texts hold none: they are shared, not copied.
    if (std::none_of(text.cbegin(), text.cend(), isFullWidthNumberChar))
        return text;
    QString out = text;
    for (QChar &c : out) {
        if (isFullWidthNumberChar(c))
            c = QChar(c.unicode() - 0xFEE0);
    }
    return out;
}

bool isSpace(QChar c)
{
    return c == u' ' || c == QChar(0x3000);
}

// The text without half- and full-width spaces around it.
QStringView withoutSpacesAround(QStringView text)
{
    while (!text.isEmpty() && isSpace(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isSpace(text.back()))
        text.chop(1);
    return text;
}

// Moves i past the ASCII digits (and, when allowed, commas) from i on; true when at least one was passed.
bool skipDigits(QStringView t, qsizetype &i, bool commas = false)
{
    const qsizetype start = i;
    while (i < t.size() && (isDigit(t[i]) || (commas && t[i] == u',')))
        ++i;
    return i > start;
}

// "#,##0": leading zeros removed (a lone "0" stays), groups of three digits.
QString groupThousands(const QString &digits)
{
    qsizetype start = 0;
    while (start < digits.size() - 1 && digits[start] == u'0')
        ++start;
    const QString plain = digits.isEmpty() ? u"0"_s : digits.mid(start);
    QString out;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        if (i > 0 && (plain.size() - i) % 3 == 0)
            out += u',';
        out += plain[i];
    }
    return out;
}

// Adds one to a decimal digit string ("99" gives "100").
QString incremented(const QString &digits)
{
    QString out = digits.isEmpty() ? u"0"_s : digits;
    for (qsizetype i = out.size() - 1; i >= 0; --i) {
        if (out[i] != u'9') {
            out[i] = QChar(out[i].unicode() + 1);
            return out;
        }
        out[i] = u'0';
    }
    return u'1' + out;
}

int storedDate(int y, int m, int d)
{
    const int stored = storedDateOf(QDate(y, m, d));
    return QDate::isValid(y, m, d) && stored >= kFirstDate && stored <= kLastDate ? stored : 0;
}

// The Japanese eras from the first day of each; 明治 reaches back before the first storable date.
struct Era
{
    const char16_t *name;
    char16_t letter;
    int firstDay; // yyyymmdd
};
constexpr Era kEras[] = {
    {u"明治", u'M', 18680101}, {u"大正", u'T', 19120730}, {u"昭和", u'S', 19261225},
    {u"平成", u'H', 19890108}, {u"令和", u'R', 20190501},
};

// The first year of an era named by its name or letter (either case), or 0.
int eraFirstYear(const QString &era)
{
    for (const Era &e : kEras) {
        if (era == QStringView(e.name) || (era.size() == 1 && era.at(0).toUpper() == QChar(e.letter)))
            return e.firstDay / 10000;
    }
    return 0;
}

// A numeric text as the callers type it: spaces around, a sign, thousands separators, a decimal point.
std::optional<double> numericValue(const QString &text)
{
    // [+-] then digits with commas and an optional point and digits, or a point and digits; then an
    // optional exponent. Nothing else, not even an empty text.
    const QString ascii = asciiNumberChars(text);
    const QStringView t = withoutSpacesAround(ascii);
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    if (i < t.size() && isDigit(t[i])) {
        skipDigits(t, i, true);
        if (i < t.size() && t[i] == u'.')
            skipDigits(t, ++i);
    } else if (i < t.size() && t[i] == u'.') {
        if (!skipDigits(t, ++i))
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        if (!skipDigits(t, i))
            return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    bool ok = false;
    const double v = t.contains(u',') ? t.toString().remove(u',').toDouble(&ok) : t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// The cells' own form "yyyy/m/d" (or with "." or "-"), ASCII only, read without normalising it; nullopt
// for any other text.
std::optional<int> plainDate(QStringView t)
{
    qsizetype i = 0;
    const auto number = [&t, &i](int minDigits, int maxDigits) {
        int value = 0;
        int digits = 0;
        for (; i < t.size() && digits < maxDigits && isDigit(t[i]); ++i, ++digits)
            value = value * 10 + (t[i].unicode() - u'0');
        return digits >= minDigits ? value : -1;
    };
    const int year = number(4, 4);
    if (year < 0 || i >= t.size() || (t[i] != u'/' && t[i] != u'.' && t[i] != u'-'))
        return std::nullopt;
    const QChar separator = t[i++];
    const int month = number(1, 2);
    if (month < 0 || i >= t.size() || t[i++] != separator)
        return std::nullopt;
    const int day = number(1, 2);
    if (day < 0 || i != t.size())
        return std::nullopt;
    return storedDate(year, month, day);
}

} // namespace

int parseDate(const QString &text)
{
    const QString trimmed = trimSpacesRight(text);
    if (trimmed.isEmpty())
        return 0;
    if (const std::optional<int> stored = plainDate(trimmed))
        return *stored;
    if (trimmed.compare(u"now", Qt::CaseInsensitive) == 0) {
        const QDate d = platform::today();
        return storedDate(d.year(), d.month(), d.day());
    }
    // Width and spacing never matter: "２００４／５／１" and "2004年 5月 1日" read like their plain forms.
    QString t = trimmed.normalized(QString::NormalizationForm_KC);
    t.remove(u' ');
    if (t.isEmpty())
        return 0;

    static const QRegularExpression western(
        u"^(\\d{4})(?:年(\\d{1,2})月(\\d{1,2})日?|([/.-])(\\d{1,2})\\4(\\d{1,2}))$"_s);
    static const QRegularExpression era(
        u"^(令和|平成|昭和|大正|明治|[RHSTMrhstm])(?:(元|\\d{1,2})年(\\d{1,2})月(\\d{1,2})日?|(\\d{1,2})([/.-])(\\d{1,2})\\6(\\d{1,2}))$"_s);
    static const QRegularExpression monthDay(u"^(?:(\\d{1,2})月(\\d{1,2})日?|(\\d{1,2})[/.-](\\d{1,2}))$"_s);
    static const QRegularExpression digitsOnly(u"^(\\d{4})(\\d{2})(\\d{2})$"_s);

    auto number = [](const QRegularExpressionMatch &m, int a, int b) {
        return (m.captured(a).isEmpty() ? m.captured(b) : m.captured(a)).toInt();
    };
    if (const auto m = western.match(t); m.hasMatch())
        return storedDate(m.captured(1).toInt(), number(m, 2, 5), number(m, 3, 6));
    if (const auto m = digitsOnly.match(t); m.hasMatch())
        return storedDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (const auto m = era.match(t); m.hasMatch()) {
        const QString yearText = m.captured(2).isEmpty() ? m.captured(5) : m.captured(2);
        const int eraYear = yearText == u"元" ? 1 : yearText.toInt();
        if (eraYear < 1)
            return 0;
        return storedDate(eraFirstYear(m.captured(1)) + eraYear - 1, number(m, 3, 7), number(m, 4, 8));
    }
    if (const auto m = monthDay.match(t); m.hasMatch())
        return storedDate(platform::today().year(), number(m, 1, 3), number(m, 2, 4));
    return 0;
}

int storedDateOf(const QDate &date)
{
    return date.isValid() ? date.year() * 10000 + date.month() * 100 + date.day() : 0;
}

QDate dateOfStored(int stored)
{
    return QDate(stored / 10000, stored / 100 % 100, stored % 100);
}

int storedToday()
{
    return storedDateOf(platform::today());
}

QString formatDate(int stored, int form)
{
    if (stored == -1)
        stored = storedToday();
    const int y = stored / 10000;
    const int m = stored / 100 % 100;
    const int d = stored % 100;
    if (stored < kFirstDate || stored > kLastDate || !QDate::isValid(y, m, d))
        return {};
    if (form < 2 || form > 5) {
        // yyyy/mm/dd, the cells' own form, written at once (every date cell stored is made here): a year of
        // the cells has four digits.
        const char16_t text[10] = {char16_t(u'0' + y / 1000),    char16_t(u'0' + y / 100 % 10),
                                   char16_t(u'0' + y / 10 % 10), char16_t(u'0' + y % 10),
                                   u'/',                         char16_t(u'0' + m / 10),
                                   char16_t(u'0' + m % 10),      u'/',
                                   char16_t(u'0' + d / 10),      char16_t(u'0' + d % 10)};
        return QString::fromUtf16(text, 10);
    }
    const QString ys = QString::number(y);
    auto two = [](int v, QChar fill) { return QString::number(v).rightJustified(2, fill); };
    switch (form) {
    case 2:
        return ys + u"年"_s + two(m, u'0') + u"月"_s + two(d, u'0') + u"日"_s;
    case 3:
        return ys + u"年"_s + QString::number(m) + u"月"_s + QString::number(d) + u"日"_s;
    case 4:
        return ys + u"年"_s + two(m, u' ') + u"月"_s + two(d, u' ') + u"日"_s;
    default:
        return ys + u"年 "_s + QString::number(m) + u"月 "_s + QString::number(d) + u"日"_s;
    }
}

QString formatEraDate(int stored)
{
    if (stored < kFirstDate || stored > kLastDate || !dateOfStored(stored).isValid())
        return QString();
    const Era *era = &kEras[0];
    for (const Era &e : kEras) {
        if (stored >= e.firstDay)
            era = &e;
    }
    const int year = stored / 10000 - era->firstDay / 10000 + 1;
    return QString::fromUtf16(era->name) + (year == 1 ? u"元"_s : QString::number(year))
           + u"年%1月%2日"_s.arg(stored / 100 % 100).arg(stored % 100);
}

NormalizedNumber normalizeNumberText(const QString &text, bool thousands, int maxLength)
{
    const QString t = asciiNumberChars(text);
    bool negative = trimSpacesLeft(t).startsWith(u'-');
    QString integerDigits;
    QString fractionDigits;
    bool point = false;
    for (const QChar c : t) {
        if (isDigit(c))
            (point ? fractionDigits : integerDigits) += c;
        else if (c == u'.')
            point = true;
    }
    NormalizedNumber r;
    if (integerDigits.isEmpty() && fractionDigits.isEmpty())
        return r;
    if (point && fractionDigits.isEmpty())
        point = false;
    if (point && integerDigits.isEmpty())
        integerDigits = u"0"_s;
    if (allZeros(integerDigits) && allZeros(fractionDigits))
        negative = false;

    r.sign = negative ? u"-"_s : QString();
    r.integerDigits = integerDigits;
    r.fractionDigits = fractionDigits;
    r.text = r.sign + (thousands ? groupThousands(integerDigits) : integerDigits);
    if (point)
        r.text += u'.' + fractionDigits;
    if (maxLength > 0 && r.text.size() > maxLength)
        r.text.clear();
    return r;
}

NumberFormat screenNumberFormat(int decimals, bool thousands)
{
    NumberFormat f;
    f.decimals = decimals;
    f.thousands = thousands;
    return f;
}

QString formatNumber(const QString &text, const NumberFormat &f)
{
    const QString zeroText = f.decimals == 0 ? u"0"_s : u"0."_s + QString(qMax(f.decimals, 0), u'0');
    auto finish = [&](const QString &result) {
        QString r = (f.maxLength > 0 && result.size() > f.maxLength) ? zeroText : result;
        if (f.blankWhenZero && r == zeroText)
            return QString();
        return r;
    };

    const NormalizedNumber n = normalizeNumberText(text, false, f.maxLength);
    if (n.text.isEmpty() || f.maxIntegerDigits < 1 || f.maxIntegerDigits > 14 || f.decimals < 0 || f.decimals > 4
        || n.integerDigits.size() > f.maxIntegerDigits)
        return finish(zeroText);

    QString integerPart = n.integerDigits;
    QString fraction = n.fractionDigits.left(f.decimals);
    fraction += QString(f.decimals - fraction.size(), u'0');

    // Only the first digit beyond the kept places decides; the sign is handled apart, so rounding is
    // symmetric around zero.
    const int beyond = f.decimals < n.fractionDigits.size() ? n.fractionDigits[f.decimals].digitValue() : 0;
    const bool carry = f.rounding < 0 ? false : f.rounding == 0 ? beyond >= 5 : beyond >= 1;
    if (carry) {
        if (f.decimals > 0) {
            const QString up = incremented(fraction);
            if (up.size() > f.decimals)
                integerPart = incremented(integerPart);
            fraction = up.right(f.decimals);
        } else {
            integerPart = incremented(integerPart);
        }
    }

    // A value that rounds to zero shows no sign ("-0.001" with two places is "0.00", not "-0.00").
    const bool zero = allZeros(integerPart) && allZeros(fraction);
    QString sign = (f.dropSign || zero) ? QString() : n.sign;
    if (f.thousands)
        integerPart = groupThousands(integerPart);

    QString padding;
    if (f.fieldWidth > 0) {
        const qsizetype width = sign.size() + integerPart.size();
        if (width > f.fieldWidth)
            return finish(zeroText);
        padding = QString(f.fieldWidth - width, u' ');
    }
    QString result = padding + sign + integerPart;
    if (f.decimals > 0)
        result += u'.' + fraction;
    if (f.blankWhenZero && zero)
        return {};
    // A result too long for its field becomes the zero text, which blank-when-zero then empties.
    return finish(result);
}

qint64 numberTextUnits(const QString &text)
{
    // [-] then digits with commas (starting with a digit), then an optional point and digits; at least
    // one digit, at most ten before the point. Anything else counts as nothing.
    const QString ascii = asciiNumberChars(text);
    const QStringView t = withoutSpacesAround(ascii);
    qsizetype i = 0;
    const bool negative = i < t.size() && t[i] == u'-';
    if (negative)
        ++i;
    qint64 units = 0;
    int integerDigits = 0;
    if (i < t.size() && isDigit(t[i])) {
        for (; i < t.size() && (isDigit(t[i]) || t[i] == u','); ++i) {
            if (t[i] == u',')
                continue;
            if (++integerDigits > 10)
                return 0;
            units = units * 10 + (t[i].unicode() - u'0');
        }
    }
    int fractionDigits = 0;
    bool roundUp = false;
    if (i < t.size() && t[i] == u'.') {
        for (++i; i < t.size() && isDigit(t[i]); ++i, ++fractionDigits) {
            if (fractionDigits < 4)
                units = units * 10 + (t[i].unicode() - u'0');
            else if (fractionDigits == 4)
                roundUp = t[i] >= u'5';
        }
    }
    if (i != t.size() || (integerDigits == 0 && fractionDigits == 0))
        return 0;
    for (int k = fractionDigits; k < 4; ++k)
        units *= 10;
    if (roundUp)
        ++units;
    return negative ? -units : units;
}

QString unitsText(qint64 units)
{
    const qint64 magnitude = units < 0 ? -units : units;
    return (units < 0 ? u"-"_s : QString()) + QString::number(magnitude / 10000) + u'.'
           + u"%1"_s.arg(magnitude % 10000, 4, 10, QChar(u'0'));
}

QVariant toTypedValue(const QString &typeLetter, const QString &text)
{
    const QString letter = typeLetter.toLower();
    const std::optional<double> v = numericValue(text);
    if (letter == u"i") {
        const double r = v ? std::nearbyint(*v) : 0.0;
        return QVariant::fromValue<qint16>(r >= -32768.0 && r <= 32767.0 ? qint16(r) : qint16(0));
    }
    if (letter == u"l") {
        const double r = v ? std::nearbyint(*v) : 0.0;
        return QVariant::fromValue<qint32>(r >= -2147483648.0 && r <= 2147483647.0 ? qint32(r) : qint32(0));
    }
    if (letter == u"c") {
        constexpr double limit = 922337203685477.5807;
        const double r = v && std::fabs(*v) <= limit ? std::nearbyint(*v * 10000.0) / 10000.0 : 0.0;
        return QVariant::fromValue<double>(r);
    }
    if (letter == u"s")
        return QVariant::fromValue<float>(v && std::fabs(*v) <= FLT_MAX ? float(*v) : 0.0f);
    return QVariant::fromValue<double>(v ? *v : 0.0);
}

QString trimSpacesLeft(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == QChar(0x3000)))
        ++i;
    return text.mid(i);
}

QString trimSpacesRight(const QString &text)
{
    qsizetype n = text.size();
    while (n > 0 && (text[n - 1] == u' ' || text[n - 1] == QChar(0x3000)))
        --n;
    return text.left(n);
}

ClipCells splitClip(const QString &clip, ClipForm form, int cellCount, int columns)
{
    ClipCells r;
    if (cellCount < 1)
        return r;
    r.cells = QStringList(cellCount, QString());
    columns = qMax(columns, 1);
    int cell = 1;
    auto touch = [&](int upTo) { r.used = qMax(r.used, qMin(upTo, cellCount)); };
    auto moveTo = [&](int next) {
        if (next > cellCount)
            return false;
        cell = next;
        return true;
    };

    // Text between separators is added to its cell a run at a time.
    const qsizetype n = clip.size();
    qsizetype run = 0;
    auto flush = [&](qsizetype end) {
        if (end > run) {
            r.cells[cell - 1] += QStringView(clip).sliced(run, end - run);
            touch(cell);
        }
    };
    qsizetype i = 0;
    for (; i < n; ++i) {
        const QChar c = clip[i];
        if (c != u'\t' && c != u'\r' && c != u'\n')
            continue;
        flush(i);
        run = i + 1;
        if (c == u'\t') {
            if (form == ClipForm::Column)
                break;
            touch(cell);
            if (!moveTo(cell + 1))
                break;
            touch(cell);
        } else if (c == u'\r' || form == ClipForm::Row) {
            if (form == ClipForm::Row) {
                touch(cell);
                break;
            }
            // A CR completes the cell (column form) or the whole row (grid form); the next cell counts
            // only once something is written into it, so a final CR LF opens nothing.
            const int rowEnd = form == ClipForm::Grid ? ((cell - 1) / columns + 1) * columns : cell;
            touch(rowEnd);
            if (!moveTo(rowEnd + 1))
                break;
        }
        // A LF of the column and grid forms is dropped.
    }
    if (i == n)
        flush(n);
    return r;
}

QString joinClip(const QStringList &cells, ClipForm form)
{
    // Sized once and filled in place: the columns and the list line of every row written are made here.
    const bool column = form == ClipForm::Column;
    qsizetype size = column ? 0 : 2; // a row: the tabs between the cells, and CR LF at the end
    for (const QString &c : cells)
        size += c.size() + (column ? 2 : 1);
    if (!column && !cells.isEmpty())
        --size;
    QString out(size, Qt::Uninitialized);
    QChar *at = out.data();
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (!column && i > 0)
            *at++ = u'\t';
        const QString &c = cells.at(i);
        std::copy(c.cbegin(), c.cend(), at);
        at += c.size();
        if (column) {
            *at++ = u'\r';
            *at++ = u'\n';
        }
    }
    if (!column) {
        *at++ = u'\r';
        *at++ = u'\n';
    }
    return out;
}

QString newRecordId(Cursor &table, const QString &primaryIndexName)
{
    if (!table.setIndex(primaryIndexName))
        return {};
    // The clock normally leaves a full second within a second; a clock that stands still (or a table with
    // all 100 suffixes of the coming seconds taken) must not hold the caller forever.
    constexpr int maxRounds = 300;
    QString lastBase;
    for (int round = 0; round < maxRounds; ++round) {
        const QDateTime now = platform::now();
        const qint64 days = QDate(1900, 1, 1).daysTo(now.date());
        const int seconds = now.time().msecsSinceStartOfDay() / 1000;
        const QString base =
            QString::number(days).rightJustified(5, u'0') + QString::number(seconds).rightJustified(5, u'0');
        if (base == lastBase) {
            QThread::msleep(10);
            continue;
        }
        lastBase = base;
        for (int suffix = 0; suffix < 100; ++suffix) {
            const QString id = base + QString::number(suffix).rightJustified(2, u'0');
            switch (table.seek({id})) {
            case SeekResult::NotFound:
                return id;
            case SeekResult::Failed:
                return {};
            case SeekResult::Found:
                break;
            }
        }
    }
    return {};
}

} // namespace storage
