// Renders the customer list with fifty customers, every tab of the basic input screen, and the history and
// extended input screens with one customer's record to PNG files, so that their look can be checked without
// a display:
//   QT_QPA_PLATFORM=offscreen build/bin/screens_shot OUTDIR
#include "grid/editstate.h"
#include "grid/grid.h"
#include "screens/basicscreen.h"
#include "screens/extendedscreen.h"
#include "screens/historyscreen.h"
#include "screens/itemdefinitions.h"
#include "screens/listscreen.h"
#include "storage/config.h"
#include "storage/customer.h"
#include "storage/settingsfiles.h"
#include "storage/values.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Builds sample headings and customer records in memory, loads them into the list, basic, history
// and extended screens, and saves a grab of each as PNG. The same item definitions serve twice:
// they label the screens and they feed the derived fields of every record, so headings and values
// stay in step by position. Record 8 is reused for all three input screens, which also share one
// edit state. Before each grab the event queue is run, because a resize, tab change or refill is
// otherwise not yet laid out.
storage::ItemDefinitions sampleItems()
{
    storage::ItemDefinitions items = storage::defaultItemDefinitions(1);
    const QStringList strings{u"顧客コード"_s, u"氏名"_s,   u"郵便番号"_s,       u"住所"_s,         u"電話番号"_s,
                              u"フリガナ"_s,   u"敬称"_s,   u"会社名"_s,         u"部署名"_s,       u"携帯電話"_s,
                              u"FAX番号"_s,    u"担当者"_s, u"メールアドレス"_s, u"ホームページ"_s, u"紹介者"_s};
    // Headings beyond the supplied names are overwritten with empty strings, so no default heading
    // remains: indexes 0 to 14 get a name here, 15 to 35 become empty. The number, date and check
    // loops below do the same over twelve entries.
    for (int i = 0; i < 36; ++i)
        items.stringHeadings[size_t(i)] = i < strings.size() ? strings.at(i) : QString();
    // Indexes 1, 3 and 7 are the name, address and company headings, whose sample values are
    // Japanese text.
    items.stringIme[1] = items.stringIme[3] = items.stringIme[7] = true;
    const QStringList numbers{u"売上累計"_s, u"来店回数"_s, u"ポイント"_s};
    for (int i = 0; i < 12; ++i) {
        items.numberHeadings[size_t(i)] = i < numbers.size() ? numbers.at(i) : QString();
        items.numberDecimals[size_t(i)] = 1;
        items.numberSeparators[size_t(i)] = true;
    }
    const QStringList dates{u"生年月日"_s, u"初回来店日"_s, u"最終来店日"_s};
    for (int i = 0; i < 12; ++i)
        items.dateHeadings[size_t(i)] = i < dates.size() ? dates.at(i) : QString();
    const QStringList checks{u"会員"_s, u"ＤＭ送付"_s, u"年賀状"_s};
    for (int i = 0; i < 12; ++i)
        items.checkHeadings[size_t(i)] = i < checks.size() ? checks.at(i) : QString();
    // sampleRecord fills seven of these eight columns: the check, the date, four strings and the
    // amount. The heading left empty, the third, is the one it has no value for.
    items.historyHeadings = {u"済"_s,   u"来店日"_s, QString(), u"施術内容"_s,
                             u"担当"_s, u"備考"_s,   u"支払"_s, u"金額（円）"_s};
    const QStringList extended[4] = {{u"紹介者"_s, u"好みの色"_s, u"アレルギー"_s, u"駐車場"_s},
                                     {u"紹介人数"_s, u"来店間隔（日）"_s, u"平均単価"_s},
                                     {u"紹介日"_s, u"初回カウンセリング"_s, u"次回予約"_s},
                                     {u"紹介状"_s, u"パッチテスト済"_s, u"DM不要"_s}};
    for (int c = 0; c < 4; ++c) {
        QStringList lines = extended[c];
        // Pads the short lists with empty strings up to the full row count, so that heading,
        // decimals, separator and value lists all have the same number of lines and row i means
        // the same item in each.
        lines.resize(storage::kExtendedRows);
        items.extendedHeadings[size_t(c)] = storage::joinClip(lines, storage::ClipForm::Column);
    }
    QStringList decimals(storage::kExtendedRows, u"小数桁０"_s);
    // Row 2 of the number column is the average price, for which sampleRecord supplies 8250.5; the
    // other rows keep zero decimals.
    decimals[2] = u"小数桁２"_s;
    items.extendedDecimals = storage::joinClip(decimals, storage::ClipForm::Column);
    items.extendedSeparators =
        storage::joinClip(QStringList(storage::kExtendedRows, u"1"_s), storage::ClipForm::Column);
    items.extendedShown = {true, true, true};
    return items;
}

