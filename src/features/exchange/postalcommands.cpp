#include "postalcommands.h"

#include "shell/commands.h"
#include "shell/mainwindow.h"
#include "shell/selectionwindows.h"
#include "shell/state.h"
#include "shell/waitmessage.h"
#include "shell/worksession.h"

#include "exchange/postal.h"
#include "grid/editstate.h"
#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "platform/errors.h"
#include "platform/installdirs.h"
#include "platform/message.h"
#include "platform/settingsstore.h"
#include "screens/basicscreen.h"
#include "storage/cp932.h"
#include "storage/datastore.h"
#include "storage/values.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace shell {

namespace {

struct PostalItems
{
    grid::Grid *strings = nullptr;
    int zipRow = 0;
    int addressRow = 0;
    QString zipHeading;
    QString addressHeading;
};

PostalItems postalItems(WorkSession &session)
{
    const storage::ItemDefinitions &items = session.dataFolder().config.itemsOfClass(session.classNumber());
    grid::Grid *strings = session.basic()->stringGrid();
    strings->commitEdit();
    return {strings, items.zipItem, items.addressItem, items.heading(items.zipItem), items.heading(items.addressItem)};
}

QString postalFile(const WorkSession &session)
{
    return exchange::postalDatabasePath(session.dataFolder().programFolder,
                                        platform::installedDataFolder(QCoreApplication::applicationDirPath()));
}

// The file error, and how to make the file when there is none.
void tellFileError(const WorkSession &session, const QString &title, const QString &text)
{
    QString message = text;
    const QString file = postalFile(session);
    if (!QFileInfo::exists(file))
        message += u"\r（郵便番号データ zip23.mde はコマンド kuramasu-zipdb で日本郵便の KEN_ALL.CSV から作成し、"
                   u"プログラムのフォルダに置きます。）"_s;
    platform::ask(platform::MessageKind::Error, title, message);
}

// The chosen text into a string item: what the cell cannot hold is cut at a whole character, as typing
// would, so the customer file always stays savable, and the user is told what was left out (a long
// address of Kyoto's streets is longer than the item). Counts as an edit.
void writeItem(WorkSession &session, grid::Grid *strings, int row, const QString &text, const QString &title,
               const QString &what, const QString &heading)
{
    const int maxBytes = strings->cellStyle(1, row).maxBytes;
    const QString fitting = maxBytes > 0 ? storage::cp932::truncateToBytes(text, maxBytes) : text;
    {
        grid::EditState::Guard guard(strings->editState());
        strings->setText(1, row, fitting);
    }
    session.editState().markModified();
    if (fitting.size() < text.size())
        platform::ask(platform::MessageKind::Warning, title,
                      what + u"が「"_s + heading + u"」の長さをこえるため、最後の「"_s + text.mid(fitting.size())
                          + u"」は書き込めませんでした。\r\r必要なときは、続きを別の項目に入力してください。"_s);
}

void backToTheGrid(grid::Grid *strings, int row)
{
    if (row >= 1 && row <= strings->maxRows())
        grid::setActiveCell(*strings, 1, row);
    strings->setFocus(Qt::OtherFocusReason);
}

// One entry as it is, several through the single-select window; empty when the user chose none.
QString chooseOne(MainWindow *window, const QStringList &entries, const QString &heading, const QString &prompt)
{
    if (entries.size() == 1)
        return entries.constFirst();
    SingleSelectRequest request;
    request.row = 1;
    request.columns = 1;
    request.rows = int(entries.size());
    request.body = entries.join(u"\r\n"_s) + u"\r\n"_s;
    request.headings = heading;
    request.prompt = prompt;
    selectOne(request, window);
    return request.chosen ? request.text : QString();
}

// The digits of a postal code text, full-width ones included: "〒１００－０００１" has seven.
int zipDigitCount(const QString &text)
{
    int count = 0;
    for (const QChar c : text)
        if ((c >= u'0' && c <= u'9') || (c >= QChar(0xFF10) && c <= QChar(0xFF19)))
            ++count;
    return count;
}

constexpr int kZipDigits = 7;

// The address while typing, once the seventh digit is in: only into an empty address item, quietly when
// there is nothing to write (no postal file, no address for the code, a file that cannot be read: the user
// is typing, so no message box stops them; the status line says why nothing came), with the choice window
// when several addresses match. The postal code stays the active cell, and the focus goes back to it when
// a window closes.
void fillAddressWhileTyping(WorkSession &session)
{
    const storage::ItemDefinitions &items = session.dataFolder().config.itemsOfClass(session.classNumber());
    grid::Grid *strings = session.basic()->stringGrid();
    const int zipRow = items.zipItem;
    const int addressRow = items.addressItem;
    if (zipRow == addressRow || addressRow < 1 || addressRow > strings->maxRows())
        return;
    // The user may have typed on before this ran.
    const QString zip = strings->text(1, zipRow);
    if (zipDigitCount(zip) != kZipDigits || !strings->text(1, addressRow).trimmed().isEmpty())
        return;
    const QString file = postalFile(session);
    if (!QFileInfo::exists(file))
        return;
    MainWindow *window = session.window();
    QStringList addresses;
    storage::Result read;
    {
        WaitMessage wait(window);
        read = exchange::addressesForZip(file, session.appSession().installation.postalPassword, zip,
                                         session.dataFolder().general.addPrefecture != 0, addresses);
    }
    if (!read) {
        if (!read.isNotFound())
            window->setStatusText(StatusMode::Normal, u"ファイルエラーのため、住所変換できません。"_s);
        return;
    }
    if (addresses.isEmpty()) {
        window->setStatusText(StatusMode::Normal, u"郵便番号に合う住所が見つかりませんでした。"_s);
        return;
    }
    const QString chosen = chooseOne(window, addresses, u"住所選択"_s, u" 住所を選択してください。"_s);
    if (!chosen.isEmpty())
        writeItem(session, strings, addressRow, chosen, u"郵便番号→住所変換"_s, u"住所"_s, items.heading(addressRow));
}

// Watches the basic screen's string grid for the seventh digit typed into the postal code item. A typed
// character notes the digits the code had before it; the text change it brings says whether it made the
// seventh. Pasting and the program's own writes note nothing, and a character the cell refuses changes
// nothing, so its note is taken over by the next one typed. The lookup runs once the keystroke is through,
// so that a choice window never opens inside the editor's key handling.
void watchZipTyping(WorkSession &session)
{
    grid::Grid *strings = session.basic()->stringGrid();
    auto digitsBefore = std::make_shared<int>(-1);
    const auto zipRow = [&session] { return session.dataFolder().config.itemsOfClass(session.classNumber()).zipItem; };
    QObject::connect(strings, &grid::Grid::characterTyped, strings, [=](const QString &typed) {
        const bool atZip = strings->activeCol() == 1 && strings->activeRow() == zipRow();
        *digitsBefore = atZip && zipDigitCount(typed) > 0 ? zipDigitCount(strings->text(1, zipRow())) : -1;
    });
    QObject::connect(strings, &grid::Grid::textChanged, strings, [=, &session](int col, int row) {
        const int before = std::exchange(*digitsBefore, -1);
        if (col != 1 || row != zipRow() || before < 0 || before >= kZipDigits
            || zipDigitCount(strings->text(col, row)) != kZipDigits)
            return;
        if (!platform::readSwitch(platform::userkeys::kAddressWhileTyping))
            return;
        QTimer::singleShot(0, strings, [&session] { fillAddressWhileTyping(session); });
    });
}

} // namespace

