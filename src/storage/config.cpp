/*
 * Converts between the numberings of a customer record's items and list columns, and builds the
 * definitions that a new data folder starts with. A basic item number is resolved by walking
 * kKindOrder and adding up itemCount, so the order of the kinds and their counts decide the
 * numbers; list columns and headings build on that. Item and column numbers outside their range
 * come back as an empty slot, a zero or an empty string. The defaults begin as generic numbered
 * headings, over which class 1 lays its own.
 */
#include "config.h"

using namespace Qt::StringLiterals;

namespace storage {

namespace {

// The basic item numbers come in this order of kinds.
constexpr ItemKind kKindOrder[] = {ItemKind::String, ItemKind::Number, ItemKind::Date, ItemKind::Check};

} // namespace

int itemCount(ItemKind kind)
{
    switch (kind) {
    case ItemKind::String:
        return kStringItems;
    case ItemKind::Number:
        return kNumberItems;
    case ItemKind::Date:
        return kDateItems;
    case ItemKind::Check:
        return kCheckItems;
    case ItemKind::None:
        break;
    }
    return 0;
}

// Moves `first` to the start of each kind until n falls inside one. For 40, strings cover 1..36,
// `first` becomes 37, and the result is Number, position 4. 0 and 73 match no kind and give None
// with index 0.
ItemSlot itemSlot(int n)
{
    int first = 1;
    for (ItemKind kind : kKindOrder) {
        if (n >= first && n < first + itemCount(kind))
            return {kind, n - first + 1};
        first += itemCount(kind);
    }
    return {};
}

int basicItemNumber(ItemKind kind, int index)
{
    // None counts 0 items, so this test already rejects it for whatever index. For Date and 2 the
    // walk below goes 1, 37, 49 and returns 50.
    if (index < 1 || index > itemCount(kind))
        return 0;
    int first = 1;
    for (ItemKind k : kKindOrder) {
        if (k == kind)
            return first + index - 1;
        first += itemCount(k);
    }
    return 0;
}

ListColumn listColumn(int column)
{
    // The columns that are no item carry their kind alone.
    const auto ofKind = [](ListColumnKind kind) {
        ListColumn c;
        c.kind = kind;
        return c;
    };
    if (column == 1)
        return ofKind(ListColumnKind::CreationOrder);
    const int item = column - 1;
    if (item >= 1 && item <= kBasicItems)
        return {ListColumnKind::Item, item, itemSlot(item)};
    // Columns 74, 75 and 76 become 1, 2 and 3 here; a column below 1 or above 76 ends in the
    // default and gives kind None.
    switch (column - kBasicItems - 1) {
    case 1:
        return ofKind(ListColumnKind::UpdateDate);
    case 2:
        return ofKind(ListColumnKind::HistoryRows);
    case 3:
        return ofKind(ListColumnKind::HistoryTotal);
    default:
        return {};
    }
}

QString fullWidthDigits(int value)
{
    QString text = QString::number(value);
    for (QChar &c : text) {
        // The full-width digits are contiguous from U+FF10, so the distance from '0' carries over;
        // the minus sign has its own full-width form.
        if (c.isDigit())
            c = QChar(c.unicode() - u'0' + 0xFF10);
        else if (c == u'-')
            c = QChar(0xFF0D);
    }
    return text;
}

QString ItemDefinitions::heading(int basicItem) const
{
    const ItemSlot slot = itemSlot(basicItem);
    switch (slot.kind) {
    case ItemKind::String:
        return stringHeadings[slot.index - 1];
    case ItemKind::Number:
        return numberHeadings[slot.index - 1];
    case ItemKind::Date:
        return dateHeadings[slot.index - 1];
    case ItemKind::Check:
        return checkHeadings[slot.index - 1];
    case ItemKind::None:
        break;
    }
    return QString();
}

QString ItemDefinitions::clipLine(const QString &columnClip, int row)
{
    if (row < 1)
        return QString();
    // Clip texts end each line with the separator, so the split yields one empty string after the
    // last line: "A\r\nB\r\n" gives three entries, and row 3 reads as empty just as row 4 does.
    const QStringList lines = columnClip.split(u"\r\n"_s);
    return row <= lines.size() ? lines.at(row - 1) : QString();
}

namespace {

QString columnClip(const QString &prefix, int lines, bool numbered)
{
    QString clip;
    for (int r = 1; r <= lines; ++r)
        clip += prefix + (numbered ? fullWidthDigits(r) : QString()) + u"\r\n"_s;
    return clip;
}

} // namespace

ItemDefinitions defaultItemDefinitions(int classNumber)
{
    ItemDefinitions d;
    d.classNumber = classNumber;
    for (int n = 1; n <= kStringItems; ++n)
        d.stringHeadings[n - 1] = u"文字項目"_s + fullWidthDigits(n);
    // One loop serves three kinds because numbers, dates and checks all have 12 items; differing
    // counts would need separate loops.
    for (int n = 1; n <= kNumberItems; ++n) {
        d.numberHeadings[n - 1] = u"数値項目"_s + fullWidthDigits(n);
        d.dateHeadings[n - 1] = u"日付項目"_s + fullWidthDigits(n);
        d.checkHeadings[n - 1] = u"チェック"_s + fullWidthDigits(n);
    }
    d.stringIme.fill(true);
    if (classNumber == 1) {
        const QStringList strings = {u"顧客コード"_s, u"登録形態"_s, u"郵便番号"_s,       u"住所１"_s, u"住所２"_s,
                                     u"名前１"_s,     u"名前２"_s,   u"名前３"_s,         u"かな"_s,   u"電話番号"_s,
                                     u"ＦＡＸ番号"_s, u"携帯番号"_s, u"メールアドレス"_s, u"ＵＲＬ"_s};
        // Only the first 14 string headings are replaced; items 15 to 36 keep their generic
        // numbered names.
        for (int i = 0; i < strings.size(); ++i)
            d.stringHeadings[i] = strings[i];
        d.numberHeadings[0] = u"回数"_s;
        d.numberHeadings[1] = u"金額"_s;
        d.dateHeadings[0] = u"登録日"_s;
        d.dateHeadings[1] = u"更新日"_s;
        d.checkHeadings[0] = u"年賀状"_s;
        d.checkHeadings[1] = u"暑中見舞"_s;
        // Codes, telephone numbers and addresses for machines are typed without the input method.
        for (int n : {1, 10, 11, 12, 13, 14})
            d.stringIme[n - 1] = false;
    }
    d.historyHeadings = {u"チェック"_s, u"日付"_s,   QString(),   u"文字１"_s,
                         u"文字２"_s,   u"文字３"_s, u"文字４"_s, u"履歴数値"_s};
    d.historyIme.fill(true);
    d.historySeparators = true;
    // A decimals code is one more than the number of places, so 1 stands for no decimals, here and
    // in numberDecimals.
    d.historyDecimals = 1;
    d.numberSeparators.fill(true);
    d.numberDecimals.fill(1);
    d.extendedHeadings = {columnClip(u"拡張文字"_s, kDefaultExtendedLines, true),
                          columnClip(u"拡張数値"_s, kDefaultExtendedLines, true),
                          columnClip(u"拡張日付"_s, kDefaultExtendedLines, true),
                          columnClip(u"拡張チェック"_s, kDefaultExtendedLines, true)};
    d.extendedIme = columnClip(u"1"_s, kDefaultExtendedLines, false);
    d.extendedSeparators = columnClip(u"1"_s, kDefaultExtendedLines, false);
    d.extendedDecimals = columnClip(u"小数桁０"_s, kDefaultExtendedLines, false);
    d.extendedShown.fill(true);
    return d;
}

Configuration defaultConfiguration()
{
    Configuration c;
    for (int i = 1; i <= kClasses; ++i) {
        c.classes[i - 1] = {i, u"＜クラス－"_s + fullWidthDigits(i) + u"＞"_s};
        c.items[i - 1] = defaultItemDefinitions(i);
    }
    // Every group starts in class 1; the initializer gives the class number first, then the group
    // number.
    for (int i = 1; i <= kGroups; ++i)
        c.groups[i - 1] = {1, i, u"＜グループ－"_s + fullWidthDigits(i) + u"＞"_s};
    return c;
}

} // namespace storage
