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

} // namespace jetfixture
