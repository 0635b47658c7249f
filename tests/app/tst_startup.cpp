/*
 * Exercises the start of the program through Qt Test: window placement, data folder choice,
 * installation settings, command line, single instance and clean-up of leftover files. Before each
 * test, and before each row of a data-driven one, init() builds a fresh temporary program folder,
 * points the user settings into it and resets the session, so the tests share no state through
 * these. Dialogs do not wait for a user: a test queues the answers first, calls the code, then
 * reads back the recorded messages, so the order of the answers must match the order of the
 * questions. Two tests run the real program as a child process, because they need a second process
 * or a chosen environment. The others call the functions directly in this process.
 */
#include "app/app.h"
#include "platform/version.h"
#include "shell/dialogs.h"
#include "shell/installation.h"
#include "shell/limits.h"
#include "app/paths.h"
#include "shell/placement.h"
#include "app/platformcheck.h"
#include "shell/state.h"
#include "shell/versionwindow.h"
#include "exchange/textfile.h"
#include "storage/datastore.h"
#include "storage/engine.h"
#include "storage/startup.h"

#include "platform/filedialogs.h"
#include "platform/launch.h"
#include "platform/message.h"
#include "platform/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace shell;
using platform::Answer;

// Qt Test calls the private slots as tests. A slot whose name ends in _data fills the table for
// the slot of the same name, which then runs once per row and reads its columns with QFETCH.
class TestStartup : public QObject
{
    Q_OBJECT

private:
    // Owns the temporary folder. Assigning a new one in init() destroys the previous
    // QTemporaryDir, which deletes its folder with what the last test left there.
    std::unique_ptr<QTemporaryDir> m_dir;
    shell::AppSession m_app;
    // Ends with a slash, since the tests append file names to it directly and compare it with the
    // folders the program resolves.
    QString m_programFolder;

    // Makes an empty file, or empties an existing one; the QFile destructor closes it. A failed
    // QVERIFY marks the test as failed but returns only from this helper, so the calling test runs
    // on.
    void touch(const QString &path)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

private slots:
    void init()
    {
        // Clears what the previous test scripted or recorded in the platform layer, so leftover
        // answers or messages do not count in this one.
        platform::testing::reset();
        m_dir = std::make_unique<QTemporaryDir>();
        // The folder sits one level below the temporary one, so user.ini and the network folders
        // of the tests lie outside the program folder. That matters to tests that look at the
        // contents of the program folder.
        m_programFolder = m_dir->path() + u"/program/"_s;
        QDir().mkpath(m_programFolder);
        // Settings go to a file in the temporary folder, which keeps the tests away from the real
        // settings of whoever runs them. It has to follow the creation of m_dir, whose path it
        // uses.
        platform::setSettingsFile(m_dir->filePath(u"user.ini"_s));
        // A new session drops the mode, folders and group that an earlier test set; programFolder
        // is filled in again on the next line because the tests rely on it.
        m_app = shell::AppSession{};
        m_app.data.programFolder = m_programFolder;
    }

    // Stored values are text as read from the settings, where an empty string stands for a missing
    // value. Missing, malformed and out-of-range values each have their own fallback, which the
    // rows pin down.
    void placement_data()
    {
        QTest::addColumn<QStringList>("stored");  // win, lft, top, wid, hei
        QTest::addColumn<QList<int>>("expected"); // state, left, top, width, height
        // Work area 19200 × 14400 twips at the origin (task bar below it), screen 19200 × 15360.
        QTest::newRow("empty store: maximised, centred 9600 x 6800")
            << QStringList{QString(), QString(), QString(), QString(), QString()}
            << QList<int>{2, 4800, 3800, 9600, 6800};
        QTest::newRow("normal state kept")
            << QStringList{u"0"_s, u"300"_s, u"450"_s, u"12000"_s, u"9000"_s} << QList<int>{0, 300, 450, 12000, 9000};
        // State 1 turns into 2, while the stored position 300, 450 is kept and the missing size
        // takes the default 9600 x 6800.
        QTest::newRow("minimised comes back maximised")
            << QStringList{u"1"_s, u"300"_s, u"450"_s, QString(), QString()} << QList<int>{2, 300, 450, 9600, 6800};
        QTest::newRow("unknown state is maximised")
            << QStringList{u"x"_s, QString(), QString(), QString(), QString()} << QList<int>{2, 4800, 3800, 9600, 6800};
        QTest::newRow("left -500 restores at 0")
            << QStringList{u"0"_s, u"-500"_s, u"0"_s, QString(), QString()} << QList<int>{0, 0, 0, 9600, 6800};
        // The limit here is the screen, not the work area. 15000 + 9600 = 24600 passes 19200, so
        // left becomes 9600; 12000 + 6800 = 18800 passes 15360, so top becomes 8560, which may
        // reach under the task bar.
        QTest::newRow("beyond the right edge touches it")
            << QStringList{u"0"_s, u"15000"_s, u"12000"_s, QString(), QString()}
            << QList<int>{0, 19200 - 9600, 15360 - 6800, 9600, 6800};
        // Text that is present but not numeric counts as 0 and puts the window in the corner,
        // unlike a missing value, which centres it.
        QTest::newRow("not a number is 0")
            << QStringList{u"0"_s, u"abc"_s, u"?"_s, QString(), QString()} << QList<int>{0, 0, 0, 9600, 6800};
    }
    void placement()
    {
        QFETCH(QStringList, stored);
        QFETCH(QList<int>, expected);
        const WindowPlacement p = computeWindowPlacement({stored[0], stored[1], stored[2], stored[3], stored[4]},
                                                         QRect(0, 0, 19200, 14400), QSize(19200, 15360));
        // The extra parentheses keep the commas inside the braces from being taken as separate
        // arguments of the QCOMPARE macro.
        QCOMPARE((QList<int>{p.state, p.left, p.top, p.width, p.height}), expected);
    }

