#pragma once

#include "printjob.h"

#include "storage/customer.h"

#include <array>
#include <vector>

// The information sheet: everything about one customer file on a basic page, history pages and extended
// pages, composed with layout slot 2.
namespace print {

struct InfoHistoryRow
{
    QString check; // as the history screen holds it ("1" when on)
    QString date;
    std::array<QString, 4> texts;
    QString number; // as the history screen shows it
};

struct InfoExtendedRow
{
    QString textHeading;
    QString text;
    QString numberHeading;
    QString number; // as the extended screen shows it
    QString dateHeading;
    QString date;
    QString checkHeading;
    QString check;
};

// The values of one customer file as the input screens show them.
struct InfoSheet
{
    // The 75 fields in list order: the 72 basic cells, the update date, the history rows in use
    // ("#,##0") and the history total.
    QStringList fields;
    QString memo;
    QString basicImage;
    std::array<QString, 3> images;         // images 1 to 3 of the image screen
    std::vector<InfoHistoryRow> history;   // rows 1 to the last row in use
    std::vector<InfoExtendedRow> extended; // rows 1 to 20
    std::array<bool, 3> extendedShown{};   // number, date and check headings shown by the class
};

// The sheet of a record whose texts hold what the input screens show.
InfoSheet infoSheetOf(const storage::CustomerRecord &record, const storage::ItemDefinitions &items);

// Pages of the sheet: one basic page, the history pages when switched on (none without a row in use),
// the extended pages when switched on. Rows per page below 1 count as 1.
struct InfoPages
{
    int history = 0;
    int extended = 0;
    int total() const { return 1 + history + extended; }
};
InfoPages infoPages(const storage::InfoLayoutHeader &header, const InfoSheet &sheet);

// The memo's lines: split at CR LF, LF CR, CR or LF; an empty last line is dropped.
QStringList memoLines(const QString &memo);

// Composes the sheet on a begun document; job.pageCount must be infoPages().total(). Returns true when
// every page was composed.
bool composeInfoSheet(Composer &composer, const storage::InfoLayoutHeader &header,
                      const std::vector<storage::PrintElement> &elements, const InfoSheet &sheet,
                      const storage::ItemDefinitions &items);

} // namespace print
