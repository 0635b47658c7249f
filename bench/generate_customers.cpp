// Fills a data folder with realistic Japanese customers through the program's own storage code: the
// folder is set up as start-up does (settings files, common file, ten group files), then every customer
// is added with CustomerWriter, which gives it its identifier and derives the typed fields and the list
// line from its cell texts exactly as a save does. The same seed gives the same data.
//
// Usage: bench_generate FOLDER [groups (default 10)] [customers per group (default 20000)] [seed (default 1)]
// Groups that already hold customers are left alone, so an interrupted run can be continued. FOLDER must
// be new, empty or a data folder (nothing but files named mlx30x*): a full run writes over 2 GB.
#include "benchsupport.h"
#include "platform/clock.h"
#include "platform/message.h"
#include "storage/customerstore.h"
#include "storage/datastore.h"
#include "storage/startup.h"
#include "storage/values.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cmath>
#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;
using namespace storage;

namespace {

// One name in three matching spellings. A row is picked as a whole, so the kanji in str[5], the
// kana in str[8] and the letters used for the mail address in str[12] belong to the same name.
struct Name
{
    const char16_t *kanji;
    const char16_t *kana;
    // Plain ASCII, as it is read with fromLatin1 and goes into mail and web addresses.
    const char *romaji;
};

// The number and order of rows decide what a draw returns: adding, removing or moving a row
// changes the customers a given seed produces. The same holds for every table given to pick.
const Name kFamily[] = {
    {u"佐藤", u"さとう", "sato"},       {u"鈴木", u"すずき", "suzuki"},      {u"高橋", u"たかはし", "takahashi"},
    {u"田中", u"たなか", "tanaka"},     {u"伊藤", u"いとう", "ito"},         {u"渡辺", u"わたなべ", "watanabe"},
    {u"山本", u"やまもと", "yamamoto"}, {u"中村", u"なかむら", "nakamura"},  {u"小林", u"こばやし", "kobayashi"},
    {u"加藤", u"かとう", "kato"},       {u"吉田", u"よしだ", "yoshida"},     {u"山田", u"やまだ", "yamada"},
    {u"佐々木", u"ささき", "sasaki"},   {u"山口", u"やまぐち", "yamaguchi"}, {u"松本", u"まつもと", "matsumoto"},
    {u"井上", u"いのうえ", "inoue"},    {u"木村", u"きむら", "kimura"},      {u"林", u"はやし", "hayashi"},
    {u"斎藤", u"さいとう", "saito"},    {u"清水", u"しみず", "shimizu"},     {u"山崎", u"やまざき", "yamazaki"},
    {u"森", u"もり", "mori"},           {u"池田", u"いけだ", "ikeda"},       {u"橋本", u"はしもと", "hashimoto"},
    {u"阿部", u"あべ", "abe"},          {u"石川", u"いしかわ", "ishikawa"},  {u"山下", u"やました", "yamashita"},
    {u"中島", u"なかじま", "nakajima"}, {u"石井", u"いしい", "ishii"},       {u"小川", u"おがわ", "ogawa"},
    {u"前田", u"まえだ", "maeda"},      {u"岡田", u"おかだ", "okada"},       {u"長谷川", u"はせがわ", "hasegawa"},
    {u"藤田", u"ふじた", "fujita"},     {u"後藤", u"ごとう", "goto"},        {u"近藤", u"こんどう", "kondo"},
    {u"村上", u"むらかみ", "murakami"}, {u"遠藤", u"えんどう", "endo"},      {u"青木", u"あおき", "aoki"},
    {u"坂本", u"さかもと", "sakamoto"}, {u"斉藤", u"さいとう", "saito"},     {u"福田", u"ふくだ", "fukuda"},
    {u"太田", u"おおた", "ota"},        {u"西村", u"にしむら", "nishimura"}, {u"藤井", u"ふじい", "fujii"},
    {u"金子", u"かねこ", "kaneko"},     {u"岡本", u"おかもと", "okamoto"},   {u"藤原", u"ふじわら", "fujiwara"},
    {u"三浦", u"みうら", "miura"},      {u"中野", u"なかの", "nakano"},      {u"原田", u"はらだ", "harada"},
    {u"松田", u"まつだ", "matsuda"},    {u"竹内", u"たけうち", "takeuchi"},  {u"小野", u"おの", "ono"},
    {u"田村", u"たむら", "tamura"},     {u"中山", u"なかやま", "nakayama"},  {u"和田", u"わだ", "wada"},
    {u"石田", u"いしだ", "ishida"},     {u"森田", u"もりた", "morita"},      {u"上田", u"うえだ", "ueda"},
};

const Name kGiven[] = {
    {u"太郎", u"たろう", "taro"},    {u"花子", u"はなこ", "hanako"},   {u"一郎", u"いちろう", "ichiro"},
    {u"美咲", u"みさき", "misaki"},  {u"翔太", u"しょうた", "shota"},  {u"陽菜", u"ひな", "hina"},
    {u"健", u"けん", "ken"},         {u"さくら", u"さくら", "sakura"}, {u"大輔", u"だいすけ", "daisuke"},
    {u"由美", u"ゆみ", "yumi"},      {u"拓也", u"たくや", "takuya"},   {u"愛", u"あい", "ai"},
    {u"誠", u"まこと", "makoto"},    {u"恵子", u"けいこ", "keiko"},    {u"浩二", u"こうじ", "koji"},
    {u"直美", u"なおみ", "naomi"},   {u"和也", u"かずや", "kazuya"},   {u"裕子", u"ゆうこ", "yuko"},
    {u"隆", u"たかし", "takashi"},   {u"明美", u"あけみ", "akemi"},    {u"大樹", u"だいき", "daiki"},
    {u"優子", u"ゆうこ", "yuko"},    {u"修", u"おさむ", "osamu"},      {u"智子", u"ともこ", "tomoko"},
    {u"蓮", u"れん", "ren"},         {u"結衣", u"ゆい", "yui"},        {u"悠真", u"ゆうま", "yuma"},
    {u"葵", u"あおい", "aoi"},       {u"清", u"きよし", "kiyoshi"},    {u"幸子", u"さちこ", "sachiko"},
    {u"健太", u"けんた", "kenta"},   {u"真由美", u"まゆみ", "mayumi"}, {u"剛", u"つよし", "tsuyoshi"},
    {u"千尋", u"ちひろ", "chihiro"}, {u"亮", u"りょう", "ryo"},        {u"香織", u"かおり", "kaori"},
};

// Prefecture, a city of it and the first three digits of its postal codes.
struct Place
{
    const char16_t *prefecture;
    const char16_t *city;
    // Held as a number without its leading zeros; makeCustomer pads it to three digits, so 60
    // becomes "060".
    int zip;
    // Held without the leading 0, so 3 stands for "03" and 776 for "0776". Its length also decides
    // how many digits the local part of the phone number gets.
    int areaCode;
};

// Each row has the same chance, so 東京都 with three rows comes up three times as often as a
// prefecture with one.
const Place kPlaces[] = {
    {u"北海道", u"札幌市中央区", 60, 11},
    {u"青森県", u"青森市", 30, 17},
    {u"岩手県", u"盛岡市", 20, 19},
    {u"宮城県", u"仙台市青葉区", 980, 22},
    {u"秋田県", u"秋田市", 10, 18},
    {u"山形県", u"山形市", 990, 23},
    {u"福島県", u"福島市", 960, 24},
    {u"茨城県", u"水戸市", 310, 29},
    {u"栃木県", u"宇都宮市", 320, 28},
    {u"群馬県", u"前橋市", 371, 27},
    {u"埼玉県", u"さいたま市浦和区", 330, 48},
    {u"千葉県", u"千葉市中央区", 260, 43},
    {u"東京都", u"千代田区", 100, 3},
    {u"東京都", u"世田谷区", 154, 3},
    {u"東京都", u"八王子市", 192, 42},
    {u"神奈川県", u"横浜市西区", 220, 45},
    {u"神奈川県", u"川崎市中原区", 211, 44},
    {u"新潟県", u"新潟市中央区", 951, 25},
    {u"富山県", u"富山市", 930, 76},
    {u"石川県", u"金沢市", 920, 76},
    {u"福井県", u"福井市", 910, 776},
    {u"山梨県", u"甲府市", 400, 55},
    {u"長野県", u"長野市", 380, 26},
    {u"岐阜県", u"岐阜市", 500, 58},
    {u"静岡県", u"静岡市葵区", 420, 54},
    {u"愛知県", u"名古屋市中区", 460, 52},
    {u"三重県", u"津市", 514, 59},
    {u"滋賀県", u"大津市", 520, 77},
    {u"京都府", u"京都市下京区", 600, 75},
    {u"大阪府", u"大阪市北区", 530, 6},
    {u"大阪府", u"堺市堺区", 590, 72},
    {u"兵庫県", u"神戸市中央区", 650, 78},
    {u"奈良県", u"奈良市", 630, 742},
    {u"和歌山県", u"和歌山市", 640, 73},
    {u"鳥取県", u"鳥取市", 680, 857},
    {u"島根県", u"松江市", 690, 852},
    {u"岡山県", u"岡山市北区", 700, 86},
    {u"広島県", u"広島市中区", 730, 82},
    {u"山口県", u"山口市", 753, 83},
    {u"徳島県", u"徳島市", 770, 88},
    {u"香川県", u"高松市", 760, 87},
    {u"愛媛県", u"松山市", 790, 89},
    {u"高知県", u"高知市", 780, 88},
    {u"福岡県", u"福岡市博多区", 812, 92},
    {u"佐賀県", u"佐賀市", 840, 952},
    {u"長崎県", u"長崎市", 850, 95},
    {u"熊本県", u"熊本市中央区", 860, 96},
    {u"大分県", u"大分市", 870, 97},
    {u"宮崎県", u"宮崎市", 880, 985},
    {u"鹿児島県", u"鹿児島市", 890, 99},
    {u"沖縄県", u"那覇市", 900, 98},
};

const char16_t *const kTowns[] = {u"本町",   u"中央", u"栄町",   u"旭町",   u"緑町",     u"朝日町", u"昭和町",
                                  u"大手町", u"駅前", u"新町",   u"桜木町", u"東町",     u"西町",   u"南町",
                                  u"北町",   u"若葉", u"富士見", u"春日",   u"日の出町", u"青葉台"};
const char16_t *const kBuildings[] = {u"メゾン", u"コーポ", u"ハイツ", u"レジデンス", u"グランド", u"パレス"};
// The entry at index 1 is used directly for companies in makeCustomer, so its position matters.
const char16_t *const kKinds[] = {u"個人", u"法人", u"紹介", u"ウェブ", u"来店"};
const char16_t *const kMails[] = {u"example.ne.jp", u"mail.example.co.jp", u"example.jp", u"example.com"};
const char16_t *const kMenu[] = {u"カット",   u"カラー", u"パーマ",   u"トリートメント", u"ヘッドスパ", u"定期点検",
                                 u"部品交換", u"年会費", u"商品購入", u"相談",           u"初回面談",   u"修理"};
const char16_t *const kStaff[] = {u"山田", u"佐藤", u"鈴木", u"高橋", u"店長"};
// Three of the ten entries are empty, which leaves about 30% of the cells filled from here blank.
const char16_t *const kNotes[] = {
    u"",         u"",      u"", u"次回予約あり", u"電話にて確認", u"ポイント利用", u"要連絡", u"キャンセル後来店",
    u"紹介割引", u"DM送付"};
const char16_t *const kPayments[] = {u"現金", u"カード", u"振込", u"電子マネー"};
// The \r\n inside an entry is part of the memo itself: qOboe is stored as one text and not as a
// joined column.
const char16_t *const kMemos[] = {u"",
                                  u"",
                                  u"午前中の連絡を希望。",
                                  u"ご家族も来店あり。",
                                  u"アレルギーあり、薬剤に注意。",
                                  u"年末は帰省のため不在。\r\n連絡はメールで。",
                                  u"法人契約。請求書は月末締め翌月払い。"};

// Takes the length from the array type, so a table can grow without a count to maintain. The upper
// bound of bounded is excluded, giving an index of 0 to N - 1. Each call uses up one draw of the
// generator.
template<typename T, size_t N>
const T &pick(QRandomGenerator &rng, const T (&items)[N])
{
    return items[rng.bounded(int(N))];
}

// The text must end with a null character, as no length is passed.
QString s(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// Packs the date into decimal digits, year first: 31 December 2024 becomes 20241231. Such numbers
// sort in date order.
int storedDate(const QDate &d)
{
    return d.year() * 10000 + d.month() * 100 + d.day();
}

// Takes the detour through the packed number because that is the form formatDate is given.
QString dateText(const QDate &d)
{
    return formatDate(storedDate(d), 1);
}

// Formats a value as the group's definition of that number item asks. numberItem counts from 1
// while the definition lists count from 0, hence the - 1.
QString numberText(qint64 value, const ItemDefinitions &items, int numberItem)
{
    // Codes 1 to 5 are passed on as 0 to 4, so code 3 gives 2; a code outside that range falls
    // back to 0.
    const int code = items.numberDecimals[numberItem - 1];
    return formatNumber(QString::number(value), screenNumberFormat(code >= 1 && code <= 5 ? code - 1 : 0,
                                                                   items.numberSeparators[numberItem - 1]));
}

// One customer's cell texts, created at `created`.
CustomerRecord makeCustomer(QRandomGenerator &rng, int serial, const QDateTime &created, const QDate &lastDay,
                            const ItemDefinitions &items)
{
    // Every draw moves the one generator on, so a draw added, removed or moved here changes the
    // rest of this customer and all later ones of the group.
    const Name &family = pick(rng, kFamily);
    const Name &given = pick(rng, kGiven);
    const Place &place = pick(rng, kPlaces);
    // One customer in ten is a company, which fixes the kind and always fills the company name,
    // the second phone number and the web address.
    const bool company = rng.bounded(10) == 0;

    // Sized in full at the start, because a cell's position says which item it is. Cells not set
    // below, such as str[7], stay empty.
    QStringList str(kStringItems);
    // Padded to six digits: serial 42 gives "C000042". The image paths further down reuse this
    // code.
    str[0] = u"C%1"_s.arg(serial, 6, 10, QLatin1Char('0'));
    str[1] = s(company ? kKinds[1] : pick(rng, kKinds));
    // Both parts are padded: zip 60 and a draw of 42 give "060-0042".
    str[2] = u"%1-%2"_s.arg(place.zip, 3, 10, QLatin1Char('0')).arg(rng.bounded(10000), 4, 10, QLatin1Char('0'));
    str[3] = s(place.prefecture) + s(place.city) + s(pick(rng, kTowns))
             + u"%1丁目%2番%3号"_s.arg(rng.bounded(1, 8)).arg(rng.bounded(1, 30)).arg(rng.bounded(1, 25));
    // One customer in three has a building. The room is a floor of 1 to 11 times 100 plus 1 to 9,
    // for example 3 and 5 for room 305.
    if (rng.bounded(3) == 0)
        str[4] = s(pick(rng, kBuildings)) + s(pick(rng, kTowns))
                 + u"%1号室"_s.arg(rng.bounded(1, 12) * 100 + rng.bounded(1, 10));
    str[5] = s(family.kanji) + u'　' + s(given.kanji);
    if (company)
        str[6] = u"株式会社"_s + s(pick(rng, kFamily).kanji) + u"商事"_s;
    str[8] = s(family.kana) + u' ' + s(given.kana);
    const QString area = u"0%1"_s.arg(place.areaCode);
    // Area code, local part and the last four digits add up to ten digits. "03" leaves 4 for the
    // local part, "045" leaves 3 and "0776" leaves 2.
    const int localDigits = 10 - area.size() - 4;
    // The lower bound keeps a leading zero out, so the number prints with exactly localDigits
    // digits: 1000 to 9999 for 4, 10 to 99 for 2.
    const int local = rng.bounded(int(std::pow(10, localDigits - 1)), int(std::pow(10, localDigits)));
    str[9] = area + u'-' + QString::number(local) + u'-' + u"%1"_s.arg(rng.bounded(10000), 4, 10, QLatin1Char('0'));
    // Companies always have a second number, others one time in five. It keeps the area and local
    // part of the first and draws only the last four digits again.
    if (company || rng.bounded(5) == 0)
        str[10] =
            area + u'-' + QString::number(local) + u'-' + u"%1"_s.arg(rng.bounded(10000), 4, 10, QLatin1Char('0'));
    if (rng.bounded(4) != 0)
        str[11] = u"0%1-%2-%3"_s.arg(QList<int>{70, 80, 90}[rng.bounded(3)])
                      .arg(rng.bounded(1000, 10000))
                      .arg(rng.bounded(10000), 4, 10, QLatin1Char('0'));
    if (rng.bounded(3) != 0)
        str[12] = QString::fromLatin1(given.romaji) + u'.' + QString::fromLatin1(family.romaji)
                  + QString::number(rng.bounded(100)) + u'@' + s(pick(rng, kMails));
    if (company)
        str[13] = u"https://www."_s + QString::fromLatin1(family.romaji) + u"-shoji.example.co.jp/"_s;
    // Half of the customers draw a note and three notes in ten are empty, so about 35% end up with
    // text here.
    if (rng.bounded(2) == 0)
        str[14] = s(pick(rng, kNotes));

    const QDate createdDay = created.date();
    const qint64 daysSince = createdDay.daysTo(lastDay);
    // The + 1 makes lastDay itself possible: with 2 days left the draw is 0, 1 or 2. When the
    // customer was created on or after lastDay there is no range to draw from, and the update
    // falls on the day of creation.
    const QDate updated = createdDay.addDays(daysSince > 0 ? rng.bounded(qint64(0), daysSince + 1) : 0);

    // Squaring a value in [0, 1) favours short histories: 0.5 gives a quarter of the rows, 75 of
    // 300. As the value stays below 1, visits stays below kHistoryRows and the row loop below
    // cannot run past the lists.
    const int visits = int(std::pow(rng.generateDouble(), 2) * kHistoryRows);
    QStringList num(kNumberItems), dte(kDateItems), chk(kCheckItems);
    // Agrees with the number of history rows filled below.
    num[0] = numberText(visits, items, 1);
    num[1] = numberText(qint64(rng.bounded(0, 500)) * 1000, items, 2);
    if (rng.bounded(4) == 0)
        num[2] = numberText(rng.bounded(1, 6), items, 3);
    dte[0] = dateText(createdDay);
    dte[1] = dateText(updated);
    // The range is 25,550 days, so the dates run from 1 January 1935 into December 2004.
    dte[2] = dateText(QDate(1935, 1, 1).addDays(rng.bounded(365 * 70)));
    if (rng.bounded(5) == 0)
        dte[3] = dateText(createdDay.addDays(rng.bounded(30, 400)));
    // Only the first four checks are drawn, one in three of them set. The others hold an empty
    // text, not "0".
    for (int i = 0; i < kCheckItems; ++i)
        chk[i] = i < 4 ? (rng.bounded(3) == 0 ? u"1"_s : u"0"_s) : QString();

    CustomerRecord r;
    // Each list becomes one packed text with a cell per line. The lists must keep their full
    // length, since a dropped empty cell would move all cells after it to another item.
    r.qClpAabStr = joinClip(str, ClipForm::Column);
    r.qClpAabNum = joinClip(num, ClipForm::Column);
    r.qClpAabDte = joinClip(dte, ClipForm::Column);
    r.qClpAabChk = joinClip(chk, ClipForm::Column);
    r.qOboe = s(pick(rng, kMemos));
    // Only the path is stored; no image is created for it.
    if (rng.bounded(10) == 0)
        r.qImg = u"C:\\顧客画像\\"_s + str[0] + u".jpg"_s;
    // The same day as dte[1], here as a number instead of formatted text.
    r.lDteUpd = storedDate(updated);

    // History: dated rows from the day the customer came, a visit every few weeks. A record saved from
    // the screens holds all 300 lines of every history column, the unused ones empty.
    QStringList hChk(kHistoryRows), hDte(kHistoryRows), hNum(kHistoryRows);
    std::array<QStringList, kHistoryStringColumns> hStr;
    hStr.fill(QStringList(kHistoryRows));
    // The first history row carries the day of creation.
    QDate day = createdDay;
    // The same code rule as in numberText, worked out once because all history rows share it.
    const int places = items.historyDecimals >= 1 && items.historyDecimals <= 5 ? items.historyDecimals - 1 : 0;
    for (int row = 0; row < visits; ++row) {
        hChk[row] = rng.bounded(10) == 0 ? u"1"_s : u"0"_s;
        hDte[row] = dateText(day);
        // Moved on only after the row is written, by 7 to 44 days, so the dates rise from row to
        // row without duplicates.
        day = day.addDays(rng.bounded(7, 45));
        hStr[0][row] = s(pick(rng, kMenu));
        hStr[1][row] = s(pick(rng, kStaff));
        hStr[2][row] = s(pick(rng, kNotes));
        hStr[3][row] = s(pick(rng, kPayments));
        // Amounts are whole hundreds from 500 to 29,900.
        hNum[row] = formatNumber(QString::number(rng.bounded(5, 300) * 100),
                                 screenNumberFormat(places, items.historySeparators));
    }
    r.qClpAahChk = joinClip(hChk, ClipForm::Column);
    r.qClpAahDte = joinClip(hDte, ClipForm::Column);
    for (int c = 0; c < kHistoryStringColumns; ++c)
        r.qClpAahS[c] = joinClip(hStr[c], ClipForm::Column);
    r.qClpAahNum = joinClip(hNum, ClipForm::Column);

    // One customer in twenty has an entry here: three cells joined as a row, the path first and
    // the other two empty.
    if (rng.bounded(20) == 0)
        r.qClpAai[0] = joinClip({u"C:\\顧客画像\\"_s + str[0] + u"_1.jpg"_s, QString(), QString()}, ClipForm::Row);
    QStringList eStr(kExtendedRows), eNum(kExtendedRows), eDte(kExtendedRows), eChk(kExtendedRows);
    // One customer in four uses the extended rows, and then only the first one or two; the rest
    // stay empty but are still joined, as with the history.
    if (rng.bounded(4) == 0) {
        eStr[0] = u"紹介者："_s + s(pick(rng, kFamily).kanji);
        eStr[1] = s(pick(rng, kNotes));
        eNum[0] = QString::number(rng.bounded(1, 10));
        eDte[0] = dateText(createdDay);
        eChk[0] = u"1"_s;
    }
    r.qClpAaeStr = joinClip(eStr, ClipForm::Column);
    r.qClpAaeNum = joinClip(eNum, ClipForm::Column);
    r.qClpAaeDte = joinClip(eDte, ClipForm::Column);
    r.qClpAaeChk = joinClip(eChk, ClipForm::Column);
    return r;
}

using bench::print;

// One arg call replaces both places of the same marker, so the limit and the default shown cannot
// differ.
void printUsage()
{
    print(u"usage: bench_generate FOLDER [groups 1..%1 (default %1)] [customers per group 0..%2 (default %2)] "
          u"[seed (default 1)]\n"
          u"Fills FOLDER, which must be new, empty or a data folder (only files named mlx30x*), with realistic "
          u"customers; groups that already hold customers are left alone."_s.arg(kGroups)
              .arg(kMaxCustomersPerGroup));
}

// Why the folder must not be written into, or nothing when it is new, empty or holds only data files.
QString unsuitableFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.exists())
        return {};
    if (!info.isDir())
        return u"it is not a folder"_s;
    // Hidden and system entries are listed too, so a folder that merely looks empty is refused as
    // well.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries) {
        // Only the name is compared, not the content. A subfolder is refused whatever its name,
        // and the first unsuitable entry ends the search.
        if (!e.isFile() || !e.fileName().startsWith(u"mlx30x"_s))
            return u"it holds "_s + e.fileName() + u", which is not a data file"_s;
    }
    return {};
}

