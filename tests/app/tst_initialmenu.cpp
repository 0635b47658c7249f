/*
 * Runs the start-up menu of the program under Qt Test, without showing real message boxes or
 * folder dialogs. Each test builds a Workbench and an InitialMenu over one session object, queues
 * the answers and folder paths the code under test will ask for, then calls the menu or clicks its
 * buttons. The outcome is read back from the startRequested signal, the recorded messages and the
 * session. Answers are used up in the order they were queued, so a script must match the questions
 * one for one. A few tests at the end call the forced exit, the close question, the gradients and
 * the start sequence directly.
 */
#include "shell/dialogs.h"
#include "shell/gradient.h"
#include "app/initialmenu.h"
#include "shell/state.h"
#include "app/workbench.h"
#include "storage/datastore.h"
#include "storage/keyderivation.h"
#include "storage/startup.h"

#include "platform/filedialogs.h"
#include "platform/message.h"
#include "platform/settingsstore.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcutEvent>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace shell;
using platform::Answer;

class TestInitialMenu : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // The menu works on this very object, not on a copy: networkButtonProbesAgain() and
    // forcedResetLoop() read the changed data folder back from it. Settings a test needs must be
    // made here before the menu is built or probed.
    shell::AppSession m_app;

    // The returned path ends in a slash because the tests, like the session's data folder, join
    // file names to it by plain concatenation. Calling it again for an existing folder does no
    // harm, as mkpath then succeeds without change.
    QString folder(const QString &name)
    {
        const QString path = m_dir->filePath(name) + u'/';
        QDir().mkpath(path);
        return path;
    }
    // Leaves an empty file, cutting an existing one to nothing. A failed QVERIFY here returns from
    // this helper only: the test is marked as failed, but the calling function runs on.
    static void touch(const QString &path)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // A widget that does not exist counts as disabled. A check for true therefore also proves that
    // the name is right, while a check for false does not.
    static bool enabled(InitialMenu &menu, const QString &name)
    {
        QWidget *w = menu.findChild<QWidget *>(name);
        return w && w->isEnabled();
    }

