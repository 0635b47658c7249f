/*
 * Checks the help pages and the help window against the program they describe. The pages on disk
 * are compared with the topic table, the command table and the buttons of the extraction window.
 * The window's contents list, search, placement and closing are driven directly, and the ways into
 * the help (the initial menu's button, "hlp" and the dialogs' buttons) are followed to the topic
 * they end on. The tests reach the window through testing::helpWindow(), so what one test leaves
 * open would be seen by the next. Tests that need the main window run over a SessionFixture, and
 * those that open a modal dialog set up a HelpButtonPress first.
 */
#include "sessionfixture.h"

#include "shell/commands.h"
#include "shell/help.h"
#include "platform/widgets.h"
#include "app/initialmenu.h"
#include "app/workbench.h"
#include "features/search/conditioncommands.h"

#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "screens/basicscreen.h"
#include "storage/customerstore.h"
#include "storage/masters.h"

#include <QApplication>
#include <QKeySequence>
#include <QRegularExpression>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace shell;
using platform::Answer;

namespace {

// Presses the help button of the modal dialog that the next command opens, notes the topic the help
// window then shows and whether it can take input (it belongs to the dialog), and closes the dialog.
struct HelpButtonPress
{
    // Stays empty when no dialog, no help button or no help window came, so the test's comparison
    // fails instead of passing by chance.
    QString topic;
    bool ownedByDialog = false;
    QTimer timer;
    // Timer ticks that found no modal dialog.
    int tries = 0;

    // Arms the press at once. The command that opens the dialog does not return until the dialog
    // closes, so the work is done by a timer that ticks in the dialog's own event loop. The
    // handler keeps a pointer to this object, and the timer is a member, so ticks end with the
    // object.
    HelpButtonPress()
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog) {
                // At 5 ms a tick, the 601st empty tick, after about 3 seconds, ends the wait for a
                // dialog that never opens.
                if (++tries > 600)
                    timer.stop();
                return;
            }
            // Stopped before the click, so that no further tick can enter this handler while the
            // click or the closing processes events.
            timer.stop();
            for (auto *button : dialog->findChildren<QPushButton *>()) {
                // The button is found by its caption, mnemonic included; one that the dialog keeps
                // hidden does not count.
                if (button->text() == u"ヘルプ(&H)"_s && button->isVisible()) {
                    button->click();
                    break;
                }
            }
            if (HelpWindow *help = testing::helpWindow()) {
                topic = help->currentTopic();
                ownedByDialog = help->parentWidget() == dialog;
                help->close();
            }
            // Done whether or not a help button was found: without it the dialog's event loop
            // would go on and the test would hang rather than fail.
            dialog->reject();
        });
        timer.start();
    }
};

} // namespace