const QStringList kFamily{u"佐藤"_s, u"鈴木"_s, u"高橋"_s, u"田中"_s, u"伊藤"_s,
                          u"渡辺"_s, u"山本"_s, u"中村"_s, u"小林"_s, u"加藤"_s};
const QStringList kGiven{u"太郎"_s, u"花子"_s, u"一郎"_s, u"美咲"_s, u"健太"_s};
// Runs parallel to kFamily: both are indexed with n % 10, so a name inserted or moved in one list
// needs the same change in the other.
const QStringList kKana{u"サトウ"_s,   u"スズキ"_s,   u"タカハシ"_s, u"タナカ"_s,   u"イトウ"_s,
                        u"ワタナベ"_s, u"ヤマモト"_s, u"ナカムラ"_s, u"コバヤシ"_s, u"カトウ"_s};
const QStringList kTowns{u"東京都新宿区西新宿２－８－１"_s, u"大阪府大阪市北区梅田１－１－３"_s,
                         u"愛知県名古屋市中区三の丸３－１－２"_s, u"福岡県福岡市中央区天神１－８－１"_s,
                         u"北海道札幌市中央区北一条西２"_s};

// Every value is computed from n by multiplication and remainder, so a given n yields the same
// record on each run and the images can be compared between runs. The numbers traced below are for
// n = 8, the customer shown on the input screens.
storage::CustomerRecord sampleRecord(int n)
{
    storage::CustomerRecord r = storage::newCustomerRecord(u"%1"_s.arg(45000 + n, 12, 10, QChar(u'0')));
    // Sized like the 36 headings, since a value belongs to the heading at the same index.
    // Positions not assigned below stay empty but still hold their place when the list is joined.
    QStringList strings(36);
    strings[0] = u"A%1"_s.arg(n, 4, 10, QChar(u'0'));
    // For n = 8 this takes family name 8 and given name 3. As 10 is a multiple of 5, a family name
    // always meets the same given name, so fifty customers share ten full names.
    strings[1] = kFamily.at(n % 10) + u'　' + kGiven.at(n % 5);
    // Multiplication and remainder bind before the addition: n = 8 gives 100 + 56 and 296, padded
    // to 156-0296.
    strings[2] = u"%1-%2"_s.arg(100 + n * 7 % 900, 3, 10, QChar(u'0')).arg(n * 37 % 10000, 4, 10, QChar(u'0'));
    strings[3] = kTowns.at(n % 5);
    strings[4] = u"03-%1-%2"_s.arg(3000 + n * 13 % 7000).arg(1000 + n * 29 % 9000);
    strings[5] = kKana.at(n % 10);
    strings[6] = u"様"_s;
    // Customers whose n is a multiple of 3 have neither company nor department, so the list also
    // shows empty cells.
    strings[7] = n % 3 ? u"株式会社ハルカ商事"_s : QString();
    strings[8] = n % 3 ? u"営業部"_s : QString();
    strings[12] = u"user%1@example.jp"_s.arg(n);
    QStringList numbers(12);
    numbers[0] = storage::formatNumber(QString::number(12000 + n * 3517), storage::screenNumberFormat(0, true));
    numbers[1] = QString::number(1 + n % 23);
    numbers[2] = storage::formatNumber(QString::number(n * 150), storage::screenNumberFormat(0, true));
    QStringList dates(12);
    // Composes a yyyymmdd integer: n = 8 gives 19500000 + 80000 + 900 + 9 = 19580909. The month
    // stays within 1 to 12 and the day within 1 to 28, so the date exists in every month.
    dates[0] = storage::formatDate(19500000 + (n % 40) * 10000 + (1 + n % 12) * 100 + 1 + n % 28);
    dates[1] = storage::formatDate(20010401 + (n % 3) * 10000);
    dates[2] = storage::formatDate(20040115 + n % 14);
    QStringList checks(12);
    checks[0] = n % 2 ? u"1"_s : u"0"_s;
    checks[1] = n % 3 ? u"1"_s : u"0"_s;
    checks[2] = u"1"_s;
    r.qClpAabStr = storage::joinClip(strings, storage::ClipForm::Column);
    r.qClpAabNum = storage::joinClip(numbers, storage::ClipForm::Column);
    r.qClpAabDte = storage::joinClip(dates, storage::ClipForm::Column);
    r.qClpAabChk = storage::joinClip(checks, storage::ClipForm::Column);
    r.qOboe = u"毎月第二土曜日に来店。\r\n奥様の誕生日は５月１０日、花束の予約あり。\r\n駐車場は裏手を案内すること。"_s;
    r.lDteUpd = 20040120 + n % 9;

    // Visits every few weeks with what was done, by whom, a note, the payment and the amount.
    const QStringList menu{u"カット"_s, u"カラー"_s, u"パーマ"_s, u"トリートメント"_s, u"ヘッドスパ"_s};
    const QStringList staff{u"山田"_s, u"佐藤"_s, u"店長"_s};
    const QStringList notes{QString(), u"次回予約あり"_s, u"ポイント利用"_s, QString(), u"紹介割引"_s};
    const QStringList payments{u"現金"_s, u"カード"_s, u"電子マネー"_s};
    QStringList hChk(storage::kHistoryRows), hDte(storage::kHistoryRows), hNum(storage::kHistoryRows);
    // Indexes 0 to 3 are written below, so kHistoryStringColumns must be at least 4.
    std::array<QStringList, storage::kHistoryStringColumns> hStr;
    hStr.fill(QStringList(storage::kHistoryRows));
    QDate day(2001, 4, 7);
    // Must not exceed kHistoryRows, because the loop writes by index into lists of that length.
    // The largest n used here, 50, needs 90 rows; n = 8 fills 48 and leaves the rest empty.
    const int visits = 40 + n;
    for (int row = 0; row < visits; ++row) {
        hChk[row] = row % 9 == 0 ? u"1"_s : u"0"_s;
        hDte[row] = storage::formatDate(storage::storedDateOf(day));
        // Advances only after the row's date is stored, so row 0 is always 7 April 2001. The gap
        // is 14 to 43 days; for n = 8 the first is 22 days, putting row 1 on 29 April. Dates
        // therefore rise strictly down the column.
        day = day.addDays(14 + (row * 11 + n) % 30);
        hStr[0][row] = menu.at((row + n) % menu.size());
        hStr[1][row] = staff.at((row * 7 + n) % staff.size());
        // A step of 3 through five notes visits all of them before repeating, in the order 0, 3,
        // 1, 4, 2.
        hStr[2][row] = notes.at((row * 3) % notes.size());
        hStr[3][row] = payments.at((row + 2 * n) % payments.size());
        hNum[row] = storage::formatNumber(QString::number(3000 + (row * 1733 + n * 71) % 12000),
                                          storage::screenNumberFormat(0, true));
    }
    r.qClpAahChk = storage::joinClip(hChk, storage::ClipForm::Column);
    r.qClpAahDte = storage::joinClip(hDte, storage::ClipForm::Column);
    for (int c = 0; c < storage::kHistoryStringColumns; ++c)
        r.qClpAahS[size_t(c)] = storage::joinClip(hStr[size_t(c)], storage::ClipForm::Column);
    r.qClpAahNum = storage::joinClip(hNum, storage::ClipForm::Column);

    QStringList eStr(storage::kExtendedRows), eNum(storage::kExtendedRows), eDte(storage::kExtendedRows),
        eChk(storage::kExtendedRows);
    // The extended values do not depend on n. Their rows follow the extended headings in
    // sampleItems, for example row 0 of the strings is the introducer.
    eStr[0] = u"鈴木　一郎"_s;
    eStr[1] = u"ベージュ系"_s;
    eStr[2] = u"ジアミン"_s;
    eStr[3] = u"裏手の２番"_s;
    eNum[0] = u"2"_s;
    eNum[1] = u"28"_s;
    eNum[2] = u"8250.5"_s;
    eDte[0] = u"2001/03/30"_s;
    eDte[1] = u"2001/04/07"_s;
    eDte[2] = u"2004/02/14"_s;
    eChk[0] = u"1"_s;
    eChk[1] = u"1"_s;
    eChk[2] = u"0"_s;
    r.qClpAaeStr = storage::joinClip(eStr, storage::ClipForm::Column);
    r.qClpAaeNum = storage::joinClip(eNum, storage::ClipForm::Column);
    r.qClpAaeDte = storage::joinClip(eDte, storage::ClipForm::Column);
    r.qClpAaeChk = storage::joinClip(eChk, storage::ClipForm::Column);
    // Comes last, when the joined columns are complete, and uses the same definitions as the
    // screens. The list rows in main read qClpAas, which is not assigned directly in this
    // function.
    storage::deriveCustomerFields(r, sampleItems());
    return r;
}