    // A maximised window stores its state only; the normal position stays as last written.
    void savePlacementOnlyInNormalState()
    {
        // Sizes are stored in twips at 15 per pixel: 640 x 15 = 9600 and 480 x 15 = 7200.
        QWidget w;
        w.setGeometry(100, 200, 640, 480);
        saveWindowPlacement(&w);
        QCOMPARE(platform::readSetting(platform::userkeys::kWindowState), u"0"_s);
        QCOMPARE(platform::readSetting(platform::userkeys::kWindowWidth), u"9600"_s);
        QCOMPARE(platform::readSetting(platform::userkeys::kWindowHeight), u"7200"_s);
        // The size changes before the window is maximised, so a wrongly stored width would show up
        // as 1000 x 15 = 15000 instead of the earlier 9600.
        w.setGeometry(0, 0, 1000, 900);
        w.setWindowState(Qt::WindowMaximized);
        saveWindowPlacement(&w);
        QCOMPARE(platform::readSetting(platform::userkeys::kWindowState), u"2"_s);
        QCOMPARE(platform::readSetting(platform::userkeys::kWindowWidth), u"9600"_s);
    }

    // Groups run from 1 to 10. The rows take both ends, the values just outside them, a missing
    // value and text that is no number; whatever does not fit gives group 1.
    void groupNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("group");
        QTest::newRow("missing") << QString() << 1;
        QTest::newRow("0") << u"0"_s << 1;
        QTest::newRow("11") << u"11"_s << 1;
        QTest::newRow("x") << u"x"_s << 1;
        QTest::newRow("3") << u"3"_s << 3;
        QTest::newRow("10") << u"10"_s << 10;
    }
    void groupNumber()
    {
        QFETCH(QString, text);
        QFETCH(int, group);
        QCOMPARE(parseGroupNumber(text), group);
    }

    // The number in a file name is padded to two digits, so 5 gives 05 and 10 stays 10. The path
    // is the data folder followed directly by the name, which is why the data folder must end with
    // a separator.
    void databaseFileNames()
    {
        m_app.data.dataFolder = u"/data/"_s;
        QCOMPARE(storage::databaseFileName(0), u"mlx30x00.mdb"_s);
        QCOMPARE(storage::databaseFileName(10), u"mlx30x10.mdb"_s);
        QCOMPARE(m_app.data.databasePath(5), u"/data/mlx30x05.mdb"_s);
    }

    // In standalone mode a stored network folder has no effect: the data folder is the program
    // folder even though the setting names another place.
    void dataFolderStandalone()
    {
        platform::writeSetting(platform::userkeys::kNetworkFolder, u"/elsewhere/"_s);
        QVERIFY(resolveDataFolder(m_app));
        QCOMPARE(m_app.data.dataFolder, m_programFolder);
    }

    // The folder is used with a closing separator whether or not the setting had one. The table
    // holds relative names because the temporary path is not known until init() has run, so the
    // test puts it in front.
    void dataFolderNetwork_data()
    {
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("expected"); // relative to the temporary folder; "P" is the ProgramFolder
        QTest::newRow("empty net takes the ProgramFolder") << QString() << u"P"_s;
        QTest::newRow("separator added") << u"shared"_s << u"shared/"_s;
        QTest::newRow("separator kept") << u"shared/"_s << u"shared/"_s;
    }
    void dataFolderNetwork()
    {
        QFETCH(QString, net);
        QFETCH(QString, expected);
        QDir().mkpath(m_dir->filePath(u"shared"_s)); // exists but is empty: accepted
        m_app.installation.mode = OperatingMode::Network;
        // An empty row must store an empty value; joining it to the temporary path would name that
        // folder instead and miss the fallback to the program folder.
        platform::writeSetting(platform::userkeys::kNetworkFolder,
                               net.isEmpty() ? QString() : m_dir->path() + u'/' + net);
        // No answers are queued, so a question asked here counts as unexpected and the check at
        // the end catches it.
        platform::testing::scriptAnswers({});
        QVERIFY(resolveDataFolder(m_app));
        const QString folder = expected == u"P" ? m_programFolder : m_dir->path() + u'/' + expected;
        QCOMPARE(m_app.data.dataFolder, folder);
        // The resolved folder is written back, so the setting holds the form with the separator,
        // or the program folder when it was empty.
        QCOMPARE(platform::readSetting(platform::userkeys::kNetworkFolder), folder);
        QCOMPARE(platform::testing::unexpectedQuestions(), 0);
    }

    // The folder in the setting is not there. Answering No to the first question leads to the
    // forced change: the setting is reset to the program folder, yet the call returns false, so
    // this start ends and the next one reads the corrected path.
    void unreachableNetworkFolder()
    {
        m_app.installation.mode = OperatingMode::Network;
        platform::writeSetting(platform::userkeys::kNetworkFolder, m_dir->filePath(u"gone/"_s));
        platform::testing::scriptAnswers({Answer::No, Answer::Ok});
        QVERIFY(!resolveDataFolder(m_app));
        const auto shown = platform::testing::shownMessages();
        // Two messages for two scripted answers. The second one is checked in full because it
        // tells the user that the path was changed and that the program ends.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1].title, u"■ 『クラマス 3.0』 強制処理 ■"_s);
        QCOMPARE(shown[1].kind, platform::MessageKind::Error);
        QCOMPARE(shown[1].text,
                 u"ファイルエラーのため、ネットワークパスを強制変更して 『クラマス 3.0』 を強制終了します。\r\r"
                 u"少し時間をおいてから 『クラマス 3.0』 を再起動させ、動作確認してください。"_s);
        QCOMPARE(platform::readSetting(platform::userkeys::kNetworkFolder), m_programFolder);
    }

    // Answering No returns false with the question as the single visible effect checked; answering
    // Yes opens the folder dialog and takes its result.
    void changeNetwork()
    {
        m_app.installation.mode = OperatingMode::Network;
        m_app.data.dataFolder = u"/old/"_s;
        platform::testing::scriptAnswers({Answer::No});
        QVERIFY(!changeNetworkFolder(m_app.data));
        QCOMPARE(platform::testing::shownMessages().value(0).text,
                 u"現在のネットワークパスは、「/old/」です。\r\r変更しますか？"_s);
        QCOMPARE(platform::testing::shownMessages().value(0).title, u"■ ネットワーク設定 ■"_s);

        platform::testing::queueAnswer(Answer::Yes);
        // The path is queued without a closing slash, and both the session and the setting must
        // come out with one, since file names are appended straight to the data folder.
        platform::testing::queuePath(m_dir->filePath(u"new"_s));
        QVERIFY(changeNetworkFolder(m_app.data));
        QCOMPARE(m_app.data.dataFolder, m_dir->filePath(u"new/"_s));
        QCOMPARE(platform::readSetting(platform::userkeys::kNetworkFolder), m_dir->filePath(u"new/"_s));
        QCOMPARE(
            platform::testing::fileDialogRequests().value(0).prompt,
            u"共有する 『クラマス 3.0』 のフォルダを指定してください。（\"マイ ネットワーク\"／\"ネットワークコンピュータ\"は絶対使用しないでください）"_s);
        // Takes the queued path and the recorded request away again, so the dialog state does not
        // reach the next test.
        platform::testing::resetFileDialogs();
    }

    void forcedReset()
    {
        m_app.data.dataFolder = u"/broken/"_s;
        // One answer for each of the two calls below: Cancel for the first, Ok for the second.
        platform::testing::scriptAnswers({Answer::Cancel, Answer::Ok});
        QVERIFY(!forceNetworkFolderReset(m_app.data));
        // After Cancel the folder must be untouched, because the caller takes false as a request
        // to end without a change. After Ok the session and the stored setting change together.
        QCOMPARE(m_app.data.dataFolder, u"/broken/"_s);
        QVERIFY(forceNetworkFolderReset(m_app.data));
        QCOMPARE(m_app.data.dataFolder, m_programFolder);
        QCOMPARE(platform::readSetting(platform::userkeys::kNetworkFolder), m_programFolder);
        // Entry 0 belongs to the first, cancelled call. Using value(0) gives an empty message
        // instead of an assertion when the list is empty, so the comparison fails cleanly.
        const auto m = platform::testing::shownMessages().value(0);
        QCOMPARE(m.title, u"■ ネットワークパス強制変更 ■"_s);
        QCOMPARE(m.buttons, platform::Buttons::OkCancel);
        QCOMPARE(m.text,
                 u"ファイルエラーのため、ネットワークパスを強制変更します。\r"
                 u"（キャンセルを選択すると、ネットワークパスを変更せずにそのまま 『クラマス 3.0』 を終了します）"_s);
    }

    void limitsDisplay()
    {
        // The ideographic space, as wide as the full-width characters it stands beside; the
        // amounts of padding place the lines under one another, so changing a label also means
        // changing its pad.
        const QChar s(0x3000);
        const auto pad = [&](int n) { return QString(n, s); };
        // Lines end in a carriage return alone. The third figure is the product of the first two:
        // 10 groups of 20,000 make 200,000, so a change to either limit must show in it.
        const QString expected = u"◆１ユーザ〔スタンドアロン（パーソナルＰＣ用）〕◆\r"_s + pad(13)
                                 + u"①最大グループ数：10\r"_s + pad(10) + u"②最大１グループ保存数：20,000\r"_s + pad(10)
                                 + u"③最大保存数（①×②）：200,000\r"_s + pad(14) + u"④最大履歴行数：300\r"_s + pad(15)
                                 + u"⑤最大画像数：3＋1    \r"_s + pad(14) + u"⑥最大拡張行数：20\r"_s + pad(7)
                                 + u"⑦最大マスタ登録数（各個別）：50,000\r"_s + pad(10)
                                 + u"⑧最大印刷値設定登録数：10\r"_s + pad(14) + u"⑨最大印刷頁数：500\r"_s + pad(14)
                                 + u"⑩最大クラス数：3\r"_s + u"◆『クラマス』詳細バージョン番号：[3.0.1.3]◆\r"_s;
        QCOMPARE(limitsText(OperatingMode::Standalone), expected);
        QVERIFY(limitsText(OperatingMode::Network).startsWith(u"◆マルチユーザ〔ＬＡＮ対応〕◆\r"_s));
        // Day, hour, minute and second are single digits here, which proves the zero padding in
        // the text: 01 and 09:05:07.
        QCOMPARE(detailedVersionText(QDateTime(QDate(2026, 12, 1), QTime(9, 5, 7))),
                 u"3.0.1.3.b （2026/12/01 09:05:07）"_s);
    }

    // Shift, Ctrl and Alt held while the program icon is pressed show the detailed version; a plain press
    // shows nothing.
    // The windows show the icon the desktop shows (packaging/icons), in every size the theme has.
    void programIconIsTheInstalledOne()
    {
        const QIcon icon = programIcon();
        QList<QSize> sizes;
        // Ascending order matters: the list is compared at the end with the sizes the icon
        // reports, so an extra, missing or reordered size fails as well.
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            sizes << QSize(size, size);
            QFile installed(QStringLiteral(KURAMASU_SOURCE_DIR) + u"/packaging/icons/kuramasu-%1.png"_s.arg(size));
            // The file name goes into the failure text, since a failure inside the loop would not
            // otherwise tell which size was missing.
            QVERIFY2(installed.open(QIODevice::ReadOnly), qPrintable(installed.fileName()));
            QImage expected;
            QVERIFY(expected.loadFromData(installed.readAll()));
            // Compared premultiplied: a pixmap keeps no colour under a transparent pixel.
            QCOMPARE(icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                     expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
        QCOMPARE(icon.availableSizes(), sizes);
    }

    void hiddenVersionDetails()
    {
        VersionWindow window(OperatingMode::Standalone);
        QCOMPARE(window.windowTitle(), u"■ バージョン情報 ■"_s);
        // The label shows the same text as limitsText(), with line feeds for the carriage returns
        // and the last line end trimmed. The text is copied into a QString of its own because
        // replace() changes the string it is called on.
        QCOMPARE(window.findChild<QLabel *>(u"limits"_s)->text(),
                 QString(limitsText(OperatingMode::Standalone)).replace(u'\r', u'\n').trimmed());
        auto *icon = window.findChild<QLabel *>(u"programIcon"_s);
        QVERIFY(icon);
        platform::testing::scriptAnswers({Answer::Ok});
        // Two of the three keys are not enough. This press comes first so that the empty message
        // list proves it, before the press with all three uses the scripted answer.
        QTest::mousePress(icon, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
        QVERIFY(platform::testing::shownMessages().isEmpty());
        QTest::mousePress(icon, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, u"■ 『クラマス 3.0』 ■"_s);
        QCOMPARE(shown[0].kind, platform::MessageKind::Information);
        // The build time shown is the modification time of the running executable, which here is
        // the test itself, so both sides read the same file.
        const QDateTime built = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
        QCOMPARE(shown[0].text, detailedVersionText(built));
    }

    // Versions from 4.0 to 5.1 are supported, both ends included; the rows 3.9 and 5.2 sit right
    // outside. A minor number of 10 is read as 1, so 4.10 counts as 4.1 and not as something above
    // it.
    void platformVersions_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("support");
        QTest::newRow("3.9") << 3 << 9 << int(PlatformSupport::TooOld);
        QTest::newRow("4.0") << 4 << 0 << int(PlatformSupport::Supported);
        QTest::newRow("4.10 is 4.1") << 4 << 10 << int(PlatformSupport::Supported);
        QTest::newRow("5.1") << 5 << 1 << int(PlatformSupport::Supported);
        QTest::newRow("5.2") << 5 << 2 << int(PlatformSupport::TooNew);
        QTest::newRow("6.0") << 6 << 0 << int(PlatformSupport::TooNew);
    }
    void platformVersions()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, support);
        QCOMPARE(int(classifyPlatformVersion(major, minor)), support);
    }

    void platformVersionMessages()
    {
        // Opened addresses are recorded so that the test can check which calls open the web site
        // and which do not.
        platform::testing::recordUrls();
        m_app.installation.webSite = u"https://example.jp/"_s;
        // Used in call order: Ok for 3.9, No and Cancel for the first two checks of 5.2, then Yes
        // twice for the last, once to the warning and once to the browser question. Version 5.1
        // asks nothing, so five answers serve four calls.
        platform::testing::scriptAnswers({Answer::Ok, Answer::No, Answer::Cancel, Answer::Yes, Answer::Yes});
        QVERIFY(runPlatformVersionCheck(5, 1, m_app.installation.webSite));
        QVERIFY(platform::testing::shownMessages().isEmpty());
        QVERIFY(!runPlatformVersionCheck(3, 9, m_app.installation.webSite));
        QVERIFY(runPlatformVersionCheck(5, 2, m_app.installation.webSite));  // No: go on
        QVERIFY(!runPlatformVersionCheck(5, 2, m_app.installation.webSite)); // Cancel: end
        // Neither No nor Cancel may open the browser, although No lets the start go on and Cancel
        // ends it.
        QVERIFY(platform::testing::openedUrls().isEmpty());
        QVERIFY(runPlatformVersionCheck(
            5, 2, m_app.installation.webSite)); // Yes: the web-site question without its extra line, go on
        QCOMPARE(platform::testing::openedUrls(), QStringList{u"https://example.jp/"_s});
        // Zero answers left over proves that each expected question was asked.
        QCOMPARE(platform::testing::pendingAnswers(), 0);
        QCOMPARE(platform::testing::shownMessages().last().text,
                 u"ハルカ工房Ｗｅｂサイト（ホームページ）を表示するため、ブラウザを起動します。\r\r"
                 u"よろしいですか？\r（必要に応じて、インターネット接続してください）"_s);

        // Entry 0 is the error for 3.9 and entry 1 the first warning for 5.2. An old system gets a
        // plain error and the start ends; a new one gets a choice, with Cancel as the default.
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown[0].title, u"■ 『クラマス 3.0』警告 ■"_s);
        QCOMPARE(shown[0].kind, platform::MessageKind::Error);
        QCOMPARE(shown[0].text,
                 u"現在の「Windows」のＯＳ（基本ソフト）は、『クラマス 3.0』の稼動対象ＯＳではありません。\r\r"
                 u"（稼動対象ＯＳ： 日本語Microsoft Windows95/98/Me/2000/XP）\r\r"
                 u"『クラマス 3.0』は、その稼動対象ＯＳ上で実行してください。"_s);
        QCOMPARE(shown[1].kind, platform::MessageKind::Warning);
        QCOMPARE(shown[1].buttons, platform::Buttons::YesNoCancel);
        QCOMPARE(shown[1].defaultAnswer, Answer::Cancel);
        QCOMPARE(shown[1].text,
                 u"現在の「Windows」のＯＳ（基本ソフト）は、『クラマス 3.0』の稼動対象ＯＳではありません。\r"
                 u"（稼動対象ＯＳ： 日本語Microsoft Windows95/98/Me/2000/XP）\r\r"
                 u"ハルカ工房Ｗｅｂサイト（ホームページ）で、現在のＯＳに対応した「修正版・最新版ダウンロード」が用意さ"
                 u"れているかもしれません。\r\r"
                 u"ブラウザを起動しますか？\r（［キャンセル］の場合、『クラマス 3.0』を終了します）"_s);
    }

    void installationFile()
    {
        // The folder has no kuramasu.ini yet, so this load returns the defaults and also writes
        // them to a new file.
        InstallationConfig c = loadInstallationConfig(m_programFolder);
        QCOMPARE(c.mode, OperatingMode::Standalone);
        QCOMPARE(c.databasePassword, u"tzq58vne"_s);
        QCOMPARE(c.printToFile, QString());
        QVERIFY(QFile::exists(m_programFolder + u"kuramasu.ini"_s)); // written with its defaults
        {
            // The block ends the life of this QSettings object, whose destructor writes the
            // changes to disk; without it the load below could read the old file.
            QSettings ini(m_programFolder + u"kuramasu.ini"_s, QSettings::IniFormat);
            ini.setValue(platform::inikeys::kOperatingMode.path(), u"Network"_s);
            ini.setValue(platform::inikeys::kDatabasePassword.path(), QString());
            ini.setValue(platform::inikeys::kPrintToFile.path(), u"out/list.pdf"_s);
        }
        // It holds the passwords: readable and writable by its owner only.
        QCOMPARE(QFileInfo(m_programFolder + u"kuramasu.ini"_s).permissions(),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        // Changed keys must come back as stored, while the two passwords left alone keep the
        // values from the first load.
        c = loadInstallationConfig(m_programFolder);
        QCOMPARE(c.mode, OperatingMode::Network);
        QCOMPARE(c.databasePassword, QString()); // an empty password is a choice, not a missing value
        QCOMPARE(c.postalPassword, u"fcy92tuk"_s);
        QCOMPARE(c.previousVersionPassword, u"hrw47dma"_s);
        QCOMPARE(c.printToFile, u"out/list.pdf"_s);
    }

    // A new installation's file, byte for byte: administrators edit it by hand and kuramasu-zipdb reads it.
    void installationFileOfANewInstallation()
    {
        // The result is not needed, only the file that the load leaves behind. Keys stand in
        // alphabetical order, and PrintToFile has no line because it has no default beyond the
        // empty string.
        loadInstallationConfig(m_programFolder);
        QFile file(m_programFolder + u"kuramasu.ini"_s);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("[installation]\nDatabasePassword=tzq58vne\nOperatingMode=Standalone\n"
                                            "PostalPassword=fcy92tuk\nPreviousVersionPassword=hrw47dma\n"
                                            "WebSite=https://www.harukakobo.jp/\n"));
    }

    void startUpSequence()
    {
        // Two files with different endings: the start clears the .tmp file from the program folder
        // and must leave the other one alone.
        touch(m_programFolder + u"a.tmp"_s);
        touch(m_programFolder + u"keep.txt"_s);
        // Group 11 is outside the range of 1 to 10, so the session must start with group 1.
        platform::writeSetting(platform::userkeys::kGroup, u"11"_s);
        StartOptions options{m_programFolder, m_dir->filePath(u"user.ini"_s)};
        // The returned lock is kept in a variable so that it lasts to the end of the test rather
        // than ending with the call.
        auto lock = startUp(options, m_app);
        QVERIFY(lock);
        QCOMPARE(m_app.data.programFolder, m_programFolder);
        QCOMPARE(m_app.data.dataFolder, m_programFolder);
        QCOMPARE(m_app.currentGroup, 1);
        QCOMPARE(platform::readSetting(platform::userkeys::kProgramFolder), m_programFolder);
        QVERIFY(!QFile::exists(m_programFolder + u"a.tmp"_s));
        QVERIFY(QFile::exists(m_programFolder + u"keep.txt"_s));
    }

    // Standalone, the lock file and the per-user settings file are the user's alone; what the user exports
    // follows the user's umask.
    void programFilesArePrivateExportsFollowTheUmask()
    {
        // With mask 027 a file created as 0666 ends up as 0640: the group keeps read access and
        // others get nothing. That makes an export that follows the mask distinguishable from a
        // private file.
        const mode_t oldMask = ::umask(027);
        // The mask belongs to the whole process, and a failing check returns early, so a scope
        // guard puts it back on each way out.
        const auto restoreMask = qScopeGuard([oldMask] { ::umask(oldMask); });
        // Qt reports the rights of the current user next to those of the owner. The user bits are
        // masked out, which leaves owner, group and others to compare.
        const auto permissions = [](const QString &path) {
            return QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
        };
        constexpr auto kPrivate = QFile::ReadOwner | QFile::WriteOwner;
        StartOptions options{m_programFolder, m_dir->filePath(u"user.ini"_s)};
        auto lock = startUp(options, m_app);
        QVERIFY(lock);
        QCOMPARE(m_app.installation.mode, OperatingMode::Standalone);
        QCOMPARE(permissions(m_programFolder + u"kuramasu.lock"_s), kPrivate);
        QVERIFY(QFile::exists(m_dir->filePath(u"user.ini"_s)));
        QCOMPARE(permissions(m_dir->filePath(u"user.ini"_s)), kPrivate);

        const QString exported = m_dir->filePath(u"export.csv"_s);
        QVERIFY(exchange::writeDelimitedFile(exported, {}, {{u"山田"_s, u"太郎"_s}}));
        // The group may read the export, as the mask allows; forcing it to the private rights of
        // the program's own files would fail here.
        QCOMPARE(permissions(exported), kPrivate | QFile::ReadGroup);
    }

    // What interrupted work left in the data folder goes once it is a day old and no one holds it.
    void staleFilesAreRemoved_data()
    {
        // A file goes when it is at least a day old, not held open and of a kind that the mode
        // permits. The rows change one of these at a time, with 23 and 25 hours on either side of
        // the limit.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("hoursOld");
        QTest::addColumn<bool>("network");
        QTest::addColumn<bool>("heldOpen");
        QTest::addColumn<bool>("removed");
        const QString journal = u"mlx30x01.mdb-journal"_s;
        QTest::newRow("empty journal of a failed save") << journal << 0 << 25 << false << false << true;
        QTest::newRow("empty journal, network") << journal << 0 << 25 << true << false << true;
        QTest::newRow("empty journal of today") << journal << 0 << 2 << false << false << false;
        // A journal with content stays even after 48 hours, because its data file may still need
        // it; size, not age alone, decides for journals.
        QTest::newRow("journal a file still needs") << journal << 512 << 48 << false << false << false;
        QTest::newRow("partial copy, network") << u"mlx30x02.mdb.part"_s << 100 << 25 << true << false << true;
        QTest::newRow("temporary file, network") << u"mlx30x00.mdb.4242-0badcafe.tmp"_s << 100 << 25 << true << false
                                                 << true;
        QTest::newRow("partial copy of today, network") << u"mlx30x02.mdb.part"_s << 100 << 23 << true << false
                                                        << false;
        QTest::newRow("partial copy held open, network") << u"mlx30x02.mdb.part"_s << 100 << 25 << true << true
                                                         << false;
        // The same file and age as in the network row that is removed: partial copies are cleared
        // in network mode and left alone in standalone mode.
        QTest::newRow("partial copy, standalone") << u"mlx30x02.mdb.part"_s << 100 << 25 << false << false << false;
        QTest::newRow("a data file") << u"mlx30x03.mdb"_s << 100 << 48 << true << false << false;
    }
    void staleFilesAreRemoved()
    {
        QFETCH(QString, name);
        QFETCH(int, bytes);
        QFETCH(int, hoursOld);
        QFETCH(bool, network);
        QFETCH(bool, heldOpen);
        QFETCH(bool, removed);
        storage::DataFolder data;
        data.dataFolder = m_programFolder;
        // A real database stands beside the journal of the same number, and the last check makes
        // sure that clean-up does not take it in any row.
        QVERIFY(storage::createDatabaseFile(m_programFolder + u"mlx30x01.mdb"_s, data.password));
        const QString path = m_programFolder + name;
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
        file.close();
        // One moment serves both for setting the file time and as the current time of the
        // clean-up, so the age is exact however long the test takes.
        const QDateTime now = QDateTime::currentDateTime();
        // Opened again because writing would set a new modification time and setFileTime() needs
        // an open file. 25 hours put the time back by 25 x 3600 = 90,000 seconds. In the held-open
        // row this handle stays open during the clean-up.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(now.addSecs(-3600 * hoursOld), QFileDevice::FileModificationTime));
        if (!heldOpen)
            file.close();
        const QStringList gone = removeStaleFiles(data, network, now);
        QCOMPARE(QFileInfo::exists(path), !removed);
        // The result lists bare file names without the folder, and is empty when the file was
        // kept.
        QCOMPARE(gone, removed ? QStringList{name} : QStringList());
        QVERIFY(QFileInfo::exists(m_programFolder + u"mlx30x01.mdb"_s));
    }

    // A second copy shows the already-running box; the first copy keeps running.
    void secondInstance()
    {
        // The first copy is the real program in its own process, since the test needs a lock
        // holder that is running elsewhere and can be killed.
        QProcess first;
        first.setProgram(QStringLiteral(KURAMASU_BINARY));
        first.setArguments(
            {u"--program-folder"_s, m_programFolder, u"--settings-file"_s, m_dir->filePath(u"first.ini"_s)});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the program run its windows on a machine without a display.
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        first.setProcessEnvironment(env);
        first.start();
        QVERIFY(first.waitForStarted());
        // Starting the process does not mean that it holds the lock yet. Trying before the lock
        // file exists could let this process take the lock and turn the test round.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_programFolder + u"kuramasu.lock"_s), 10000);

        platform::testing::scriptAnswers({Answer::Ok});
        QVERIFY(!acquireSingleInstance(m_programFolder));
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, platform::MessageKind::Error);
        QCOMPARE(shown[0].title, u"■ 『クラマス 3.0』 複数稼動 ■"_s);
        QCOMPARE(shown[0].text, u"『クラマス 3.0』 はすでに稼動しています。"_s);
        QCOMPARE(first.state(), QProcess::Running);

        // Killing gives the program no chance to remove its lock file, and waiting makes sure the
        // process is really gone, so what remains is a stale lock.
        first.kill();
        first.waitForFinished();
        // Once the first copy is gone its stale lock is taken over.
        QVERIFY(acquireSingleInstance(m_programFolder));
    }

    // A lock file that cannot be made is not another running copy: the message says what is wrong.
    void lockFileThatCannotBeWritten()
    {
        // A folder that cannot take the file (as a read-only or full one; running as root ignores modes).
        const QString folder = m_programFolder + u"gone/"_s;
        // A single answer, because one message is expected: the text about the folder, without the
        // one about a running copy.
        platform::testing::scriptAnswers({Answer::Ok});
        QVERIFY(!acquireSingleInstance(folder));
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, u"■ 『クラマス 3.0』 稼動エラー ■"_s);
        QCOMPARE(shown[0].text, folderNotWritableText(folder));
        QVERIFY(shown[0].text.startsWith(u"『クラマス 3.0』 のフォルダ（"_s));
        QVERIFY(!shown[0].text.contains(u"すでに稼動"_s));
    }

    // A DatabasePassword that does not fit: one message that names kuramasu.ini, then the forced exit;
    // nothing is made.
    void passwordThatDoesNotFit()
    {
        m_app.data.dataFolder = m_programFolder;
        // First a complete set of data files is made with the fitting password, then file 4 is
        // removed. A load that fails must not create it again, which the check near the end
        // confirms.
        m_app.data.setConfigurationDefaults();
        QVERIFY(storage::loadStorageAtStartup(m_app.data));
        QVERIFY(QFile::remove(m_app.data.databasePath(4)));
        m_app.data.password = u"wrongpwd"_s;
        // One Ok for the password message and one for the forced exit that follows it.
        platform::testing::scriptAnswers({Answer::Ok, Answer::Ok});
        QVERIFY(!loadStorageForWork(m_app.data, nullptr));
        m_app.data.password = u"tzq58vne"_s;
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].title, u"■ パスワード不一致 ■"_s);
        // The message names the file with number 0, and the check below makes sure that the
        // password that was tried does not appear in it.
        QCOMPARE(shown[0].text, passwordDoesNotFitText(m_app.data.databasePath(0)));
        QVERIFY(shown[0].text.contains(u"kuramasu.ini の DatabasePassword"_s));
        QVERIFY(!shown[0].text.contains(u"wrongpwd"_s));
        QCOMPARE(shown[1].title, u"■ 強制終了 ■"_s);
        QVERIFY(!QFile::exists(m_app.data.databasePath(4)));
        // The forced exit is remembered outside the session object, so init() replacing m_app is
        // not enough to clear it for the tests that follow.
        shell::testing::resetForcedExit();
    }

    // The options as the program reads them before any window: what each asks for and the line a fault gets.
    void commandLineOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("programFolder");
        QTest::addColumn<QString>("named"); // what the error line quotes
        QTest::newRow("none") << QStringList{} << int(StartAction::Run) << QString() << QString();
        // The single-dash options are passed over, and offscreen is taken as the value of
        // -platform rather than as a stray argument. The row also covers a value joined with an
        // equals sign.
        QTest::newRow("Qt's own options pass to the application")
            << QStringList{u"-platform"_s, u"offscreen"_s, u"--program-folder=/p"_s, u"-reverse"_s}
            << int(StartAction::Run) << u"/p"_s << QString();
        QTest::newRow("value as the next argument")
            << QStringList{u"--program-folder"_s, u"/q"_s} << int(StartAction::Run) << u"/q"_s << QString();
        QTest::newRow("-h") << QStringList{u"-h"_s} << int(StartAction::Help) << QString() << QString();
        QTest::newRow("--version") << QStringList{u"--version"_s} << int(StartAction::Version) << QString()
                                   << QString();
        // A fault wins over a valid --help before it, so a mistyped option is reported instead of
        // being hidden by the help text.
        QTest::newRow("unknown option, also after --help")
            << QStringList{u"--help"_s, u"--frobnicate"_s} << int(StartAction::UsageError) << QString()
            << u"--frobnicate"_s;
        QTest::newRow("missing value") << QStringList{u"--settings-file"_s} << int(StartAction::UsageError)
                                       << QString() << u"--settings-file"_s;
        QTest::newRow("a switch given a value") << QStringList{u"--help=yes"_s} << int(StartAction::UsageError)
                                                << QString() << u"--help=yes"_s;
        QTest::newRow("an argument") << QStringList{u"customers.csv"_s} << int(StartAction::UsageError)
                                     << QString() << u"customers.csv"_s;
    }

    void commandLineOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(QString, programFolder);
        QFETCH(QString, named);
        // The list holds the arguments without the program name, as the empty list of the first
        // row shows.
        const ProgramCommandLine read = readProgramCommandLine(arguments);
        QCOMPARE(int(read.action), action);
        QCOMPARE(read.options.programFolder, programFolder);
        // An error text exists exactly when the row names a faulty argument, so a good command
        // line must leave it empty.
        QCOMPARE(read.error.isEmpty(), named.isEmpty());
        if (!named.isEmpty()) {
            // The message has to quote the faulty argument, point to the help and stay on one
            // line; the line feed is added when it is printed, as commandLineWithoutDisplay()
            // expects.
            QVERIFY2(read.error.contains(named), qPrintable(read.error));
            QVERIFY(read.error.contains(u"kuramasu --help"_s));
            QVERIFY(!read.error.contains(u'\n'));
        }
    }

    // --help, --version and a wrong option answer on the terminal without a display (no DISPLAY, no
    // platform asked for), in the terminal's language, and end with 0 or 2; nothing is made in the folder.
    void commandLineWithoutDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("marker"); // a word of the language expected on stdout (help) or stderr
        QTest::newRow("help, Japanese") << QStringList{u"--help"_s} << u"ja_JP.UTF-8"_s << 0 << u"使い方"_s;
        QTest::newRow("help, English") << QStringList{u"-h"_s} << u"C.UTF-8"_s << 0 << u"Usage"_s;
        QTest::newRow("version") << QStringList{u"--version"_s} << u"C.UTF-8"_s << 0 << u"kuramasu"_s;
        QTest::newRow("unknown option, Japanese")
            << QStringList{u"--frobnicate"_s} << u"ja_JP.UTF-8"_s << 2 << u"不明なオプション"_s;
        QTest::newRow("unknown option, English")
            << QStringList{u"--frobnicate"_s} << u"en_US.UTF-8"_s << 2 << u"unknown option"_s;
    }

    void commandLineWithoutDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, lang);
        QFETCH(int, status);
        QFETCH(QString, marker);
        QProcess program;
        program.setProgram(QStringLiteral(KURAMASU_BINARY));
        // The program folder is given first, so that the check for an empty folder at the end
        // looks at the place where a start would have left its files.
        program.setArguments(QStringList{u"--program-folder"_s, m_programFolder} + arguments);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without the display variables a run that tried to open a window would fail. LC_ALL and
        // LC_MESSAGES take precedence over LANG, so they have to go for the language of the row to
        // count.
        for (const QString &name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s, u"LC_ALL"_s,
                                    u"LC_MESSAGES"_s})
            env.remove(name);
        env.insert(u"LANG"_s, lang);
        program.setProcessEnvironment(env);
        program.start();
        QVERIFY(program.waitForFinished(20000));
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), status);
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        const QString err = QString::fromUtf8(program.readAllStandardError());

        // The texts the program builds in this process under the same language.
        const QByteArray savedLang = qgetenv("LANG");
        const QByteArray savedAll = qgetenv("LC_ALL");
        const QByteArray savedMessages = qgetenv("LC_MESSAGES");
        // The same clearing as for the child process, since the functions called below read the
        // language from the environment of this one.
        qunsetenv("LC_ALL");
        qunsetenv("LC_MESSAGES");
        qputenv("LANG", lang.toUtf8());
        const ProgramCommandLine read = readProgramCommandLine(arguments);
        const QString help = programHelpText();
        // Restored before the comparisons, because a failing one returns at once and would leave
        // the wrong language to later tests.
        qputenv("LANG", savedLang);
        // qgetenv() gives an empty array for a variable that was not set, and such a variable
        // stays unset.
        if (!savedAll.isEmpty())
            qputenv("LC_ALL", savedAll);
        if (!savedMessages.isEmpty())
            qputenv("LC_MESSAGES", savedMessages);

        // The action that this process reads from the same arguments decides which stream must
        // hold the text: help and version go to standard output, errors to standard error, and the
        // other stream stays empty.
        switch (read.action) {
        case StartAction::Help:
            QCOMPARE(out, help);
            QVERIFY(out.contains(u"--program-folder"_s) && out.contains(u"--version"_s));
            QVERIFY(out.contains(marker));
            QVERIFY(err.isEmpty());
            break;
        case StartAction::Version:
            QCOMPARE(out, u"kuramasu "_s + QStringLiteral(KURAMASU_VERSION) + u'\n');
            QVERIFY(err.isEmpty());
            break;
        default:
            QCOMPARE(err, read.error + u'\n');
            QVERIFY(err.contains(marker));
            QVERIFY(out.isEmpty());
        }
        // Nothing of a start: no lock, no kuramasu.ini.
        QVERIFY(QDir(m_programFolder).isEmpty());
    }

    void qtSpeaksJapanese()
    {
        // The translation must be loaded before the lookup, which otherwise returns the English
        // source text. The context is the one Qt uses for its own dialog buttons, so the test
        // covers Qt's texts and not the program's.
        QVERIFY(loadQtTranslation());
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"キャンセル"_s);
    }
};

// Supplies main() with the application object that the widgets and icons here need. The .moc file
// is included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