// Qt Test calls init() and cleanup() around each test function, and again around each row of its
// data.
class TestHelp : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Several tests count the messages shown, so those of an earlier test must be gone.
        platform::testing::reset();
        platform::testing::scriptAnswers();
        // Set again each time because missingHelp() points the help at another folder.
        testing::setHelpFolder(QStringLiteral(KURAMASU_HELP));
    }
    void cleanup()
    {
        // Deleted rather than closed, so that missingHelp(), which expects no window at all, does
        // not find an earlier one.
        if (HelpWindow *w = testing::helpWindow())
            delete w;
    }

    // Every topic a window asks for has its page, with a title and the window's name in it; the help
    // window opens on it.
    void everyTopicHasItsPage_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("title");
        for (const HelpTopic &t : helpTopics())
            QTest::newRow(qPrintable(t.code)) << t.code << t.title;
    }
    void everyTopicHasItsPage()
    {
        QFETCH(QString, topic);
        QFETCH(QString, title);
        const QString path = QStringLiteral(KURAMASU_HELP) + u'/' + helpPageName(topic);
        QVERIFY2(QFile::exists(path), qPrintable(path));
        // The topic code sits between a fixed prefix and suffix: "fst" gives "mlx30fst.htm".
        QCOMPARE(helpPageName(topic), u"mlx30"_s + topic + u".htm"_s);
        const QString pageTitle = helpPageTitle(path);
        QVERIFY(!pageTitle.isEmpty());
        QVERIFY2(pageTitle.contains(title), qPrintable(pageTitle));
        showHelp(topic);
        HelpWindow *window = testing::helpWindow();
        QVERIFY(window);
        QCOMPARE(window->currentTopic(), topic);
        auto *page = window->findChild<QTextBrowser *>(u"helpPage"_s);
        QCOMPARE(page->documentTitle(), pageTitle);
        for (const QString &section : {u"概要"_s, u"画面の各部"_s})
            QVERIFY2(page->toPlainText().contains(section), qPrintable(section));
        QCOMPARE(window->findChild<QListWidget *>(u"helpContents"_s)->currentItem()->text(), pageTitle);
        // A missing folder or page would have been reported as a message, as missingHelp() shows.
        QVERIFY(platform::testing::shownMessages().isEmpty());
    }

    // The folder holds the pages of the topics and nothing else.
    void noPageWithoutTopic()
    {
        QStringList expected;
        for (const HelpTopic &t : helpTopics())
            expected.append(helpPageName(t.code));
        // The lists are compared position by position and the folder is read in name order. A
        // missing page, a stray file or a topic listed twice all make them differ.
        expected.sort();
        QCOMPARE(QDir(QStringLiteral(KURAMASU_HELP)).entryList(QDir::Files, QDir::Name), expected);
    }

    // The help opens beside the window it was asked from and closes on Escape.
    void besideItsOwnerAndEscapeCloses()
    {
        QWidget owner;
        // Kept off the corner of the work area, so that a help window left at that corner cannot
        // pass for one placed beside its owner.
        owner.setGeometry(QRect(platform::workArea().topLeft() + QPoint(10, 20), QSize(120, 90)));
        owner.show();
        owner.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&owner));
        showHelp(u"fst"_s);
        // The window may be deleted when it closes; the guarded pointer then turns null, which the
        // last check accepts as closed.
        QPointer<HelpWindow> window = testing::helpWindow();
        QVERIFY(window);
        QWidget expected;
        // The same placement is worked out for a widget of the same size, and its position is the
        // one to compare with.
        expected.resize(window->size());
        platform::placeBeside(&expected, &owner);
        QCOMPARE(window->pos(), expected.pos());
        QVERIFY(window->pos() != platform::workArea().topLeft());
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Sent to the search field, so the key has to close the window from a child that has its
        // own key handling.
        QTest::keyClick(window->findChild<QLineEdit *>(u"helpSearch"_s), Qt::Key_Escape);
        QTRY_VERIFY(!window || !window->isVisible());
    }

    // The typed text narrows the contents list. The count must lie between one and fewer than all
    // topics, which rules out both a search that finds nothing and one that filters nothing.
    void contentsAndSearch()
    {
        showHelp(u"fst"_s);
        HelpWindow *window = testing::helpWindow();
        auto *contents = window->findChild<QListWidget *>(u"helpContents"_s);
        QCOMPARE(contents->count(), int(helpTopics().size()));
        window->findChild<QLineEdit *>(u"helpSearch"_s)->setText(u"最適化"_s);
        QVERIFY(contents->count() >= 1);
        QVERIFY(contents->count() < int(helpTopics().size()));
        QStringList titles;
        for (int i = 0; i < contents->count(); ++i)
            titles.append(contents->item(i)->text());
        QVERIFY2(titles.contains(u"「初期メニュ」のヘルプ"_s), qPrintable(titles.join(u',')));
        // Choosing an entry of the contents shows its page.
        window->findChild<QLineEdit *>(u"helpSearch"_s)->clear();
        // Each entry carries its topic code in Qt::UserRole. Were the entry not back in the list
        // after clearing the search, the topic would still be "fst" and the check below would
        // fail.
        for (int i = 0; i < contents->count(); ++i) {
            if (contents->item(i)->data(Qt::UserRole).toString() == u"srt"_s)
                contents->setCurrentRow(i);
        }
        QCOMPARE(window->currentTopic(), u"srt"_s);
    }

    // The search folds as the find does: width, kana type and case do not count, in the contents as in
    // the page.
    void searchIgnoresWidthKanaAndCase_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written"); // as the pages write it
        QTest::addColumn<QString>("topic");   // a page that holds it
        QTest::newRow("full-width Latin") << u"ＣＳＶ"_s << u"CSV"_s << u"tio"_s;
        QTest::newRow("lower case") << u"csv"_s << u"CSV"_s << u"tio"_s;
        QTest::newRow("half-width katakana") << u"ﾏｽﾀ"_s << u"マスタ"_s << u"msc"_s;
        QTest::newRow("hiragana for katakana") << u"ますた"_s << u"マスタ"_s << u"msc"_s;
    }
    // The text as the pages write it gives the reference list, and the typed variant must give the
    // same topics in the same order. The reference must be shorter than the full list, or a search
    // that ignored its text would pass too.
    void searchIgnoresWidthKanaAndCase()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QString, topic);
        showHelp(topic);
        HelpWindow *window = testing::helpWindow();
        auto *contents = window->findChild<QListWidget *>(u"helpContents"_s);
        auto *search = window->findChild<QLineEdit *>(u"helpSearch"_s);
        const auto listed = [&] {
            QStringList codes;
            for (int i = 0; i < contents->count(); ++i)
                codes.append(contents->item(i)->data(Qt::UserRole).toString());
            return codes;
        };
        search->setText(written);
        const QStringList asWritten = listed();
        QVERIFY(asWritten.contains(topic));
        QVERIFY(asWritten.size() < int(helpTopics().size()));
        search->setText(typed);
        QCOMPARE(listed(), asWritten);
        // Enter selects the place in the page that is shown.
        QTest::keyClick(search, Qt::Key_Return);
        // The selection holds the page's own spelling, not the typed one: "csv" selects "CSV".
        QCOMPARE(window->findChild<QTextBrowser *>(u"helpPage"_s)->textCursor().selectedText(), written);
    }

    // Every key a page's key table names is a key of the program: a shortcut of the command table or a key
    // that the grids and windows handle themselves; a key said to show "this window" opens the page's own
    // window.
    void namedKeysExist_data()
    {
        QTest::addColumn<QString>("topic");
        for (const HelpTopic &t : helpTopics())
            QTest::newRow(qPrintable(t.code)) << t.code;
    }
    // Works on the page's HTML source: a key row is two plain cells, the keys and their
    // description. Rows with further tags inside a cell are not matched and so not checked.
    void namedKeysExist()
    {
        QFETCH(QString, topic);
        // Keys that are accepted without an entry in the command table.
        static const QStringList windowKeys = {u"Enter"_s,  u"Tab"_s,       u"Shift+Tab"_s, u"Esc"_s,
                                               u"Space"_s,  u"F2"_s,        u"↑"_s,         u"↓"_s,
                                               u"PageUp"_s, u"PageDown"_s,  u"Ctrl+Home"_s, u"Ctrl+End"_s,
                                               u"Ctrl+A"_s, u"Ctrl+C"_s,    u"Ctrl+V"_s,    u"Alt+各ボタンの英字"_s,
                                               u"Ctrl+Tab"_s, u"Ctrl+Shift+Tab"_s};
        // The window a command opens where its code is not the page's topic.
        static const QHash<QString, QString> opens = {{u"prn"_s, u"pra"_s}};
        QFile file(QStringLiteral(KURAMASU_HELP) + u'/' + helpPageName(topic));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(file.readAll());
        static const QRegularExpression row(u"<tr><td>([^<]*)</td><td>([^<]*)</td></tr>"_s);
        for (auto m = row.globalMatch(page); m.hasNext();) {
            const QRegularExpressionMatch r = m.next();
            const QString description = r.captured(2);
            // One cell may name several keys, parted by a slash or by blanks before an arrow or a
            // "P": "PageUp PageDown" gives "PageUp" and "PageDown". The lookahead leaves that
            // character with its key.
            for (const QString &key : r.captured(1).split(QRegularExpression(u"\\s*/\\s*|\\s+(?=[↑↓P])"_s))) {
                const QKeySequence sequence = QKeySequence::fromString(key, QKeySequence::PortableText);
                const CommandInfo *command = nullptr;
                for (const CommandInfo &c : commandTable()) {
                    // A page may name a menu item instead of a key, so the mnemonic and the
                    // trailing dots are taken off: "検索(&F)..." is compared as "検索".
                    const QString caption = QString(c.menuCaption).remove(QRegularExpression(u"\\(&.\\)|\\.\\.\\.$"_s));
                    // The tests for empty values keep a text that is no key from matching a
                    // command without a shortcut, and an empty text from matching a command
                    // without a caption.
                    if ((!sequence.isEmpty() && c.shortcut != QKeyCombination() && QKeySequence(c.shortcut) == sequence)
                        || (!c.menuCaption.isEmpty() && caption == key))
                        command = &c;
                }
                QVERIFY2(command || windowKeys.contains(key), qPrintable(topic + u": "_s + key));
                if (description == u"この画面を表示します。"_s) {
                    QVERIFY2(command, qPrintable(topic + u": "_s + key));
                    // A command absent from the map stands for its own topic; "prn" is looked up
                    // as "pra".
                    QCOMPARE(opens.value(command->code, command->code), topic);
                }
            }
        }
    }

    // The extraction window's page names each of its buttons, and names no button the window lacks.
    void extractionPageNamesItsButtons()
    {
        // The buttons exist once the window is built, so it is neither shown nor given any rows.
        grid::Grid list;
        ExtractionWindow window(list, {});
        QStringList buttons;
        for (const QPushButton *b : window.findChildren<QPushButton *>())
            buttons.append(b->text());
        // Makes sure the captions really were collected before they are compared.
        QVERIFY(buttons.contains(u"vCard出力"_s));
        QFile file(QStringLiteral(KURAMASU_HELP) + u'/' + helpPageName(u"scf"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Captions hold a plain "&" before their mnemonic, which HTML writes as an entity.
        const QString page = QString::fromUtf8(file.readAll()).replace(u"&amp;"_s, u"&"_s);
        QStringList named;
        static const QRegularExpression term(u"<dt>([^<]*)</dt>"_s);
        for (auto m = term.globalMatch(page); m.hasNext();)
            named += m.next().captured(1).split(u'・');
        // Order does not matter, but number does: a button named twice on the page fails.
        buttons.sort();
        named.sort();
        QCOMPARE(named, buttons);
    }

    void missingHelp_data()
    {
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<QString>("text");
        QTest::newRow("no folder")
            << false
            << u"ヘルプファイル（「mlx30-help」）が見つかりません。\r\r『クラマス 3.0』を再インストールしてください。"_s;
        QTest::newRow("no page")
            << true << u"ヘルプファイル（「mlx30-help」）に、トピック（「mlx30fst.htm」）が見つかりません。"_s;
    }
    // Either failure must end in exactly one warning and no help window.
    void missingHelp()
    {
        QFETCH(bool, folderExists);
        QFETCH(QString, text);
        QTemporaryDir dir;
        // The temporary folder is empty, so it gives the missing page; "none" inside it is never
        // created, so it gives the missing folder.
        testing::setHelpFolder(folderExists ? dir.path() : dir.filePath(u"none"_s));
        showHelp(u"fst"_s);
        QVERIFY(!testing::helpWindow());
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, u"■ ヘルプ ■"_s);
        QCOMPARE(shown[0].kind, platform::MessageKind::Warning);
        QCOMPARE(shown[0].text, text);
    }

    void initialMenuHelpButton()
    {
        // No session is started and no storage loaded here: the button has to work from the menu
        // alone.
        shell::AppSession app;
        Workbench workbench(app);
        InitialMenu menu(app, workbench.commands());
        QTest::mouseClick(menu.findChild<QToolButton *>(u"help"_s), Qt::LeftButton);
        QVERIFY(testing::helpWindow());
        QCOMPARE(testing::helpWindow()->currentTopic(), u"fst"_s);
    }

    // "hlp" (F1) takes the topic of the visible screen.
    void helpOfTheVisibleScreen_data()
    {
        QTest::addColumn<QString>("screen");
        for (const char *code : {"aas", "aab", "aah", "aai", "aae"})
            QTest::newRow(code) << QString::fromLatin1(code);
    }
    void helpOfTheVisibleScreen()
    {
        QFETCH(QString, screen);
        SessionFixture fx;
        QVERIFY(fx.loaded());
        QVERIFY(fx.open());
        // "aas" is the screen already visible after open(), so it needs no command.
        if (screen != u"aas"_s)
            QVERIFY(fx.run(screen));
        QVERIFY(fx.run(u"hlp"_s));
        QVERIFY(testing::helpWindow());
        QCOMPARE(testing::helpWindow()->currentTopic(), screen);
        // The command was triggered through its menu item, so its key is checked separately.
        QCOMPARE(fx.window()->actionsFor(u"hlp"_s).first()->shortcut(), QKeySequence(Qt::Key_F1));
    }

    // The help buttons of the dialogs open their own topic, in a help window that belongs to the dialog
    // (so that it takes input while the dialog runs).
    void helpButtonsOfDialogs_data()
    {
        // The command code and the topic differ for some dialogs: "fdx" opens the one whose topic
        // is "flx".
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("topic");
        QTest::newRow("find") << u"fnd"_s << u"fnd"_s;
        QTest::newRow("sort") << u"srt"_s << u"srt"_s;
        QTest::newRow("multi-select") << u"fdx"_s << u"flx"_s;
        QTest::newRow("master call") << u"msc"_s << u"msc"_s;
        QTest::newRow("master edit") << u"mse"_s << u"mse"_s;
        QTest::newRow("condition search") << u"sch"_s << u"sch"_s;
    }
    void helpButtonsOfDialogs()
    {
        QFETCH(QString, code);
        QFETCH(QString, topic);
        SessionFixture fx;
        QVERIFY(fx.loaded());
        // True for "msc" and "mse", which need a stored master, a customer and an active cell to
        // be called from.
        const bool master = code.startsWith(u"ms"_s);
        if (master) {
            // The master of string item 1, called from its cell on the basic input screen.
            QVERIFY(storage::saveMaster(fx.data().database(0), 101, {u"東京"_s, u"大阪"_s}));
            storage::CustomerRecord created;
            QVERIFY(storage::createCustomerFile(fx.data(), 1, created));
        }
        // Opened after the master and the customer are stored, so that the session starts with
        // both on file.
        QVERIFY(fx.open());
        if (master) {
            QVERIFY(fx.run(u"aab"_s));
            grid::setActiveCell(*fx.session().basic()->stringGrid(), 1, 1);
        }
        // Must exist before the command runs: run() comes back only when the dialog has been
        // closed, and by then the results are in.
        HelpButtonPress press;
        QVERIFY(fx.run(code));
        QCOMPARE(press.topic, topic);
        QVERIFY(press.ownedByDialog);
    }
};

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