// Draws a simple head and shoulders and returns the path of the saved file. The file lives in the
// caller's folder, so it lasts only as long as that folder.
QString makePicture(const QString &folder)
{
    QImage image(120, 150, QImage::Format_RGB32);
    QPainter p(&image);
    // A new QImage has uninitialised pixels, so the background must be painted first.
    p.fillRect(image.rect(), QColor(0xDD, 0xE8, 0xF2));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x55, 0x66, 0x88));
    p.drawEllipse(QRect(35, 25, 50, 55));
    // Reaches down to y = 160 in an image 150 high, so the lower rounded corners are cut off at
    // the edge.
    p.drawRoundedRect(QRect(15, 90, 90, 70), 30, 30);
    p.end();
    const QString path = folder + u"/face.png"_s;
    image.save(path);
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setFont(QFont(u"IPAPGothic"_s, 9));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"shots"_s;
    QDir().mkpath(out);
    // Holds the portrait and is deleted with its content when main returns, so it has to outlive
    // the screens that are given the path.
    QTemporaryDir folder;
    const storage::ItemDefinitions items = sampleItems();

    screens::ListScreen list;
    list.applyItemDefinitions(items, 2);
    screens::restoreColumnWidths(storage::defaultInstallationSettings(), 1, list.grid(), nullptr, nullptr);
    list.setGroupName(u"東京本店のお客様"_s);
    QList<storage::CustomerListEntry> entries;
    for (int n = 1; n <= 50; ++n) {
        const storage::CustomerRecord r = sampleRecord(n);
        // The test for 7 goes first, so 21 and 42 are NoMatch although they also divide by 3. The
        // fifty rows come out as 7 NoMatch, 14 Match and 29 Unmarked.
        const auto mark = n % 7 == 0   ? storage::ConditionMark::NoMatch
                          : n % 3 == 0 ? storage::ConditionMark::Match
                                       : storage::ConditionMark::Unmarked;
        entries.append({r.qIdu, mark, r.qClpAas});
    }
    list.resize(1000, 560);
    list.show();
    list.setEntries(entries);
    list.setCursorRow(12);
    QApplication::processEvents();
    list.grab().save(out + u"/list.png"_s);

    // Declared before the three screens that keep working with it, so it is destroyed after them.
    grid::EditState edits;
    screens::BasicScreen basic(&edits);
    basic.applyItemDefinitions(items);
    basic.resize(900, 600);
    basic.show();
    storage::CustomerRecord record = sampleRecord(8);
    // Set before fillFrom, which takes the record as it stands at that moment.
    record.qImg = makePicture(folder.path());
    basic.fillFrom(record, storage::ConditionMark::Match);
    basic.toggleScratchPad();
    basic.scratchPad()->setPlainText(u"電話メモ：\n佐藤様より折り返し依頼 15:30\n見積書 No.2004-118 送付済"_s);
    for (int tab = 0; tab < basic.tabs()->count(); ++tab) {
        basic.selectTab(tab);
        QApplication::processEvents();
        basic.grab().save(out + u"/basic_tab%1.png"_s.arg(tab + 1));
    }
    basic.resize(600, 400);
    // The loop above ended on the last tab; the small sizes are taken on the first.
    basic.selectTab(0);
    QApplication::processEvents();
    basic.grab().save(out + u"/basic_minimum.png"_s);
    // The room the main window leaves the screen at its default size: the side column scrolls.
    basic.resize(640, 257);
    QApplication::processEvents();
    basic.grab().save(out + u"/basic_default_room.png"_s);

    // History and extended input with the stored widths of a new installation, first under the class's
    // headings, then (history) under the headings of a new data folder, and at the smallest window.
    const storage::InstallationSettings widths = storage::defaultInstallationSettings();
    screens::HistoryScreen history(&edits);
    screens::ExtendedScreen extended(&edits);
    // The same call as for the list, now with the list's grid passed as null and the other two
    // supplied.
    screens::restoreColumnWidths(widths, 1, nullptr, history.historyGrid(), extended.grid());
    const auto shoot = [&](QWidget &screen, const QString &name, QSize size) {
        screen.resize(size);
        screen.show();
        QApplication::processEvents();
        screen.grab().save(out + u'/' + name + u".png"_s);
    };
    // Shown at its final size before it is filled, since scrolling to the active cell depends on
    // the real height of the grid.
    history.resize(1000, 600);
    history.show();
    history.applyItemDefinitions(items);
    history.fillFrom(record); // the active cell below the last visit, scrolled into view as a user sees it
    shoot(history, u"history"_s, {1000, 600});
    // Only the definitions are exchanged here; the record is not filled in again.
    history.applyItemDefinitions(storage::defaultItemDefinitions(1));
    shoot(history, u"history_default_headings"_s, {1000, 600});
    shoot(history, u"history_minimum"_s, {600, 400});
    extended.applyItemDefinitions(items);
    extended.fillFrom(record);
    shoot(extended, u"extended"_s, {1000, 600});
    extended.applyItemDefinitions(storage::defaultItemDefinitions(1));
    shoot(extended, u"extended_default_headings"_s, {1000, 600});
    return 0;
}
