/*
 * Checks how mail programs and web pages are launched, using the platform's testing hooks to
 * script the answers to message boxes and to record the boxes shown and the urls opened. The
 * earlier tests call the launch functions directly with an address; the later ones reach them
 * through a menu button, a command code and the text in the basic screen's grid. The hooks are
 * state shared by the whole process, so init clears them before each run, and a test that opens a
 * session clears them again to drop the boxes from opening. Answers have to be scripted before the
 * call that asks.
 */
#include "sessionfixture.h"

#include "app/initialmenu.h"
#include "shell/launching.h"
#include "app/workbench.h"

#include <QToolButton>

#include "grid/grid.h"
#include "platform/launch.h"
#include "screens/basicscreen.h"

using namespace Qt::StringLiterals;
using namespace shell;
using platform::Answer;

// Qt Test runs the private slots. A slot ending in _data fills the table for the slot of the same
// name, which then runs once per row.
class TestLaunching : public QObject
{
    Q_OBJECT

private:
    // Tail shared by the mail and web questions. It begins with two carriage returns, so callers
    // append it with no separator. The boxes are compared as exact text, with \r as the line
    // break.
    static QString sure() { return u"\r\rよろしいですか？\r（必要に応じて、インターネット接続してください）"_s; }

private slots:
    // Runs before every test function and again before every data row, so message counts and
    // recorded urls start from nothing each time.
    void init()
    {
        // Recording is switched on after the reset, and the same pair is repeated in this order
        // wherever a test resets midway.
        platform::testing::reset();
        platform::testing::recordUrls();
    }

