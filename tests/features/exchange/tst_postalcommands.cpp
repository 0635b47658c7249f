// zp1 and zp2 in the real main window over a postal file built from the excerpt of Japan Post's list:
// the questions, one match written, several through the selection window (chosen or cancelled), the
// prefecture and full-width switches, the messages when nothing matches or the file cannot be read; and
// the address filled as the postal code is typed, when 初期値設定 asks for it.
#include "shell/sessionfixture.h"

#include "features/settings/initialvalueswindow.h"

#include "exchange/postal.h"
#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "platform/settingsstore.h"
#include "screens/basicscreen.h"
#include "shell/selectionwindows.h"
#include "shell/state.h"
#include "storage/customerstore.h"

#include "storageresult.h"

#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>

using namespace Qt::StringLiterals;
using namespace shell;
using platform::Answer;

namespace {

constexpr int kZipRow = 3; // the zip and address items of a new data folder
constexpr int kAddressRow = 4;

} // namespace

// Each data row runs against a fresh session: init builds the fixture and a hook that plays the
// user in the selection window. A test then writes the postal file, fills the items, queues the
// answer to the question and runs the command. The order matters, because question and window are
// dealt with inside run().
class TestPostalCommands : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SessionFixture> m_fx;
    // The hook reads this when the window opens, not when it is installed, so a test sets it after
    // init and before the command or the typing.
    int m_hookRow = 0; // 0: cancel the selection window, -1: press Escape in it, else choose this row
    // Filled by the hook: first the window's heading, then its prompt, then one entry per row.
    // Index 0 is thus the heading and mid(2) the choices; it stays empty when no window opened.
    QStringList m_offered;

    grid::Grid *strings() { return m_fx->session().basic()->stringGrid(); }

    // Writes the list plus two extra rows under the given name into the data folder, locked with
    // the installation's current postal password. A failing QVERIFY leaves only this helper; the
    // calling test goes on and fails later at its own checks.
    void writePostalFile(const QString &name)
    {
        QFile list(QStringLiteral(KURAMASU_TEST_DATA) + u"/postal/KEN_ALL.CSV"_s);
        QVERIFY(list.open(QIODevice::ReadOnly));
        QList<exchange::PostalRow> rows = exchange::readPostalList(list.readAll()).rows;
        // Both extra addresses begin with an ideographic space (U+3000), and the second comes back
        // without it in the expected results. The first brings an apostrophe into the data, the
        // second an address too long for the item once its prefecture is included.
        rows << exchange::PostalRow{u"1000009"_s, QString(QChar(0x3000)) + u"東京都千代田区O'Hara"_s}
             << exchange::PostalRow{u"6040924"_s,
                                    QString(QChar(0x3000)) + u"京都府京都市中京区木屋町通二条下る一之船入町"_s};
        QString error;
        QVERIFY2(succeeded(exchange::writePostalDatabase(m_fx->dataFolder() + name,
                                                         m_fx->appSession().installation.postalPassword, rows),
                           error),
                 qPrintable(error));
    }