void zipToAddress(WorkSession &session)
{
    const QString title = u"郵便番号→住所変換"_s;
    const PostalItems p = postalItems(session);
    const QString zip = storage::trimSpacesRight(p.strings->text(1, p.zipRow));
    if (zip.isEmpty()) {
        platform::ask(platform::MessageKind::Warning, title, u"郵便番号がありません。"_s);
        backToTheGrid(p.strings, p.zipRow);
        return;
    }
    if (platform::ask(platform::MessageKind::Question, title,
                      u"郵便番号（"_s + zip + u"）より住所を変換します。\r\rよろしいですか？"_s,
                      platform::Buttons::YesNo)
        != platform::Answer::Yes) {
        backToTheGrid(p.strings, p.zipRow);
        return;
    }
    MainWindow *window = session.window();
    WaitMessage wait(window);
    QStringList addresses;
    const storage::Result read =
        exchange::addressesForZip(postalFile(session), session.appSession().installation.postalPassword, zip,
                                  session.dataFolder().general.addPrefecture != 0, addresses);
    wait.done();
    if (!read) {
        tellFileError(session, title, u"ファイルエラーのため、住所変換できません。"_s);
    } else if (addresses.isEmpty()) {
        platform::ask(platform::MessageKind::Warning, title, u"郵便番号に合う住所が見つかりませんでした。"_s);
    } else {
        const QString chosen = chooseOne(window, addresses, u"住所選択"_s, u" 住所を選択してください。"_s);
        if (!chosen.isEmpty())
            writeItem(session, p.strings, p.addressRow, chosen, title, u"住所"_s, p.addressHeading);
    }
    backToTheGrid(p.strings, p.addressRow);
}

