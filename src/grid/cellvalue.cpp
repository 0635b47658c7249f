#include "cellvalue.h"

#include "storage/cp932.h"
#include "storage/values.h"

#include <QDate>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace grid {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A leading minus, digits and thousands separators, at most one point with digits after it.
bool isOneNumber(QStringView text)
{
    int digits = 0;
    bool point = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isAsciiDigit(c))
            ++digits;
        else if (c == u'-' && i == 0)
            continue;
        else if (c == u'.' && !point)
            point = true;
        else if (c != u',' || point)
            return false;
    }
    // Signs and separators alone, such as "-" or ".", are no number. Comma positions are not
    // checked, so "12,34" passes, but a comma after the point does not.
    return digits > 0;
}

// Decimals that change the value: trailing zeros of the fraction do not count.
int significantDecimals(QStringView number)
{
    const qsizetype point = number.indexOf(u'.');
    if (point < 0)
        return 0;
    qsizetype end = number.size();
    // Stops just behind the point: "12.50" leaves 1 decimal, "12.00" leaves 0.
    while (end > point + 1 && number.at(end - 1) == u'0')
        --end;
    return int(end - point - 1);
}

CellValue fitText(const CellStyle &style, const QString &value)
{
    // Checked before the length, so a text with one of these characters is refused whole and never
    // cut. A maxBytes of 0 means no limit.
    for (QChar c : value)
        if (c == u'\t' || c == u'\r' || c == u'\n')
            return {{}, CellFit::Rejected};
    if (style.maxBytes > 0 && storage::cp932::byteLength(value) > style.maxBytes)
        return {storage::cp932::truncateToBytes(value, style.maxBytes), CellFit::Cut};
    return {value, CellFit::Fits};
}

CellValue fitNumber(const CellStyle &style, const QString &value)
{
    const QString half = toHalfWidthNumberText(value).trimmed();
    if (half.isEmpty())
        return {};
    if (!isOneNumber(half))
        return {{}, CellFit::Rejected};
    const storage::NormalizedNumber normalized = storage::normalizeNumberText(half);
    const QString number = normalized.text;
    // The range holds for the value as it is shown and saved, rounded to the cell's decimals: with none,
    // 9999999999.5 would be saved as 10,000,000,000, which no number cell can show again.
    constexpr int kWidestRounded = 14; // the most integer digits the rounding takes
    if (normalized.integerDigits.size() > kWidestRounded)
        return {{}, CellFit::Rejected};
    const QString rounded = storage::formatNumber(number, storage::screenNumberFormat(style.decimals, false));
    const double amount = rounded.toDouble();
    if (amount < style.minimum || amount > style.maximum)
        return {{}, CellFit::Rejected};
    return {number, significantDecimals(number) > style.decimals ? CellFit::Rounded : CellFit::Fits};
}

// Whether a date text names its year: four digits first (2025/1/1, 2025-01-01, 20250101, 2025年1月1日)
// or an era (H16/5/1, 平成16年5月1日). A month and day alone, or "now", would be a guess at the year.
bool namesAYear(const QString &text)
{
    // Era letters may still be full-width here, since toHalfWidthNumberText folds digits and signs
    // but no letters.
    const QString t = text.normalized(QString::NormalizationForm_KC);
    if (t.size() >= 4 && std::all_of(t.begin(), t.begin() + 4, isAsciiDigit))
        return true;
    static const QStringList eras{u"令和"_s, u"平成"_s, u"昭和"_s, u"大正"_s, u"明治"_s};
    for (const QString &era : eras)
        if (t.startsWith(era))
            return true;
    // Looks at the first letter alone; whether the rest is a date is left to storage::parseDate.
    return !t.isEmpty() && u"RHSTMrhstm"_s.contains(t.at(0));
}