private slots:
    void init()
    {
        m_fx = std::make_unique<SessionFixture>();
        QVERIFY(m_fx->loaded());
        m_hookRow = 0;
        m_offered.clear();
        // Stands in for the user whenever a modal window opens during a command. Message boxes do
        // not come this way; they are answered by queueAnswer. A window of another type fails the
        // QVERIFY.
        shell::testing::setModalWindowHook([this](QDialog *window) {
            auto *select = qobject_cast<SingleSelectWindow *>(window);
            QVERIFY(select);
            // Row 0 of the grid holds the heading, so the choices start at row 1 and m_hookRow = 2
            // means the second choice.
            m_offered << select->grid()->text(1, 0) << select->prompt();
            for (int row = 1; row <= select->grid()->maxRows(); ++row)
                m_offered << select->grid()->text(1, row);
            if (m_hookRow > 0) {
                select->grid()->setActiveCell(1, m_hookRow);
                select->decide();
            } else if (m_hookRow < 0) {
                // Sent as a real key press to the grid, so the window's own handling of Escape is
                // tested too; the branch below closes the window directly.
                QTest::keyClick(select->grid(), Qt::Key_Escape);
            } else {
                select->reject();
            }
        });
        // A default record becomes customer 1 before the session is opened, so there is a customer
        // to work on when the last command of init has run.
        storage::CustomerRecord r;
        QVERIFY(storage::createCustomerFile(m_fx->data(), 1, r));
        QVERIFY(m_fx->open(true));
        QVERIFY(m_fx->run(u"aab"_s));
    }
    void cleanup()
    {
        // The hook captures this test object and is taken away first, so nothing that happens
        // while the session is torn down can reach it.
        shell::testing::setModalWindowHook({});
        // Destroyed here and not by the assignment in init, which would build the new fixture
        // while the old one was still alive.
        m_fx.reset();
    }

    void zipToAddress_data()
    {
        QTest::addColumn<QString>("zip");
        QTest::addColumn<bool>("prefecture");
        // Goes into m_hookRow. In the rows with a single match no window opens and the 0 has no
        // effect.
        QTest::addColumn<int>("choose");
        QTest::addColumn<QString>("address"); // what the address item holds afterwards
        QTest::newRow("full-width with hyphen") << u"〒１００－０００１"_s << true << 0 << u"東京都千代田区千代田"_s;
        QTest::newRow("without the prefecture") << u"100-0001"_s << false << 0 << u"千代田区千代田"_s;
        // A code of three digits must still lead to an address: 060 alone gives the ward in
        // Sapporo.
        QTest::newRow("three digits padded") << u"060"_s << true << 0 << u"北海道札幌市中央区"_s;
        QTest::newRow("several, the second chosen") << u"604-8091"_s << false << 2 << u"京都市中京区亀屋町"_s;
        QTest::newRow("several, cancelled") << u"604-8091"_s << false << 0 << QString();
    }
    void zipToAddress()
    {
        QFETCH(QString, zip);
        QFETCH(bool, prefecture);
        QFETCH(int, choose);
        QFETCH(QString, address);
        writePostalFile(u"zip23.mde"_s);
        // The switch is a number, -1 for on and 0 for off.
        m_fx->data().general.addPrefecture = prefecture ? -1 : 0;
        strings()->setText(1, kZipRow, zip);
        m_hookRow = choose;
        // Queued before run(), since the question is asked and answered inside it.
        platform::testing::queueAnswer(Answer::Yes);
        QVERIFY(m_fx->run(u"zp1"_s));
        // value(0) below gives an empty message if none was shown, so the comparison fails instead
        // of reading past the end of the list.
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.value(0).title, u"■ 郵便番号→住所変換 ■"_s);
        // The question quotes the code as it stands in the item: the full-width row expects
        // full-width digits here, though the lookup understands them as 100-0001.
        QCOMPARE(shown.value(0).text, u"郵便番号（"_s + zip + u"）より住所を変換します。\r\rよろしいですか？"_s);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(strings()->text(1, kAddressRow), address);
        // Only the command's own write counts as a change. The cancelled row expects false
        // although the test has just put a code into the grid with setText.
        QCOMPARE(m_fx->session().editState().isModified(), !address.isEmpty());
        if (zip.startsWith(u"604"_s)) // the selection window offered both, with its heading and prompt
            QCOMPARE(m_offered, (QStringList{u"住所選択"_s, u" 住所を選択してください。"_s, u"京都市中京区下丸屋町"_s,
                                             u"京都市中京区亀屋町"_s}));
    }

    // An address longer than the item's 40 bytes is cut at a whole character, and the user is told what
    // could not be written.
    void aLongAddressIsNotCutSilently_data()
    {
        QTest::addColumn<bool>("prefecture");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("warning"); // empty: none
        // Each character takes two bytes. With the prefecture the address has 22 characters, 44
        // bytes; 20 of them fill the 40 bytes, and the last two, 入町, are named in the warning.
        // Without the prefecture 19 characters make 38 bytes, and nothing is cut.
        QTest::newRow("with the prefecture, 44 bytes")
            << true << u"京都府京都市中京区木屋町通二条下る一之船"_s
            << u"住所が「住所１」の長さをこえるため、最後の「入町」は書き込めませんでした。\r\r"
               u"必要なときは、続きを別の項目に入力してください。"_s;
        QTest::newRow("without it, 38 bytes") << false << u"京都市中京区木屋町通二条下る一之船入町"_s << QString();
    }
    void aLongAddressIsNotCutSilently()
    {
        QFETCH(bool, prefecture);
        QFETCH(QString, written);
        QFETCH(QString, warning);
        writePostalFile(u"zip23.mde"_s);
        m_fx->data().general.addPrefecture = prefecture ? -1 : 0;
        strings()->setText(1, kZipRow, u"604-0924"_s);
        // One answer is enough for both rows: the question takes it, and the warning that may
        // follow needs none.
        platform::testing::queueAnswer(Answer::Yes);
        QVERIFY(m_fx->run(u"zp1"_s));
        QCOMPARE(strings()->text(1, kAddressRow), written);
        QVERIFY(m_fx->session().editState().isModified());
        const auto shown = platform::testing::shownMessages();
        // The question is message 0, so a warning is message 1. The size is compared first, which
        // keeps at(1) within the list.
        QCOMPARE(shown.size(), warning.isEmpty() ? 1 : 2);
        if (!warning.isEmpty()) {
            QCOMPARE(shown.at(1).title, u"■ 郵便番号→住所変換 ■"_s);
            QCOMPARE(shown.at(1).kind, platform::MessageKind::Warning);
            QCOMPARE(shown.at(1).text, warning);
        }
    }

    void addressToZip_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("fullWidth");
        QTest::addColumn<int>("choose");
        QTest::addColumn<QString>("zip");
        // The "1F" at the end of the typed address must not prevent the match, and a single match
        // is written without a window.
        QTest::newRow("one match") << u"東京都千代田区丸の内グラントウキョウノースタワー1F"_s << false << 0
                                   << u"100-6690"_s;
        // With the switch on, digits and hyphen are both written in full width: 522-0317 becomes
        // ５２２－０３１７.
        QTest::newRow("full width") << u"滋賀県犬上郡多賀町一円"_s << true << 0 << u"５２２－０３１７"_s;
        QTest::newRow("an apostrophe") << u"東京都千代田区O'Hara"_s << false << 0 << QString(); // stops at "O"
        // A place name without prefecture and city is enough to search by; row 1 of the window is
        // then written.
        QTest::newRow("several, the first chosen") << u"丸の内"_s << false << 1 << u"100-0005"_s;
    }
    void addressToZip()
    {
        QFETCH(QString, address);
        QFETCH(bool, fullWidth);
        QFETCH(int, choose);
        QFETCH(QString, zip);
        writePostalFile(u"zip23.mde"_s);
        m_fx->data().general.fullWidthZip = fullWidth ? -1 : 0;
        strings()->setText(1, kAddressRow, address);
        m_hookRow = choose;
        platform::testing::queueAnswer(Answer::Yes);
        QVERIFY(m_fx->run(u"zp2"_s));
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.value(0).title, u"■ 住所→郵便番号変換 ■"_s);
        // Only the fixed end of the question is compared; what comes before the closing bracket
        // differs from row to row.
        QVERIFY(shown.value(0).text.endsWith(u"）より郵便番号を変換します。\r\r（データ内容やＰＣ（パソコン）によっては"
                                             u"、処理に時間がかかる場合があります）"
                                             u"\r\rよろしいですか？"_s));
        QCOMPARE(strings()->text(1, kZipRow), zip);
        // No notice may be left in the main window once the command is through, also when the
        // choice was cancelled.
        QCOMPARE(m_fx->session().window()->noticeText(), QString());
        if (zip.isEmpty()) // "東京都千代田区" matches several, and the test cancels the window
            QCOMPARE(m_offered.value(0), u"郵便番号選択"_s);
    }

    void messages_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("file"); // the postal file there is
        // Set after the postal file has been written, so the file keeps the fixture's password and
        // the command tries this one. The row that finds an address therefore needs pw to equal
        // the fixture's password.
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        const QString pw = u"fcy92tuk"_s;
        // Blanks alone count as no postal code.
        QTest::newRow("no zip") << u"zp1"_s << u"  "_s << QString() << u"zip23.mde"_s << pw
                                << u"郵便番号がありません。"_s;
        // A bare block number has no place name to search by. It gets its own message, different
        // from the one for an address that is searched for and not found.
        QTest::newRow("no address") << u"zp2"_s << QString() << u"１丁目"_s << u"zip23.mde"_s << pw
                                    << u"正規の住所がありません。"_s;
        QTest::newRow("unknown zip") << u"zp1"_s << u"9999999"_s << QString() << u"zip23.mde"_s << pw
                                     << u"郵便番号に合う住所が見つかりませんでした。"_s;
        QTest::newRow("unknown address") << u"zp2"_s << QString() << u"大阪府"_s << u"zip23.mde"_s << pw
                                         << u"住所に合う郵便番号が見つかりませんでした。"_s;
        // With only the older file name present, the lookup must fall back to it. The empty
        // message stands for success.
        QTest::newRow("zip21 when zip23 is missing")
            << u"zp1"_s << u"5220317"_s << QString() << u"zip21.mde"_s << pw << QString();
        QTest::newRow("no file")
            << u"zp1"_s << u"1000001"_s << QString() << QString() << pw
            << u"ファイルエラーのため、住所変換できません。\r（郵便番号データ zip23.mde はコマンド "
               u"kuramasu-zipdb で日本郵便の KEN_ALL.CSV から作成し、プログラムのフォルダに置きます。）"_s;
        // A file that is there but does not open with the password is reported as a file error,
        // without the hint on how to create it.
        QTest::newRow("wrong password") << u"zp2"_s << QString() << u"東京都"_s << u"zip23.mde"_s << u"other"_s
                                        << u"ファイルエラーのため、郵便番号変換できません。"_s;
    }
    void messages()
    {
        QFETCH(QString, code);
        QFETCH(QString, zip);
        QFETCH(QString, address);
        QFETCH(QString, file);
        QFETCH(QString, password);
        QFETCH(QString, message);
        if (!file.isEmpty())
            writePostalFile(file);
        m_fx->appSession().installation.postalPassword = password;
        strings()->setText(1, kZipRow, zip);
        strings()->setText(1, kAddressRow, address);
        platform::testing::queueAnswer(Answer::Yes);
        QVERIFY(m_fx->run(code));
        const auto shown = platform::testing::shownMessages();
        // Success is checked against the address of the zip21 row, so a further row with an empty
        // message would have to expect the same address.
        if (message.isEmpty()) {
            QCOMPARE(shown.size(), 1); // the question alone
            QCOMPARE(strings()->text(1, kAddressRow), u"滋賀県犬上郡多賀町一円"_s);
        } else {
            // Only the last message is compared, so it makes no difference whether a question came
            // before it. After any of these messages the record must count as unchanged.
            QCOMPARE(shown.constLast().text, message);
            QVERIFY(!m_fx->session().editState().isModified());
        }
        m_fx->appSession().installation.postalPassword = u"fcy92tuk"_s;
    }

    // 初期値設定's "住所を自動入力": the seventh digit typed into the postal code item fills an empty
    // address item through the same lookup as zp1, without its question; nothing else is written or marked
    // as changed, and no message stops the typing where nothing comes of it.
    void addressWhileTyping_data()
    {
        QTest::addColumn<QString>("stored"); // the per-user switch as stored; empty: never set
        QTest::addColumn<QString>("file");   // the postal file there is
        QTest::addColumn<QString>("zipBefore");
        QTest::addColumn<QString>("addressBefore");
        QTest::addColumn<QString>("typed");   // keys at the end of the postal code; "ime:" input-method text
        QTest::addColumn<int>("choose");      // the choice window: -1 Escape, else the row chosen
        QTest::addColumn<QString>("address"); // the address item afterwards
        QTest::addColumn<QString>("offered"); // the choice window's entries; empty: no window
        QTest::addColumn<QString>("message"); // a message box; empty: none
        QTest::addColumn<QString>("status");  // the status line afterwards
        const QString zip23 = u"zip23.mde"_s;
        // The choices joined with "|", as the test joins m_offered. They carry the prefecture
        // because this test leaves addPrefecture as the fixture has it.
        const QString kyoto = u"京都府京都市中京区下丸屋町|京都府京都市中京区亀屋町"_s;
        // A user who has never set the switch gets the same as one who has turned it off: no
        // lookup.
        QTest::newRow("switch never set") << QString() << zip23 << QString() << QString() << u"100-0001"_s << 0
                                          << QString() << QString() << QString() << QString();
        QTest::newRow("switch off") << u"0"_s << zip23 << QString() << QString() << u"1000001"_s << 0 << QString()
                                    << QString() << QString() << QString();
        QTest::newRow("on, empty address") << u"1"_s << zip23 << QString() << QString() << u"100-0001"_s << 0
                                           << u"東京都千代田区千代田"_s << QString() << QString() << QString();
        QTest::newRow("on, full width through the input method")
            << u"1"_s << zip23 << QString() << QString() << u"ime:１００－０００１"_s << 0 << u"東京都千代田区千代田"_s
            << QString() << QString() << QString();
        // Digits are counted, not characters: "522-031" has seven characters but six digits, and
        // the typed 7 completes the code.
        QTest::newRow("on, the seventh digit after six already there")
            << u"1"_s << zip23 << u"522-031"_s << QString() << u"7"_s << 0 << u"滋賀県犬上郡多賀町一円"_s << QString()
            << QString() << QString();
        // The seven digits are put in by setText, which starts no lookup, and the typed 2 makes
        // eight, which is no postal code. The address stays empty.
        QTest::newRow("on, an eighth digit") << u"1"_s << zip23 << u"100-0001"_s << QString() << u"2"_s << 0
                                             << QString() << QString() << QString() << QString();
        QTest::newRow("on, address already typed") << u"1"_s << zip23 << QString() << u"大阪市"_s << u"100-0001"_s << 0
                                                   << u"大阪市"_s << QString() << QString() << QString();
        QTest::newRow("several, the second chosen") << u"1"_s << zip23 << QString() << QString() << u"604-8091"_s << 2
                                                    << u"京都府京都市中京区亀屋町"_s << kyoto << QString() << QString();
        QTest::newRow("several, Escape") << u"1"_s << zip23 << QString() << QString() << u"604-8091"_s << -1
                                         << QString() << kyoto << QString() << QString();
        QTest::newRow("a long address, cut and told")
            << u"1"_s << zip23 << QString() << QString() << u"6040924"_s << 0
            << u"京都府京都市中京区木屋町通二条下る一之船"_s << QString()
            << u"住所が「住所１」の長さをこえるため、最後の「入町」は書き込めませんでした。\r\r"
               u"必要なときは、続きを別の項目に入力してください。"_s
            << QString();
        // zp1 shows this same text in a message box; while typing it goes to the status line, so
        // no box has to be closed.
        QTest::newRow("unknown code") << u"1"_s << zip23 << QString() << QString() << u"999-9999"_s << 0 << QString()
                                      << QString() << QString() << u"郵便番号に合う住所が見つかりませんでした。"_s;
        // Where zp1 reports a file error, typing stays silent: neither a message nor a status
        // text.
        QTest::newRow("no postal file") << u"1"_s << QString() << QString() << QString() << u"100-0001"_s << 0
                                        << QString() << QString() << QString() << QString();
    }
    void addressWhileTyping()
    {
        QFETCH(QString, stored);
        QFETCH(QString, file);
        QFETCH(QString, zipBefore);
        QFETCH(QString, addressBefore);
        QFETCH(QString, typed);
        QFETCH(int, choose);
        QFETCH(QString, address);
        QFETCH(QString, offered);
        QFETCH(QString, message);
        QFETCH(QString, status);
        if (!file.isEmpty())
            writePostalFile(file);
        // An empty value leaves the key unwritten, so that the program's default decides.
        if (!stored.isEmpty())
            platform::writeSetting(platform::userkeys::kAddressWhileTyping, stored);
        strings()->setText(1, kZipRow, zipBefore);
        strings()->setText(1, kAddressRow, addressBefore);
        m_hookRow = choose;

        grid::Grid *g = strings();
        g->setFocus();
        grid::setActiveCell(*g, 1, kZipRow);
        // Moves the caret behind the digits already there; otherwise the 7 of the "522-031" row
        // might not land at the end.
        QTest::keyClick(g, Qt::Key_End);
        if (typed.startsWith(u"ime:"_s)) {
            // Input-method text goes to the cell's editor and arrives in one piece, so all seven
            // digits come at once and not key by key. mid(4) drops the "ime:" mark.
            QInputMethodEvent event;
            event.setCommitString(typed.mid(4));
            QCoreApplication::sendEvent(g->editor(), &event);
        } else {
            QTest::keyClicks(g, typed);
        }
        // The lookup waits until the keystroke is through: what it marks is its own.
        QCOMPARE(g->text(1, kAddressRow), addressBefore);
        QVERIFY(m_fx->session().editState().isModified()); // the typing
        // Clears the mark left by the typing, so that a mark found after the wait can only come
        // from the lookup.
        m_fx->session().editState().setModified(false);
        // Lets the event loop run, so the postponed lookup takes place here, along with any
        // selection window and the hook that answers it.
        QTest::qWait(50);

        QCOMPARE(g->text(1, kAddressRow), address);
        // The code stays exactly as typed; full-width digits are not rewritten to half width.
        QCOMPARE(g->text(1, kZipRow), QString(zipBefore + typed).remove(u"ime:"_s));
        // True only if the lookup filled the item. It stays false after Escape, for an unknown
        // code and for an address that was already there.
        QCOMPARE(m_fx->session().editState().isModified(), address != addressBefore);
        // Skips heading and prompt. If no window opened, the list is empty and the join gives an
        // empty string, which matches the rows that offer nothing.
        QCOMPARE(m_offered.mid(2).join(u'|'), offered);
        const auto shown = platform::testing::shownMessages();
        // Unlike zp1, the lookup asks no question, so a row without a warning expects no message
        // at all.
        QCOMPARE(shown.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QCOMPARE(shown.constFirst().text, message);
        QCOMPARE(m_fx->session().window()->statusText(), status);
        // The cell being typed in stays active, so the user can go on from there.
        QCOMPARE(g->activeRow(), kZipRow);
    }

    // The switch in 初期値設定: shown from the user's store, stored there by 決定 and nowhere else (the
    // shared general settings file keeps its 22 bytes).
    void addressWhileTypingSwitch()
    {
        // Starts from 1, so that the window must read the stored value to show it, and the click
        // has a visible effect.
        platform::writeSetting(platform::userkeys::kAddressWhileTyping, u"1"_s);
        // Read inside a lambda so that the file is closed again before the window opens. If it
        // cannot be opened the result is empty, and the size check catches that.
        const QByteArray generalBefore = [&] {
            QFile f(m_fx->data().generalSettingsPath());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QCOMPARE(generalBefore.size(), 22);
        // Replaces the hook from init, which accepts nothing but the selection window; init
        // installs its own again for the next test.
        shell::testing::setModalWindowHook([](QDialog *window) {
            auto *w = qobject_cast<InitialValuesWindow *>(window);
            QVERIFY(w);
            grid::Grid *general = w->grid(InitialValuesWindow::GeneralTab);
            const int row = InitialValuesWindow::AddressWhileTypingRow;
            QCOMPARE(general->text(0, row), u"郵便番号入力"_s);
            QCOMPARE(general->text(2, row), u"住所を自動入力"_s);
            QVERIFY(!general->isRowHidden(row));
            QCOMPARE(general->text(1, row), u"1"_s);
            // One click turns the value from 1 to 0 and marks the window as changed. Nothing is
            // checked in the store until decide() has run.
            general->clickCell(1, row);
            QCOMPARE(general->text(1, row), u"0"_s);
            QVERIFY(w->changed());
            w->decide();
        });
        QVERIFY(m_fx->run(u"ini"_s));
        QCOMPARE(platform::readSetting(platform::userkeys::kAddressWhileTyping), u"0"_s);
        // Opened anew after the command and compared byte for byte, so a switch written into the
        // shared file would show even if the size stayed the same.
        QFile f(m_fx->data().generalSettingsPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), generalBefore);
    }

    // No: nothing is looked up or written.
    void declined()
    {
        // The postal file is there and holds the code, so the answer No is the one thing that can
        // keep the address empty.
        writePostalFile(u"zip23.mde"_s);
        strings()->setText(1, kZipRow, u"1000001"_s);
        platform::testing::queueAnswer(Answer::No);
        QVERIFY(m_fx->run(u"zp1"_s));
        QCOMPARE(strings()->text(1, kAddressRow), QString());
        QVERIFY(!m_fx->session().editState().isModified());
    }
};

// The tests need real widgets, focus and key events, hence the main function with a full
// QApplication.
QTEST_MAIN(TestPostalCommands)
#include "tst_postalcommands.moc"