    // What the mail program is given for a mail address; an empty url means nothing is opened and the
    // message is the error shown.
    void mailAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("error");
        QTest::newRow("plain") << u"yamada@example.jp"_s << u"mailto:yamada@example.jp"_s << QString();
        // An existing prefix is recognised in any case and passed on as typed, neither lowered nor
        // doubled.
        QTest::newRow("prefix in capitals kept") << u"MAILTO:a@b.jp"_s << u"MAILTO:a@b.jp"_s << QString();
        QTest::newRow("prefix kept") << u"Mailto:a@b.jp"_s << u"Mailto:a@b.jp"_s << QString();
        // The tail mixes ordinary and full-width blanks; both kinds are trimmed.
        QTest::newRow("trailing blanks") << u"a@b.jp 　 "_s << u"mailto:a@b.jp"_s << QString();
        // In a mailto url "?" starts the header fields. Encoded as %3F it stays part of the
        // address, so bcc is not taken as a header; "=" and "@" are left alone.
        QTest::newRow("no header through ?") << u"a@b.jp?bcc=x@y"_s << u"mailto:a@b.jp%3Fbcc=x@y"_s << QString();
        QTest::newRow("no header through &") << u"a@b.jp&cc=x@y"_s << u"mailto:a@b.jp%26cc=x@y"_s << QString();
        // The break is inside the text, so trimming does not touch it; CR, LF, the colon and the
        // blank become %0D, %0A, %3A and %20.
        QTest::newRow("no header through a line break")
            << u"a@b.jp\r\nBcc: x@y"_s << u"mailto:a@b.jp%0D%0ABcc%3A%20x@y"_s << QString();
        // The percent sign itself is encoded: a%41 becomes a%2541, which decodes back to a%41 and
        // not to aA.
        QTest::newRow("percent and fragment") << u"a%41@b.jp#x"_s << u"mailto:a%2541@b.jp%23x"_s << QString();
        // Other characters are encoded byte by byte from UTF-8, so 山 gives %E5%B1%B1.
        QTest::newRow("japanese") << u"山田@例え.jp"_s << u"mailto:%E5%B1%B1%E7%94%B0@%E4%BE%8B%E3%81%88.jp"_s
                                  << QString();
        QTest::newRow("no at sign") << u"foo"_s << QString() << u"メールアドレスが不正です。"_s;
        QTest::newRow("full-width at sign only") << u"a＠b.jp"_s << QString() << u"メールアドレスが不正です。"_s;
        // Trimming comes before the check, so blanks count as a missing address, not an invalid
        // one.
        QTest::newRow("blanks only") << u"  　"_s << QString() << u"メールアドレスがありません。"_s;
        QTest::newRow("empty") << QString() << QString() << u"メールアドレスがありません。"_s;
    }
    void mailAddresses()
    {
        QFETCH(QString, address);
        QFETCH(QString, url);
        QFETCH(QString, error);
        // Yes is scripted for the error rows too. Their single box is the error, which shows that
        // a bad address is turned down before the question is asked.
        platform::testing::scriptAnswers({Answer::Yes});
        const LaunchResult result = startMailer(address);
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, u"■ メーラ起動 ■"_s);
        if (url.isEmpty()) {
            QCOMPARE(result, LaunchResult::Failed);
            QCOMPARE(shown[0].kind, platform::MessageKind::Error);
            QCOMPARE(shown[0].text, error);
            QVERIFY(platform::testing::openedUrls().isEmpty());
        } else {
            QCOMPARE(result, LaunchResult::Opened);
            QCOMPARE(shown[0].kind, platform::MessageKind::Question);
            QCOMPARE(shown[0].text,
                     u"\""_s + storage::trimSpacesRight(address) + u"\"を宛先にしてメーラを起動します。"_s + sure());
            QCOMPARE(platform::testing::openedUrls(), QStringList{url});
        }
    }

    void mailerDeclinedAndFailed()
    {
        platform::testing::scriptAnswers({Answer::No});
        // The second argument is added to the question on a line of its own, before the shared
        // tail.
        QCOMPARE(startMailer(u"a@b.jp"_s, u"（追加）"_s), LaunchResult::Declined);
        QCOMPARE(platform::testing::shownMessages().size(), 1);
        QCOMPARE(platform::testing::shownMessages()[0].text,
                 u"\"a@b.jp\"を宛先にしてメーラを起動します。\r（追加）"_s + sure());
        QVERIFY(platform::testing::openedUrls().isEmpty());

        platform::testing::reset();
        // With false the opening is reported as failed, so after the Yes a warning follows the
        // question.
        platform::testing::recordUrls(false);
        platform::testing::scriptAnswers({Answer::Yes});
        QCOMPARE(startMailer(u"a@b.jp"_s), LaunchResult::Failed);
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1].kind, platform::MessageKind::Warning);
        QCOMPARE(shown[1].text, u"メーラ起動中にエラーが発生した可能性があります。"_s);
    }

    // What the browser is given for a customer's web address; an empty url means the failure warning and
    // nothing opened.
    void webAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("url");
        QTest::newRow("http") << u"http://www.example.jp/"_s << u"http://www.example.jp/"_s;
        QTest::newRow("https in capitals") << u"HTTPS://Example.jp/a?b=c"_s << u"HTTPS://Example.jp/a?b=c"_s;
        QTest::newRow("host only") << u"www.example.jp"_s << u"http://www.example.jp"_s;
        QTest::newRow("host with port and path") << u"example.jp:8080/shop"_s << u"http://example.jp:8080/shop"_s;
        QTest::newRow("trailing blanks") << u"www.example.jp　 "_s << u"http://www.example.jp"_s;
        QTest::newRow("program path") << u"/usr/bin/xterm"_s << QString();
        QTest::newRow("file url") << u"file:///etc/passwd"_s << QString();
        QTest::newRow("script") << u"javascript:alert(1)"_s << QString();
        QTest::newRow("mail address") << u"mailto:a@b.jp"_s << QString();
        QTest::newRow("word") << u"foo"_s << QString();
        QTest::newRow("scheme without host") << u"http://"_s << QString();
        // A break or blank inside the address makes the whole address fail; it is not cut at that
        // point and opened in part.
        QTest::newRow("line break inside") << u"www.example.jp\rfile:///etc/passwd"_s << QString();
        QTest::newRow("blank inside") << u"www.example.jp /etc/passwd"_s << QString();
    }
    void webAddresses()
    {
        QFETCH(QString, address);
        QFETCH(QString, url);
        platform::testing::scriptAnswers({Answer::Yes});
        const LaunchResult result = openCustomerPage(address);
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown[0].title, u"■ Ｗｅｂサイト表示 ■"_s);
        QCOMPARE(shown[0].kind, platform::MessageKind::Question);
        const QString shownAddress = storage::trimSpacesRight(address);
        QCOMPARE(shown[0].text,
                 u"目的のＷｅｂサイト（ホームページ）を表示するため、ブラウザを起動します。\r\rＵＲＬ： "_s
                     + shownAddress + sure());
        // Unlike the mailer, a refused web address is asked about first: the question is box 0 and
        // the warning after the Yes is box 1.
        if (url.isEmpty()) {
            QCOMPARE(result, LaunchResult::Failed);
            QCOMPARE(shown.size(), 2);
            QCOMPARE(shown[1].kind, platform::MessageKind::Warning);
            QCOMPARE(shown[1].text, u"ブラウザ起動中にエラーが発生した可能性があります。"_s);
            QVERIFY(platform::testing::openedUrls().isEmpty());
        } else {
            QCOMPARE(result, LaunchResult::Opened);
            QCOMPARE(shown.size(), 1);
            QCOMPARE(platform::testing::openedUrls(), QStringList{url});
        }
    }

    void emptyWebAddress()
    {
        // No answer is needed, because a blank address ends in an error box before any question.
        // That box has a different title from the question.
        platform::testing::scriptAnswers({});
        QCOMPARE(openCustomerPage(u"  "_s), LaunchResult::Failed);
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, u"■ ブラウザ起動 ■"_s);
        QCOMPARE(shown[0].kind, platform::MessageKind::Error);
        QCOMPARE(shown[0].text, u"ＵＲＬ（Ｗｅｂサイトアドレス）がありません。"_s);
    }

    void makerSite()
    {
        shell::AppSession app;
        app.installation.webSite = u"https://www.example.jp/"_s;
        // The answers are used in order across both calls: No for the first, Yes for the second.
        // Nothing is reset between them, so the second question is shown[1].
        platform::testing::scriptAnswers({Answer::No, Answer::Yes});
        QCOMPARE(openMakerSite(app.installation), LaunchResult::Declined);
        QCOMPARE(platform::testing::shownMessages().size(), 1); // no further box
        QVERIFY(platform::testing::openedUrls().isEmpty());
        QCOMPARE(openMakerSite(app.installation), LaunchResult::Opened);
        QCOMPARE(platform::testing::openedUrls(), QStringList{u"https://www.example.jp/"_s});
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown[1].text,
                 u"ハルカ工房Ｗｅｂサイト（ホームページ）を表示するため、ブラウザを起動します。\r"
                 u"（各種情報のほかに、「修正版・最新版ダウンロード」や「ユーザお問い合わせ」等もご用意しております）"_s
                     + sure());
    }

    // "wef" from the initial menu and "web" from the main window: the same question, the maker's address.
    void makerSiteFromBothWindows()
    {
        shell::AppSession app;
        app.installation.webSite = u"https://www.example.jp/"_s;
        {
            // The inner block destroys the menu, then the workbench whose commands it was given,
            // before the session below is opened.
            Workbench workbench(app);
            InitialMenu menu(app, workbench.commands());
            platform::testing::scriptAnswers({Answer::Yes});
            QTest::mouseClick(menu.findChild<QToolButton *>(u"wef"_s), Qt::LeftButton);
        }
        QCOMPARE(platform::testing::shownMessages().size(), 1);
        QCOMPARE(platform::testing::shownMessages()[0].title, u"■ Ｗｅｂサイト表示 ■"_s);
        QCOMPARE(platform::testing::openedUrls(), QStringList{u"https://www.example.jp/"_s});
        SessionFixture fx;
        QVERIFY(fx.loaded());
        QVERIFY(fx.open());
        // Drops the first half's box and url, so the counts of 1 below belong to "web" alone.
        platform::testing::reset();
        platform::testing::recordUrls();
        // Set after the session is open, so the command has to read the address when it runs.
        fx.appSession().installation.webSite = u"https://www.example.jp/"_s;
        platform::testing::scriptAnswers({Answer::Yes});
        QVERIFY(fx.run(u"web"_s));
        QCOMPARE(platform::testing::shownMessages().size(), 1);
        QCOMPARE(platform::testing::shownMessages()[0].title, u"■ Ｗｅｂサイト表示 ■"_s);
        QCOMPARE(platform::testing::openedUrls(), QStringList{u"https://www.example.jp/"_s});
    }

    // "mil" and "brw" on the basic input screen take the class's mail and web items of the current customer
    // as the screen shows them; an item number outside the string items reads as no address.
    void commandsReadTheBasicScreen_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("firstText");
        QTest::newRow("mail") << u"mil"_s << 13 << u"a@b.jp?cc=x@y"_s << u"mailto:a@b.jp%3Fcc=x@y"_s
                              << u"\"a@b.jp?cc=x@y\"を宛先にしてメーラを起動します。"_s + sure();
        // In the rows with item 0, 37 or -1 the grid still receives a good address, so the
        // "missing" message can only come from the item number.
        QTest::newRow("mail item 0") << u"mil"_s << 0 << u"a@b.jp"_s << QString() << u"メールアドレスがありません。"_s;
        QTest::newRow("mail item 37") << u"mil"_s << 37 << u"a@b.jp"_s << QString()
                                      << u"メールアドレスがありません。"_s;
        QTest::newRow("web")
            << u"brw"_s << 14 << u"www.example.jp"_s << u"http://www.example.jp"_s
            << u"目的のＷｅｂサイト（ホームページ）を表示するため、ブラウザを起動します。\r\rＵＲＬ： www.example.jp"_s
                   + sure();
        QTest::newRow("web item -1") << u"brw"_s << -1 << u"www.example.jp"_s << QString()
                                     << u"ＵＲＬ（Ｗｅｂサイトアドレス）がありません。"_s;
    }
    void commandsReadTheBasicScreen()
    {
        QFETCH(QString, code);
        QFETCH(int, item);
        QFETCH(QString, value);
        QFETCH(QString, url);
        QFETCH(QString, firstText);
        SessionFixture fx;
        QVERIFY(fx.loaded());
        // A reference, so the assignment below changes the fixture's own configuration; it is made
        // before the session opens.
        storage::ItemDefinitions &items = fx.data().config.items[0];
        (code == u"mil"_s ? items.mailItem : items.urlItem) = item;
        QVERIFY(fx.open());
        QVERIFY(fx.run(u"aab"_s));
        // For the valid items the grid row equals the item number, 13 for mail and 14 for web. The
        // row stays the same when the item is out of range.
        const int row = code == u"mil"_s ? 13 : 14;
        // The test writes the value only to the grid, so the command has to pick it up from the
        // screen.
        fx.session().basic()->stringGrid()->setText(1, row, value);
        platform::testing::reset(); // forgets the new customer file's notice of the empty group
        platform::testing::recordUrls();
        platform::testing::scriptAnswers({Answer::Yes});
        QVERIFY(fx.run(code));
        const auto shown = platform::testing::shownMessages();
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown[0].text, firstText);
        QCOMPARE(platform::testing::openedUrls(), url.isEmpty() ? QStringList() : QStringList{url});
    }
};

// The tests build widgets, so the generated main has to create a QApplication. The moc output is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestLaunching)
#include "tst_launching.moc"