// A whole number in [low, high] from an argument; nothing for anything else.
std::optional<qint64> number(const QString &text, qint64 low, qint64 high)
{
    // Needed because toLongLong returns 0 for text that is no number, and 0 is a valid customer
    // count and seed.
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok && n >= low && n <= high ? std::optional<qint64>(n) : std::nullopt;
}

} // namespace

// Checks the arguments and the folder before anything is written, then sets up storage and fills
// one group after another. Returns 2 when the call itself is refused and 1 when the work fails.
int main(int argc, char **argv)
{
    storage::DataFolder store; // the data folder the data is generated in
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.contains(u"--help"_s) || args.contains(u"-h"_s)) {
        printUsage();
        return 0;
    }
    // A missing argument takes its default, while one that is present but wrong leaves the
    // optional empty. A typing error therefore ends in the usage text and does not start a full
    // run with the defaults.
    const auto groupsArg = args.size() > 2 ? number(args[2], 1, kGroups) : std::optional<qint64>(kGroups);
    const auto customersArg =
        args.size() > 3 ? number(args[3], 0, kMaxCustomersPerGroup) : std::optional<qint64>(kMaxCustomersPerGroup);
    // Limited to 32 bits, so the conversion to quint32 below loses nothing.
    const auto seedArg = args.size() > 4 ? number(args[4], 0, 0xffffffffLL) : std::optional<qint64>(1);
    // The size is tested first, which makes args[1] valid to read. A leading dash is refused so
    // that an unknown option is not taken for a folder name.
    if (args.size() < 2 || args.size() > 5 || args[1].startsWith(u'-') || !groupsArg || !customersArg || !seedArg) {
        printUsage();
        return 2;
    }
    const QString path = QDir(args[1]).absolutePath();
    const QString folder = path + u'/';
    const int groups = int(*groupsArg);
    const int customers = int(*customersArg);
    const quint32 seed = quint32(*seedArg);
    // Must come before mkpath and the storage setup, so that a refused folder stays as it was.
    if (const QString why = unsuitableFolder(path); !why.isEmpty()) {
        print(u"bench_generate: will not write into "_s + path + u": "_s + why);
        return 2;
    }
    if (!QDir().mkpath(path)) {
        print(u"bench_generate: cannot make the folder "_s + path);
        return 1;
    }

    store.dataFolder = folder;
    store.programFolder = folder;
    store.setConfigurationDefaults();
    // Installed before the storage is loaded, so that a question asked during the setup is
    // answered too and does not hold up the run.
    bench::answerQuestionsByGivingUp(u"bench_generate: "_s);
    if (!loadStorageAtStartup(store)) {
        print(u"the data folder could not be set up: "_s + folder);
        return 1;
    }

    QElapsedTimer total;
    total.start();
    for (int group = 1; group <= groups; ++group) {
        QList<CustomerListEntry> existing;
        if (!loadCustomerList(store, group, {}, existing)) {
            print(u"group %1: the file cannot be read"_s.arg(group));
            return 1;
        }
        // A single customer is enough to skip the group: the count is not compared with the number
        // asked for, and a smaller group is not topped up.
        if (!existing.isEmpty()) {
            print(u"group %1: already holds %2 customers, left alone"_s.arg(group).arg(existing.size()));
            continue;
        }
        QElapsedTimer t;
        t.start();
        // Each group has its own generator, so skipping one does not change the data of the
        // others. Seed 1 gives 1001 for group 1 and 1002 for group 2, seed 2 starts at 2001. For
        // large seeds the product wraps around, which is well defined for unsigned numbers.
        QRandomGenerator rng(seed * 1000 + quint32(group));
        const ItemDefinitions &items = store.config.itemsOfGroup(group);
        // Customers arrive over the years, one every few hours; the identifiers follow the clock.
        QDateTime clock(QDate(2004, 5, 1), QTime(9, 0, 0));
        // A fixed day instead of today's date, so the update dates do not depend on when the
        // program is run.
        const QDate lastDay(2024, 12, 31);
        // One writer per group: opened, given all customers, then committed once after the last of
        // them.
        CustomerWriter writer;
        if (!writer.open(store, group)) {
            print(u"group %1: %2"_s.arg(group).arg(writer.errorText()));
            return 1;
        }
        for (int i = 1; i <= customers; ++i) {
            // Moves on by at least ten minutes and by less than five hours, so no two customers of
            // a group share a time.
            clock = clock.addSecs(rng.bounded(600, 5 * 3600));
            // Has to be set before add, which would otherwise work with the time of the customer
            // before.
            platform::testing::setNow(clock);
            // Each group has a block of serials of the maximum size, whatever number was asked
            // for, so codes do not repeat between groups. With 20,000 per group, the first
            // customer of group 2 is "C020001".
            CustomerRecord r = makeCustomer(rng, (group - 1) * kMaxCustomersPerGroup + i, clock, lastDay, items);
            if (!writer.add(r)) {
                print(u"group %1, customer %2: %3"_s.arg(group).arg(i).arg(writer.errorText()));
                return 1;
            }
        }
        if (!writer.commit()) {
            print(u"group %1: %2"_s.arg(group).arg(writer.errorText()));
            return 1;
        }
        print(u"group %1: %2 customers in %3 s, file %4 MB"_s.arg(group)
                  .arg(customers)
                  .arg(t.elapsed() / 1000.0, 0, 'f', 1)
                  .arg(QFileInfo(store.databasePath(group)).size() / 1e6, 0, 'f', 1));
    }
    print(u"done in %1 s"_s.arg(total.elapsed() / 1000.0, 0, 'f', 1));
    return 0;
}
