/*
 * Builds the previous version's tables in memory as Table values, which writeJetFile() can then
 * turn into database files. Each function lists its columns first and appends the rows after them.
 * Values belong to columns by position alone, so a column added, removed or moved needs the same
 * change in the code that fills the rows.
 */
#include "previousdata.h"

using namespace Qt::StringLiterals;

namespace jetfixture {
namespace {

QString two(int n)
{
    // Pads to two digits: 3 gives "03" and 24 gives "24", as the numbered column names need.
    return u"%1"_s.arg(n, 2, 10, QLatin1Char('0'));
}

template<typename T>
QVariant at(const QList<T> &list, int i)
{
    // A list shorter than its columns gives invalid variants for the rest, which are stored as
    // nulls: with two strings set, qStr03 to qStr24 are null.
    return i < list.size() ? QVariant::fromValue(list[i]) : QVariant();
}

} // namespace

Table groupTable(const QList<std::tuple<QString, int, QString>> &rows)
{
    // Text sizes are in characters. The 0 of the Long column is only a filler, as size matters for
    // Text alone.
    Table t{u"grp"_s,
            {{u"qIdn"_s, ColumnType::Text, 16}, {u"lGrp"_s, ColumnType::Long, 0}, {u"qGrp"_s, ColumnType::Text, 80}},
            {}};
    for (const auto &[id, group, name] : rows)
        t.rows.append({id, group, name});
    return t;
}

Table masterTable(const QList<std::tuple<QString, int, QString>> &rows)
{
    Table t{u"mas"_s,
            {{u"qIdn"_s, ColumnType::Text, 16}, {u"lKnd"_s, ColumnType::Long, 0}, {u"qStr"_s, ColumnType::Text, 255}},
            {}};
    for (const auto &[id, kind, entry] : rows)
        t.rows.append({id, kind, entry});
    return t;
}

Table customerTable(const QList<PreviousCustomer> &customers)
{
    // Makes 84 columns: the key, 24 strings, 12 each of numbers, dates and checks, three totals,
    // seven history memos, seven images, the memo, four extended memos and qExtra.
    Table t{u"cst"_s, {{u"qIdn"_s, ColumnType::Text, 16}}, {}};
    for (int i = 1; i <= 24; ++i)
        t.columns.append({u"qStr"_s + two(i), ColumnType::Text, 255});
    for (int i = 1; i <= 12; ++i)
        t.columns.append({u"dNum"_s + two(i), ColumnType::Double, 0});
    for (int i = 1; i <= 12; ++i)
        t.columns.append({u"lDte"_s + two(i), ColumnType::Long, 0});
    for (int i = 1; i <= 12; ++i)
        t.columns.append({u"iChk"_s + two(i), ColumnType::Integer, 0});
    t.columns.append({u"lUpd"_s, ColumnType::Long, 0});
    t.columns.append({u"dAahSum"_s, ColumnType::Double, 0});
    t.columns.append({u"lAahRowS"_s, ColumnType::Long, 0});
    const QStringList history{u"qAahChkClpTxt"_s, u"qAahDteClpTxt"_s, u"qAahS01ClpTxt"_s, u"qAahS02ClpTxt"_s,
                              u"qAahS03ClpTxt"_s, u"qAahS04ClpTxt"_s, u"qAahSumClpTxt"_s};
    for (const QString &h : history)
        t.columns.append({h, ColumnType::Memo, 0});
    for (int i = 0; i <= 6; ++i)
        t.columns.append({u"qImg"_s + QString::number(i), ColumnType::Text, 255});
    t.columns.append({u"qObo"_s, ColumnType::Memo, 0});
    for (const QString &e : {u"qEinStrClpTxt"_s, u"qEinNumClpTxt"_s, u"qEinDteClpTxt"_s, u"qEinChkClpTxt"_s})
        t.columns.append({e, ColumnType::Memo, 0});
    t.columns.append({u"qExtra"_s, ColumnType::Memo, 0});

    for (const PreviousCustomer &c : customers) {
        // Must append in exactly the order in which the columns were added above, 84 values in
        // all; one value missing would shift every later one into the wrong column.
        QVariantList row{c.qIdn};
        for (int i = 0; i < 24; ++i)
            row << at(c.strings, i);
        for (int i = 0; i < 12; ++i)
            row << at(c.numbers, i);
        for (int i = 0; i < 12; ++i)
            row << at(c.dates, i);
        for (int i = 0; i < 12; ++i)
            row << at(c.checks, i);
        // Plain numbers that start at 0, so a customer that leaves them unset stores zeros here
        // and not nulls.
        row << c.updated << c.historySum << c.historyRows;
        for (int i = 0; i < 7; ++i)
            row << at(c.history, i);
        for (int i = 0; i < 7; ++i)
            row << at(c.images, i);
        row << c.memo;
        for (int i = 0; i < 4; ++i)
            row << at(c.extended, i);
        row << c.extra;
        t.rows.append(row);
    }
    return t;
}

// A memo of `lines` history rows, long enough to leave the row for long-value pages.
QString historyText(int lines, const QString &stem)
{
    QString text;
    // Every line ends with CR LF, the last one too: two lines of "x" give "x1", CR LF, "x2", CR
    // LF.
    for (int i = 1; i <= lines; ++i)
        text += stem + QString::number(i) + u"\r\n"_s;
    return text;
}

Table kindsTable()
{
    Table t{u"kinds"_s,
            {{u"qKey"_s, ColumnType::Text, 16},
             {u"lNum"_s, ColumnType::Long, 0},
             {u"iChk"_s, ColumnType::Integer, 0},
             {u"dAmt"_s, ColumnType::Double, 0},
             {u"bYes"_s, ColumnType::Boolean, 0},
             {u"qMemo"_s, ColumnType::Memo, 0},
             {u"qName"_s, ColumnType::Text, 80}},
            {}};
    // Holds the largest 32-bit and the smallest 16-bit integer, so a wrong width or sign shows.
    t.rows.append({u"0000000000000002"_s, 2147483647, -32768, 1234.5678, true, u"短い覚書"_s, u"山田　太郎"_s});
    // The memo has 3492 characters: 300 lines of a 7-character stem and CR LF, and 792 digits.
    t.rows.append({u"0000000000000001"_s, -1, 1, -0.1, false, historyText(300, u"来店・ご購入 "_s), u"abc"_s});
    // Everything but the key is null, the Boolean included.
    t.rows.append({u"0000000000000003"_s, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    // A row beyond 256 bytes: Jet 3 needs its jump table.
    t.rows.append({u"0000000000000004"_s, 7, 0, 0.0, true, historyText(40, u"x"_s), QString()});
    return t;
}

} // namespace jetfixture