CellValue fitDate(const CellStyle &style, const QString &value)
{
    const QString half = toHalfWidthNumberText(value).trimmed();
    if (half.isEmpty())
        return {};
    // The cell's own form first (it reaches the display cells' last year, 2100); then every other form
    // that names a year, as the stored-value parser reads it.
    int date = cellDateValue(half);
    if (date == 0 && namesAYear(half))
        date = storage::parseDate(half);
    // Dates as yyyymmdd integers compare in calendar order, so plain comparisons check the range.
    if (date == 0 || date < style.minDate || date > style.maxDate)
        return {{}, CellFit::Rejected};
    // Written anew from the integer, so "2004/1/5" is stored as "2004/01/05".
    return {cellDateText(date), CellFit::Fits};
}

CellValue fitCheck(const QString &value)
{
    // An empty check stays empty and does not become "0". A full-width "１" is not folded and is
    // rejected.
    const QString tick = value.trimmed();
    if (tick.isEmpty() || tick == u"1"_s || tick == u"0"_s)
        return {tick, CellFit::Fits};
    return {{}, CellFit::Rejected};
}

} // namespace

CellValue fitCellValue(const CellStyle &style, const QString &value)
{
    switch (style.kind) {
    case CellKind::Text:
        return fitText(style, value);
    case CellKind::Number:
        return fitNumber(style, value);
    case CellKind::Date:
        return fitDate(style, value);
    case CellKind::Check:
        return fitCheck(value);
    case CellKind::Combo:
        // Compared without trimming or folding, so an entry with an extra space is rejected.
        if (value.isEmpty() || style.entries.contains(value))
            return {value, CellFit::Fits};
        return {{}, CellFit::Rejected};
    default:
        return {value, CellFit::Fits};
    }
}

int cellDateValue(QStringView text)
{
    const QList<QStringView> parts = text.split(u'/');
    if (parts.size() != 3 || parts.at(0).size() != 4)
        return 0;
    int fields[3] = {};
    for (int i = 0; i < 3; ++i) {
        const QStringView part = parts.at(i);
        // The limit of four digits keeps toInt far from overflow; month and day are held to two
        // digits below.
        if (part.isEmpty() || part.size() > 4 || !std::all_of(part.begin(), part.end(), isAsciiDigit))
            return 0;
        fields[i] = part.toInt();
    }
    if (parts.at(1).size() > 2 || parts.at(2).size() > 2 || !QDate::isValid(fields[0], fields[1], fields[2]))
        return 0;
    // 2004, 1 and 5 give 20040000 + 100 + 5 = 20040105.
    return fields[0] * 10000 + fields[1] * 100 + fields[2];
}

QString cellDateText(int value)
{
    // Takes the integer apart again: for 20040105, 2004, then 200401 % 100 = 1, then 5, padded
    // with zeros. The value is not checked here.
    return u"%1/%2/%3"_s.arg(value / 10000, 4, 10, QChar(u'0'))
        .arg(value / 100 % 100, 2, 10, QChar(u'0'))
        .arg(value % 100, 2, 10, QChar(u'0'));
}

QString toHalfWidthNumberText(const QString &text)
{
    QString out = text;
    // Each character is replaced by exactly one other, so the length stays the same and a cursor
    // position in the text, as in CellValidator::validate, remains valid.
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= u'０' && u <= u'９')
            c = QChar(u'0' + (u - u'０'));
        else if (u == u'．')
            c = u'.';
        else if (u == u'，')
            c = u',';
        else if (u == u'－' || u == u'−')
            c = u'-';
        else if (u == u'／')
            c = u'/';
    }
    return out;
}

QString toHalfWidthAscii(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= u'！' && u <= u'～')
            c = QChar(char16_t(u - u'！' + u'!'));
        else if (u == u'\u3000')
            c = u' ';
    }
    return out;
}

QString typedCellText(const CellStyle &style, const QString &text)
{
    return style.kind == CellKind::Text && style.imeSet && !style.imeOn ? toHalfWidthAscii(text) : text;
}

} // namespace grid