private slots:
    // Runs before every test function and every data row, so no answers, messages, folders or
    // session values carry over from the one before. Replacing m_dir deletes the previous
    // temporary folder with its files.
    void init()
    {
        platform::testing::reset();
        platform::testing::resetFileDialogs();
        m_dir = std::make_unique<QTemporaryDir>();
        // The user settings go to a file in the temporary folder, so a run neither reads nor
        // changes the settings of the person running it.
        platform::setSettingsFile(m_dir->filePath(u"user.ini"_s));
        m_app = shell::AppSession{};
        m_app.data.programFolder = folder(u"program"_s);
        // Program folder and data folder are the same by default. Tests about a shared or a
        // missing data folder change one or both of them afterwards.
        m_app.data.dataFolder = m_app.data.programFolder;
    }

    void captionsAndTooltips_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("start") << u"start"_s << u"『クラマス』稼動(&S)"_s << u"『クラマス』を稼動します"_s;
        QTest::newRow("exit") << u"exit"_s << u"『クラマス』終了(&X)"_s << u"『クラマス』を稼動せずに終了します"_s;
        QTest::newRow("network") << u"network"_s << u"ネットワーク設定(&N)"_s
                                 << u"ネットワークのパスを設定及び変更します"_s;
        QTest::newRow("conversion")
            << u"conversion"_s << u"コンバージョン(&V)"_s
            << u"『クラマス 2.0』のデータを『クラマス 3.0』のデータに変換して取り込み、その後『クラマス』を稼動します"_s;
        QTest::newRow("compact") << u"compact"_s << u"ＤＢ最適化(&C)"_s
                                 << u"ＤＢ（データベース）ファイルのパフォーマンスを向上させるよう最適化します"_s;
        QTest::newRow("backup") << u"backup"_s << u"一括バックアップ(&B)"_s
                                << u"『クラマス』に関するデータファイルを外部メディアに一括バックアップします"_s;
        QTest::newRow("restore") << u"restore"_s << u"一括リストア(&R)"_s
                                 << u"外部メディアにバックアップしてあったデータファイルを一括リストア（復元）します"_s;
        // The first column is the object name the button is looked up by, and it need not match
        // the row's label: here the row is "web" and the button "wef", and the version button
        // below is "ver".
        QTest::newRow("web") << u"wef"_s << u"Ｗｅｂサイト表示(&W)"_s
                             << u"ハルカ工房Ｗｅｂサイト（ホームページ）を表示します"_s;
        QTest::newRow("help") << u"help"_s << u"ヘルプ(&H)"_s << u"「初期メニュ」のヘルプを表示します"_s;
        QTest::newRow("version") << u"ver"_s << u"バージョン情報(&A)"_s
                                 << u"『クラマス』のバージョン情報を表示します"_s;
    }
    void captionsAndTooltips()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, tooltip);
        Workbench workbench(m_app);
        InitialMenu menu(m_app, workbench.commands());
        auto *button = menu.findChild<QToolButton *>(name);
        QVERIFY(button);
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->toolTip(), tooltip);
        QCOMPARE(menu.windowTitle(), u"『クラマス 3.0』 初期メニュ"_s);
        QCOMPARE(menu.findChild<QPushButton *>(u"sl1"_s)->text(), u"グループ選択(&G)"_s);
        QCOMPARE(menu.findChild<QLabel *>(u"lastGroup"_s)->text(), u"＜前回終了時のグループ＞"_s);
        QCOMPARE(menu.minimumSize(), menu.maximumSize()); // fixed size
    }

    // The two conditions are crossed because they act on different widgets: the operating mode
    // decides the network button alone, and the common file decides compaction, backup and the two
    // group controls.
    void enabling_data()
    {
        QTest::addColumn<bool>("network");
        QTest::addColumn<bool>("commonExists");
        QTest::newRow("standalone, new folder") << false << false;
        QTest::newRow("standalone, with data") << false << true;
        QTest::newRow("network, new folder") << true << false;
        QTest::newRow("network, with data") << true << true;
    }
    void enabling()
    {
        QFETCH(bool, network);
        QFETCH(bool, commonExists);
        m_app.installation.mode = network ? OperatingMode::Network : OperatingMode::Standalone;
        // An empty file is enough, since the enabling depends on the file being there and not on
        // its content.
        if (commonExists)
            touch(m_app.data.dataFolder + u"mlx30x00.mdb"_s);
        // With no answer queued, any question the probe asked would be counted as unexpected. The
        // zero checked at the end thus proves that even a new folder without data is accepted
        // silently.
        platform::testing::scriptAnswers({});
        Workbench workbench(m_app);
        InitialMenu menu(m_app, workbench.commands());
        QVERIFY(menu.probeCommonDatabase());
        QCOMPARE(enabled(menu, u"network"_s), network);
        for (const QString &name : {u"compact"_s, u"backup"_s, u"sl1"_s, u"lastGroup"_s})
            QVERIFY2(enabled(menu, name) == commonExists, qPrintable(name));
        for (const QString &name :
             {u"start"_s, u"exit"_s, u"conversion"_s, u"restore"_s, u"wef"_s, u"help"_s, u"ver"_s})
            QVERIFY2(enabled(menu, name), qPrintable(name));
        QCOMPARE(platform::testing::unexpectedQuestions(), 0);
    }

    // While the menu waits, the keys of the common file and of the last group's file are derived in the
    // background; starting work then finds them ready.
    void probingPreparesTheKeysOfStartingWork()
    {
        platform::testing::scriptAnswers({});
        QVERIFY(storage::loadStorageAtStartup(m_app.data));
        // Set before the probe, because the probe picks the files to prepare from it: file 0, the
        // common one, and file 4 for this group.
        m_app.currentGroup = 4;
        // The loading above has already worked with the files, so its keys must be dropped first.
        // Otherwise the probe could find them ready and the count below would not rise by two.
        storage::keys::testing::forgetKeys();
        const int before = storage::keys::testing::derivations();
        Workbench workbench(m_app);
        InitialMenu menu(m_app, workbench.commands());
        QVERIFY(menu.probeCommonDatabase());
        // The derivations run in the background, so the count is final only after this wait.
        storage::keys::testing::waitForPrefetches();
        QCOMPARE(storage::keys::testing::derivations() - before, 2);
        const QByteArray password = m_app.data.password.toUtf8();
        for (int file : {0, 4}) {
            const QByteArray salt = storage::keys::fileSalt(m_app.data.databasePath(file)).value_or(QByteArray());
            // The key handed out is compared with one computed directly from the same password and
            // salt. This shows that the prepared key belongs to the right file, and the count
            // checked after the loop shows that asking for it started no new derivation.
            QCOMPARE(storage::keys::fileKey(password, salt),
                     storage::keys::pbkdf2Sha1(password, salt, storage::keys::rounds, storage::keys::keySize));
        }
        QCOMPARE(storage::keys::testing::derivations() - before, 2); // taken from the prefetch
        QCOMPARE(platform::testing::unexpectedQuestions(), 0);
    }

    // The probe keeps failing: OK twice resets the folder and probes again; Cancel ends the program.
    void forcedResetLoop()
    {
        m_app.data.programFolder = m_dir->filePath(u"missing-program/"_s);
        m_app.data.dataFolder = m_dir->filePath(u"missing-data/"_s);
        // Three rounds of two questions each. No declines the first question of a round, then Ok
        // accepts the forced reset and probes again, twice, and the Cancel of the third round
        // gives up. The queue must be empty at the end, so a round more or less fails the test.
        platform::testing::scriptAnswers({Answer::No, Answer::Ok, Answer::No, Answer::Ok, Answer::No, Answer::Cancel});
        Workbench workbench(m_app);
        InitialMenu menu(m_app, workbench.commands());
        QSignalSpy started(&menu, &InitialMenu::startRequested);
        QVERIFY(!menu.probeCommonDatabase());
        QCOMPARE(menu.outcome(), StartMode::Exit);
        QCOMPARE(started.size(), 1);
        QCOMPARE(started[0][0].value<StartMode>(), StartMode::Exit);
        int resets = 0;
        // The comparison adds 1 for each message with this title. The reset message of the
        // cancelled round counts too, which makes three for only two resets carried out.
        for (const auto &m : platform::testing::shownMessages())
            resets += m.title == u"■ ネットワークパス強制変更 ■";
        QCOMPARE(resets, 3);
        QCOMPARE(platform::testing::pendingAnswers(), 0);
        QCOMPARE(m_app.data.dataFolder, m_app.data.programFolder);
    }

    // The mnemonic acts as a click does, at once: no 100 ms of the button shown pressed first.
    void mnemonicsActAtOnce_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mode");
        QTest::newRow("稼動 Alt+S") << u"start"_s << int(Qt::Key_S) << int(StartMode::Start);
        QTest::newRow("終了 Alt+X") << u"exit"_s << int(Qt::Key_X) << int(StartMode::Exit);
    }
    void mnemonicsActAtOnce()
    {
        QFETCH(QString, button);
        QFETCH(int, key);
        QFETCH(int, mode);
        Workbench workbench(m_app);
        InitialMenu menu(m_app, workbench.commands());
        menu.probeCommonDatabase();
        QSignalSpy started(&menu, &InitialMenu::startRequested);
        auto *b = menu.findChild<QToolButton *>(button);
        // Qt derives this shortcut from the ampersand in the caption: "(&S)" gives Alt+S. A
        // caption changed without its ampersand would lose the key.
        QCOMPARE(b->shortcut(), QKeySequence(Qt::AltModifier | Qt::Key(key)));
        // The event is built by hand and sent straight to the button, so the test needs neither a
        // visible window nor keyboard focus. sendEvent returns only after the button has handled
        // it, and false marks the shortcut as unambiguous.
        QShortcutEvent mnemonic(b->shortcut(), 0, false);
        QCoreApplication::sendEvent(b, &mnemonic);
        QCOMPARE(started.size(), 1); // no event has run since: nothing waited for a timer
        QCOMPARE(int(started[0][0].value<StartMode>()), mode);
    }

    void startAndExitButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("mode");
        QTest::newRow("start") << u"start"_s << int(StartMode::Start);
        QTest::newRow("exit") << u"exit"_s << int(StartMode::Exit);
    }
    void startAndExitButtons()
    {
        QFETCH(QString, button);
        QFETCH(int, mode);
        Workbench workbench(m_app);
        InitialMenu menu(m_app, workbench.commands());
        menu.probeCommonDatabase();
        QSignalSpy started(&menu, &InitialMenu::startRequested);
        QTest::mouseClick(menu.findChild<QToolButton *>(button), Qt::LeftButton);
        QCOMPARE(started.size(), 1);
        QCOMPARE(int(started[0][0].value<StartMode>()), mode);
        // Only starting leaves the menu open with a waiting text. The menu is disabled meanwhile,
        // so further clicks on its buttons cannot request a second start.
        if (StartMode(mode) == StartMode::Start) {
            QCOMPARE(menu.findChild<QStatusBar *>(u"statusBar"_s)->currentMessage(),
                     u"『クラマス』を稼働中です。しばらくお待ちください…"_s);
            QVERIFY(!menu.isEnabled());
        }
    }

    void conversionEntryWithoutPreviousData()
    {
        const QString empty = folder(u"old-empty"_s);
        platform::testing::queuePath(empty);
        // The chosen folder has no file of the previous program, so the menu asks whether to pick
        // another. No ends the loop, and the empty string returned means that no conversion was
        // chosen.
        platform::testing::scriptAnswers({Answer::No});
        Workbench workbench(m_app);
        InitialMenu menu(m_app, workbench.commands());
        QCOMPARE(menu.askConversionFolder(), QString());
        // value(0) gives a default object when nothing was recorded, so a missing request fails
        // the comparison instead of reading past the end of the list.
        QCOMPARE(platform::testing::fileDialogRequests().value(0).prompt,
                 u"『クラマス 2.0』（旧『クラマス』）の存在するフォルダを指定してください。\r"
                 u"（コンバージョンは、通常は一番最初に一回のみ実行します）"_s);
        const auto m = platform::testing::shownMessages().value(0);
        QCOMPARE(m.title, u"■ コンバージョン ■"_s);
        QCOMPARE(m.kind, platform::MessageKind::Warning);
        QCOMPARE(m.text, u"指定したフォルダ（「"_s + empty
                             + u"」）には、『クラマス 2.0』（旧『クラマス』）のファイルが存在しません。\r\r"
                               u"もう一度、『クラマス 2.0』（旧『クラマス』）の存在するフォルダを指定しますか？"_s);
    }

    void conversionEntryPicksAgainAndStarts()
    {
        const QString empty = folder(u"old-empty"_s);
        const QString old = folder(u"old"_s);
        touch(old + u"mlx20_00.mdb"_s);
        platform::testing::queuePath(empty);
        platform::testing::queuePath(m_dir->filePath(u"old"_s)); // without separator, as the browser returns it
        // The first Yes picks again after the empty folder, the second confirms the conversion
        // once the folder with the old file is found. The signal must then carry that folder with
        // its closing slash, although the queued path has none.
        platform::testing::scriptAnswers({Answer::Yes, Answer::Yes});
        Workbench workbench(m_app);
        InitialMenu menu(m_app, workbench.commands());
        QSignalSpy started(&menu, &InitialMenu::startRequested);
        QTest::mouseClick(menu.findChild<QToolButton *>(u"conversion"_s), Qt::LeftButton);
        QCOMPARE(started.size(), 1);
        QCOMPARE(started[0][0].value<StartMode>(), StartMode::ConvertThenStart);
        QCOMPARE(started[0][1].toString(), old);
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1].kind, platform::MessageKind::Question);
        QCOMPARE(shown[1].text, u"コンバージョン実行後、『クラマス』を稼動します。\r\rよろしいですか？"_s);
        QCOMPARE(menu.findChild<QStatusBar *>(u"statusBar"_s)->currentMessage(),
                 u"コンバージョン準備中です。しばらくお待ちください…"_s);
    }

    void networkButtonProbesAgain()
    {
        m_app.installation.mode = OperatingMode::Network;
        const QString shared = folder(u"shared"_s);
        touch(shared + u"mlx30x00.mdb"_s);
        Workbench workbench(m_app);
        InitialMenu menu(m_app, workbench.commands());
        // Queued before the probe but meant for the click: in this state the probe asks nothing,
        // as the "network, new folder" row of enabling() shows.
        platform::testing::scriptAnswers({Answer::Yes});
        menu.probeCommonDatabase();
        QVERIFY(!enabled(menu, u"backup"_s));
        platform::testing::queuePath(m_dir->filePath(u"shared"_s));
        QTest::mouseClick(menu.findChild<QToolButton *>(u"network"_s), Qt::LeftButton);
        // The click alone has to change the data folder, add the closing slash and probe again.
        // The test makes no second call to probeCommonDatabase() before it looks at the buttons.
        QCOMPARE(m_app.data.dataFolder, shared);
        QVERIFY(enabled(menu, u"backup"_s));
        QVERIFY(enabled(menu, u"sl1"_s));
    }

    void forcedExitRunsTheClosePath()
    {
        int closePathRuns = 0;
        setForcedClosePath([&] { ++closePathRuns; });
        platform::testing::scriptAnswers({Answer::Ok});
        forcedExit();
        QCOMPARE(closePathRuns, 1);
        QVERIFY(forcedExitRequested());
        const auto m = platform::testing::shownMessages().value(0);
        QCOMPARE(m.title, u"■ 強制終了 ■"_s);
        QCOMPARE(m.kind, platform::MessageKind::Error);
        QCOMPARE(m.text, u"ファイルの安全のために、一度 『クラマス 3.0』 を強制終了します。\r\r"
                         u"少し時間をおいてから 『クラマス 3.0』 を再起動してください。"_s);
        // The handler refers to a local counter of this function, so it is taken out before the
        // counter goes out of scope.
        setForcedClosePath({});
    }

    void closeWithChanges()
    {
        QDialog dialog;
        auto *edit = new QLineEdit(&dialog);
        dialog.show();
        edit->setFocus();
        // Two answers serve three calls. The first call reports no change and must use none of
        // them; the second then gets No and keeps the dialog open, the third gets Yes and lets it
        // close.
        platform::testing::scriptAnswers({Answer::No, Answer::Yes});
        QVERIFY(confirmCloseWithChanges(
            &dialog, [] { return false; }, u"項目設定"_s, u"項目設定"_s));
        QVERIFY(platform::testing::shownMessages().isEmpty()); // nothing changed: no question
        QVERIFY(!confirmCloseWithChanges(
            &dialog, [] { return true; }, u"項目設定"_s, u"項目設定"_s));
        QVERIFY(confirmCloseWithChanges(
            &dialog, [] { return true; }, u"項目設定"_s, u"項目設定"_s));
        const auto m = platform::testing::shownMessages().value(0);
        QCOMPARE(m.title, u"■ 項目設定 ■"_s);
        QCOMPARE(m.kind, platform::MessageKind::Question);
        QCOMPARE(m.text, u"項目設定が変更されています。\r\rこのまま終了してよろしいですか？"_s);
    }

    void gradientBands_data()
    {
        QTest::addColumn<int>("gradient"); // 0 title, 1 background, 2 greyed panel
        QTest::addColumn<int>("y");
        QTest::addColumn<QColor>("color");
        QTest::newRow("title, top") << 0 << 0 << QColor(0, 0, 0);
        QTest::newRow("title, second line") << 0 << 1 << QColor(0, 1, 0);
        QTest::newRow("title, bottom of a 118-pixel panel") << 0 << 117 << QColor(58, 117, 58);
        QTest::newRow("title, below the run") << 0 << 300 << QColor(127, 255, 127);
        QTest::newRow("background, top") << 1 << 0 << QColor(127, 255, 127);
        QTest::newRow("background, 2-pixel band") << 1 << 1 << QColor(127, 255, 127);
        QTest::newRow("background, next band") << 1 << 2 << QColor(127, 254, 127);
        QTest::newRow("background, end of the run") << 1 << 382 << QColor(32, 64, 32);
        QTest::newRow("background, below the run") << 1 << 499 << QColor(32, 64, 32);
        QTest::newRow("greyed panel") << 2 << 10 << QColor(2, 5, 2);
    }
    void gradientBands()
    {
        QFETCH(int, gradient);
        QFETCH(int, y);
        QFETCH(QColor, color);
        const Gradient g = gradient == 0 ? kTitleGradient : gradient == 1 ? kBackgroundGradient : kInactiveGradient;
        QCOMPARE(gradientColorAt(g, y), color);
    }

    // Each step writes its name into one list, so the list shows which steps ran and in what
    // order. Exit runs none and reports false, while a conversion runs between loading the data
    // and opening the main window.
    void startWorkOrder()
    {
        QStringList calls;
        WorkSteps steps{[&] { calls << u"reset"_s; },
                        [&] {
                            calls << u"load"_s;
                            return true;
                        },
                        [&](const QString &f) {
                            calls << u"convert "_s + f;
                            return true;
                        },
                        [&] {
                            calls << u"open"_s;
                            return true;
                        }};
        QVERIFY(!startWork(steps, StartMode::Exit));
        QVERIFY(calls.isEmpty()); // nothing read, nothing written
        QVERIFY(startWork(steps, StartMode::ConvertThenStart, u"/old/"_s));
        QCOMPARE(calls, (QStringList{u"reset"_s, u"load"_s, u"convert /old/"_s, u"open"_s}));
        calls.clear();
        // Reset and conversion are left empty this time. An empty reset step must be passed over,
        // because the list still has to show the load that follows it.
        steps = {{},
                 [&] {
                     calls << u"load"_s;
                     return false;
                 },
                 {},
                 [&] {
                     calls << u"open"_s;
                     return true;
                 }};
        QVERIFY(!startWork(steps, StartMode::Start));
        QCOMPARE(calls, QStringList{u"load"_s}); // a failed load stops before the main window
    }
};

// QTEST_MAIN supplies the QApplication the widgets need. The generated moc source is included
// after it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestInitialMenu)
#include "tst_initialmenu.moc"
