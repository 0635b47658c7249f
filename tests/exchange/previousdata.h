#pragma once

#include "jetwriter.h"

#include <QStringList>

// The previous version's tables as the tests write them: "grp" and "mas" of mlx20_00.mdb, "cst" of the
// group files, and the settings record mlx20.pub.
namespace jetfixture {

// One previous customer: the fields the conversion reads. Unset fields are stored as nulls.
struct PreviousCustomer
{
    QString qIdn;
    QStringList strings; // qStr01.. (up to 24)
    QList<double> numbers;
    QList<int> dates;
    QList<int> checks;
    int updated = 0;
    double historySum = 0;
    int historyRows = 0;
    QStringList history; // qAahChkClpTxt, qAahDteClpTxt, qAahS01..04ClpTxt, qAahSumClpTxt
    QStringList images;  // qImg0..qImg6
    QString memo;
    QStringList extended; // qEinStr/Num/Dte/ChkClpTxt
    QString extra;
};

Table groupTable(const QList<std::tuple<QString, int, QString>> &rows);  // qIdn, lGrp, qGrp
Table masterTable(const QList<std::tuple<QString, int, QString>> &rows); // qIdn, lKnd, qStr
Table customerTable(const QList<PreviousCustomer> &customers);

// A memo of `lines` history rows ("stem1" CR LF …), long enough to leave the row for long-value pages.
QString historyText(int lines, const QString &stem);
// A table "kinds" with a value of every column type the previous files use (qKey, lNum, iChk, dAmt, bYes,
// qMemo, qName), nulls among them, stored out of key order.
Table kindsTable();

} // namespace jetfixture