void addressToZip(WorkSession &session)
{
    const QString title = u"住所→郵便番号変換"_s;
    const PostalItems p = postalItems(session);
    const QString part = exchange::addressSearchPart(p.strings->text(1, p.addressRow));
    if (part.isEmpty()) {
        platform::ask(platform::MessageKind::Warning, title, u"正規の住所がありません。"_s);
        backToTheGrid(p.strings, p.addressRow);
        return;
    }
    if (platform::ask(platform::MessageKind::Question, title,
                      u"住所（"_s + part + u"）より郵便番号を変換します。\r\r"_s
                          + u"（データ内容やＰＣ（パソコン）によっては、処理に時間がかかる場合があります）\r\r"_s
                          + u"よろしいですか？"_s,
                      platform::Buttons::YesNo)
        != platform::Answer::Yes) {
        backToTheGrid(p.strings, p.addressRow);
        return;
    }
    MainWindow *window = session.window();
    WaitMessage wait(window);
    window->showNotice(u" 変換中です（処理にしばらく時間がかかります）・・・"_s);
    QStringList entries;
    const storage::Result read =
        exchange::zipsForAddress(postalFile(session), session.appSession().installation.postalPassword, part,
                                 session.dataFolder().general.fullWidthZip != 0, u"  "_s, entries);
    window->showNotice(QString());
    wait.done();
    if (!read) {
        tellFileError(session, title, u"ファイルエラーのため、郵便番号変換できません。"_s);
    } else if (entries.isEmpty()) {
        platform::ask(platform::MessageKind::Warning, title, u"住所に合う郵便番号が見つかりませんでした。"_s);
    } else {
        const QString chosen = chooseOne(window, entries, u"郵便番号選択"_s, u" 郵便番号を選択してください。"_s);
        if (!chosen.isEmpty())
            writeItem(session, p.strings, p.zipRow, chosen.left(8), title, u"郵便番号"_s, p.zipHeading);
    }
    backToTheGrid(p.strings, p.zipRow);
}

void registerPostalCommands(CommandDispatcher &commands, WorkSession &session)
{
    commands.setHandler(u"zp1"_s, [&session](const CommandContext &) { zipToAddress(session); });
    commands.setHandler(u"zp2"_s, [&session](const CommandContext &) { addressToZip(session); });
    watchZipTyping(session);
}

} // namespace shell
