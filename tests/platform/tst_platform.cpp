/*
 * Tests the platform helpers for paths, error and retry questions, folder picking, copying,
 * installed locations and settings. A test queues the user's answers or chosen paths through the
 * testing hooks, makes the call, then compares the result and the messages that were shown. The
 * queues, the message log and the settings path are shared by the whole program, so cleanup()
 * resets them between tests. File operations work on real files in temporary folders that vanish
 * when the test returns.
 */
#include "platform/errors.h"
#include "platform/filedialogs.h"
#include "platform/files.h"
#include "platform/installdirs.h"
#include "platform/installpaths.h"
#include "platform/message.h"
#include "platform/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {
// Third paragraph of the file error message. It is spelled out in full, so a change of wording in
// the message makes fileErrorTexts() fail.
const QString kCause =
    u"（原因としては、他のプロセスが稼動している可能性が考えられます。"
    u"もし時間をおいて何度実行してもファイルエラーが発生する場合は、ファイルが壊れている可能性があります。"
    u"その場合はいったん終了し、考えられる範囲エラー対策を実行してください。"
    u"もしそれでも駄目な場合は、最後の手段としてバックアップしてあるファイルを使用してください。"
    u"ただし、バックアップ以降に保存したデータは消失します）"_s;

// Creates or replaces a file. The bytes are on disk when the call returns, because the QFile is
// closed at the end of the function.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // QVERIFY returns from this helper alone. The test is marked as failed, but the calling
    // function carries on with its next line.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

class TestPlatform : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and after each data row, also when the test has
    // failed, so leftover answers cannot reach the next one.
    void cleanup()
    {
        testing::reset();
        testing::resetFileDialogs();
        // A settings test points the store into its temporary folder, which is already deleted by
        // now.
        setSettingsFile(QString());
    }

    void titleForm() { QCOMPARE(titled(u"保存"_s), u"■ 保存 ■"_s); }

    // The drive comes without a separator after it, the directory keeps its leading separator but
    // not the trailing one, and the extension comes without its point. So
    // "C:\dir\sub\file.tar.mdb" gives "C:", "\dir\sub", "file.tar" and "mdb".
    void splitPathCases_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("parts"); // drive, directory, file name, extension
        QTest::newRow("only the last point separates")
            << u"C:\\dir\\sub\\file.tar.mdb"_s << QStringList{u"C:"_s, u"\\dir\\sub"_s, u"file.tar"_s, u"mdb"_s};
        QTest::newRow("slashes") << u"/home/u/mlx30x00.mdb"_s
                                 << QStringList{QString(), u"/home/u"_s, u"mlx30x00"_s, u"mdb"_s};
        // Blanks around the path are dropped, and parts that are absent come back as empty
        // strings.
        QTest::newRow("no folder, no point, trimmed")
            << u"  readme  "_s << QStringList{QString(), QString(), u"readme"_s, QString()};
        // Both separators divide the path, but those inside the directory stay as written: "\a/b"
        // is not normalised.
        QTest::newRow("mixed separators") << u"D:\\a/b\\c.txt"_s << QStringList{u"D:"_s, u"\\a/b"_s, u"c"_s, u"txt"_s};
    }
    void splitPathCases()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, parts);
        const PathParts p = splitPath(path);
        // The inner parentheses are needed: without them the macro would take the commas of the
        // braced list as separators between its own arguments.
        QCOMPARE((QStringList{p.drive, p.directory, p.fileName, p.extension}), parts);
    }

    void ensureTrailingSeparatorCases_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("appended") << u"/data/kuramasu"_s << u"/data/kuramasu/"_s;
        QTest::newRow("slash kept") << u"/data/kuramasu/"_s << u"/data/kuramasu/"_s;
        QTest::newRow("backslash kept") << u"C:\\data\\"_s << u"C:\\data\\"_s;
        // Appending here would turn "no path" into "/", the root folder.
        QTest::newRow("empty stays empty") << QString() << QString();
    }
    void ensureTrailingSeparatorCases()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(ensureTrailingSeparator(path), expected);
    }

    // The sentence is not always the verb plus "できません。": 読込 changes to 読み込めません and 処理 takes を続行.
    // The other four verbs follow the plain pattern.
    void fileErrorTexts_data()
    {
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("稼動") << u"稼動"_s << u"稼動できません。"_s;
        QTest::newRow("読込") << u"読込"_s << u"読み込めません。"_s;
        QTest::newRow("保存") << u"保存"_s << u"保存できません。"_s;
        QTest::newRow("削除") << u"削除"_s << u"削除できません。"_s;
        QTest::newRow("最適化") << u"最適化"_s << u"最適化できません。"_s;
        QTest::newRow("処理") << u"処理"_s << u"処理を続行できません。"_s;
    }
    void fileErrorTexts()
    {
        QFETCH(QString, verb);
        QFETCH(QString, sentence);
        // No ends the question with false, so each row shows exactly one message.
        testing::scriptAnswers({Answer::No});
        QVERIFY(!askRetryOnFileError(verb));
        const QList<Message> shown = testing::shownMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, u"■ ファイルエラー ■"_s);
        QCOMPARE(shown[0].kind, MessageKind::Question);
        QCOMPARE(shown[0].buttons, Buttons::YesNo);
        // Four paragraphs parted by "\r\r": the apology, the reason with the verb's sentence, the
        // cause and the question.
        QCOMPARE(shown[0].text,
                 u"＜ファイルエラーです。ご不便をおかけして申し訳ございません＞\r\rファイルエラーのため、"_s + sentence
                     + u"\r\r"_s + kCause + u"\r\r再試行しますか？"_s);
    }

    void generalErrorText()
    {
        testing::scriptAnswers({Answer::Yes});
        // Error number 0 means nothing went wrong: no message appears, and the queued Yes is still
        // there for the call with error 76.
        QCOMPARE(askRetryOnError(0, QString()), RetryAnswer::NoError);
        QVERIFY(testing::shownMessages().isEmpty());
        QCOMPARE(askRetryOnError(76, u"パスが見つかりません。"_s), RetryAnswer::Retry);
        // value(0) yields a default message when none was shown, so the comparisons below fail
        // instead of reading past the end of the list.
        const Message m = testing::shownMessages().value(0);
        QCOMPARE(m.title, u"■ エラー ■"_s);
        QCOMPARE(m.kind, MessageKind::Error);
        QCOMPARE(
            m.text,
            u"＜エラーです。ご不便をおかけして申し訳ございません＞\r\rパスが見つかりません。\r\r再試行しますか？"_s);
    }

    // Yes ten times retries ten times; the operation succeeds on the first try that works.
    void retryLoopRunsUntilSuccess()
    {
        testing::scriptAnswers({});
        for (int i = 0; i < 10; ++i)
            testing::queueAnswer(Answer::Yes);
        int attempts = 0;
        // Tries 1 to 10 return false and use up one Yes each. Try 11 returns true, so no further
        // question is asked and the queue ends empty.
        QVERIFY(withRetry(u"保存"_s, askRetryOnFileError, [&] { return ++attempts == 11; }));
        QCOMPARE(attempts, 11);
        QCOMPARE(testing::pendingAnswers(), 0);
        QCOMPARE(testing::unexpectedQuestions(), 0);
    }
    void retryLoopGivesUp()
    {
        testing::scriptAnswers({Answer::Yes, Answer::No});
        int attempts = 0;
        // The operation can never succeed. Yes after the first failure brings a second attempt,
        // and No after that one ends the loop with false.
        QVERIFY(!withRetry(u"読込"_s, askRetryOnFileError, [&] { return ++attempts < 0; }));
        QCOMPARE(attempts, 2);
    }

    // A final attempt ends the loop without a question; a failed one asks first. Without a question every
    // failure is final.
    void retryLoopStopsAtAFinalAttempt()
    {
        testing::scriptAnswers({Answer::Yes});
        int attempts = 0;
        // The first attempt fails and its question gets the Yes. The second is final, so the loop
        // returns false with one message shown.
        QVERIFY(!withRetry(u"読込"_s, askRetryOnFileError,
                           [&] { return ++attempts == 1 ? Attempt::Failed : Attempt::Final; }));
        QCOMPARE(attempts, 2);
        QCOMPARE(testing::shownMessages().size(), 1);
        QCOMPARE(testing::shownMessages().value(0).text, fileErrorText(u"読込"_s));
        QCOMPARE(testing::unexpectedQuestions(), 0);
        attempts = 0;
        // The operation would succeed on its sixth try, so a count of 1 proves that an empty
        // question stops the loop after the first failure. The message count stays at 1 from the
        // part above.
        QVERIFY(!withRetry(u"保存"_s, RetryQuestion(), [&] { return ++attempts > 5; }));
        QCOMPARE(attempts, 1);
        QCOMPARE(testing::shownMessages().size(), 1);
    }

    void probeFileResults()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        testing::scriptAnswers({});
        // An empty path and a folder without a match both give NotFound, and neither asks the user
        // anything.
        QCOMPARE(probeFile(QString()).result, ProbeResult::NotFound);
        QCOMPARE(probeFile(folder + u"*.*"_s).result, ProbeResult::NotFound); // an empty folder is fine
        writeFile(folder + u"README"_s, "x");
        const Probe any = probeFile(folder + u"*.*"_s); // "*.*" also matches a name without a point
        QCOMPARE(any.result, ProbeResult::Found);
        QCOMPARE(any.firstMatch, u"README"_s);
        QCOMPARE(probeFile(folder + u"mlx30x00.mdb"_s).result, ProbeResult::NotFound);
        QVERIFY(testing::shownMessages().isEmpty());

        // A missing folder is an error the user may retry: the folder appears before the retry.
        const QString later = folder + u"later"_s;
        testing::reset();
        QStringList texts;
        // Plays the user who mends the problem while the question is open: the folder and the file
        // are created first, then Yes starts the second probe.
        setMessagePresenter([&](const Message &m) {
            texts << m.text;
            // The folder has to come first, since opening a file for writing does not create its
            // parent folder.
            QDir().mkpath(later);
            writeFile(later + u"/mlx30x00.mdb"_s, "x");
            return Answer::Yes;
        });
        QCOMPARE(probeFile(later + u"/mlx30x00.mdb"_s).result, ProbeResult::Found);
        // The presenter holds references to locals of this test, so it is removed here before they
        // go out of scope.
        setMessagePresenter({});
        QCOMPARE(texts.size(), 1);
        QVERIFY(texts[0].contains(u"パスが見つかりません。"_s));

        // Giving up reports Failed.
        testing::scriptAnswers({Answer::No});
        // The folder "never" does not exist and the user declines to retry. That is Failed, as
        // distinct from a readable folder that merely has no match.
        QCOMPARE(probeFile(folder + u"never/*.*"_s).result, ProbeResult::Failed);
        QCOMPARE(testing::shownMessages().size(), 1);
    }

    void deleteFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"a.tmp"_s);
        writeFile(path, "x");
        // No answer is queued, so both deletions below must finish without asking.
        testing::scriptAnswers({});
        QVERIFY(deleteFileWithRetry(path));
        QVERIFY(!QFile::exists(path));
        QVERIFY(deleteFileWithRetry(path)); // already gone counts as deleted
        QCOMPARE(testing::unexpectedQuestions(), 0);
    }

    void pickFolderRefusesShareNames_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("refused");
        QTest::newRow("mapped drive") << u"Z:\\kuramasu"_s << u"Z:\\kuramasu"_s << false;
        QTest::newRow("local folder") << u"/srv/kuramasu"_s << u"/srv/kuramasu"_s << false;
        // Share names are refused with either kind of separator, while a share mapped to a drive
        // letter is accepted.
        QTest::newRow("share name") << u"\\\\server\\share"_s << QString() << true;
        QTest::newRow("share name, slashes") << u"//server/share"_s << QString() << true;
        // The path ends at the first NUL: "/srv/a", NUL, "junk" gives "/srv/a".
        QTest::newRow("cut at NUL") << u"/srv/a"_s + QChar(0) + u"junk"_s << u"/srv/a"_s << false;
        // Cancelling and a refused share both return an empty path. They differ in the message,
        // which is shown for the refusal alone.
        QTest::newRow("cancelled") << QString() << QString() << false;
    }
    void pickFolderRefusesShareNames()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        QFETCH(bool, refused);
        // The Ok closes the refusal message. Rows that show no message leave it unused.
        testing::scriptAnswers({Answer::Ok});
        testing::queuePath(chosen);
        QCOMPARE(pickFolder(u"フォルダを指定してください。"_s), expected);
        QCOMPARE(testing::fileDialogRequests().value(0).prompt, u"フォルダを指定してください。"_s);
        const QList<Message> shown = testing::shownMessages();
        QCOMPARE(shown.size(), refused ? 1 : 0);
        if (refused) {
            QCOMPARE(shown[0].title, u"■ フォルダの参照 ■"_s);
            QCOMPARE(shown[0].kind, MessageKind::Error);
            QCOMPARE(
                shown[0].text,
                u"\"マイ ネットワーク\"／\"ネットワークコンピュータ\"を使用しないでください。\r\r"
                u"他のコンピュータを使用する場合は、必ずネットワークドライブの割り当てで設定したドライブを使用してください。"_s);
        }
    }

    void copyFilesMatchingPattern()
    {
        QTemporaryDir from, to;
        writeFile(from.filePath(u"mlx30x00.mdb"_s), "common");
        writeFile(from.filePath(u"mlx30x.dt1"_s), "dt1");
        writeFile(from.filePath(u"other.txt"_s), "no");
        // A file of the same name is already in the target, so the copy has to replace it.
        writeFile(to.filePath(u"mlx30x00.mdb"_s), "old");
        QStringList seen;
        // The callback decides whether copying goes on, and false cancels it. Returning total == 2
        // therefore makes the copy fail if the pattern matches any other number of files.
        QVERIFY(copyFiles(from.path(), u"mlx30x*"_s, to.path(), [&](int, int total, const QString &name) {
            if (!name.isEmpty())
                seen << name;
            return total == 2;
        }));
        // Names arrive in sorted order, not in the order of creation: after the common "mlx30x",
        // "." sorts before "0".
        QCOMPARE(seen, (QStringList{u"mlx30x.dt1"_s, u"mlx30x00.mdb"_s}));
        QFile copied(to.filePath(u"mlx30x00.mdb"_s));
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), QByteArray("common"));
        QVERIFY(!QFile::exists(to.filePath(u"other.txt"_s)));

        // Cancelling before the first file copies nothing.
        QTemporaryDir empty;
        // All three source files match "*.*", so the empty target is due to the cancelled
        // callback.
        QVERIFY(!copyFiles(from.path(), u"*.*"_s, empty.path(), [](int, int, const QString &) { return false; }));
        QVERIFY(QDir(empty.path()).isEmpty());
    }

    // A build tree keeps everything beside the executable; an installation keeps what the program reads in
    // share/kuramasu and its helper in libexec/kuramasu, both found from bin whatever the prefix.
    void installedFilesFoundFromTheExecutable_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("helperBeside");
        QTest::newRow("build tree") << false << true;
        QTest::newRow("installation") << true << false;
        // A copy beside the executable (a test's) wins over the installed helper.
        QTest::newRow("installation, helper beside") << true << true;
    }

    void installedFilesFoundFromTheExecutable()
    {
        QFETCH(bool, installed);
        QFETCH(bool, helperBeside);
        QTemporaryDir root;
        const QString bin = root.filePath(u"prefix/bin"_s);
        // cleanPath resolves the ".." steps in the text alone, so it works before the folders
        // exist.
        const QString data = QDir::cleanPath(bin + u'/' + QString::fromUtf8(KURAMASU_DATA_FROM_BIN));
        const QString libexec = QDir::cleanPath(bin + u'/' + QString::fromUtf8(KURAMASU_LIBEXEC_FROM_BIN));
        QVERIFY(QDir().mkpath(bin));
        // The build tree row creates neither folder. With no data folder to be found, bin itself
        // is the expected answer.
        if (installed) {
            QVERIFY(QDir().mkpath(data));
            QVERIFY(QDir().mkpath(libexec));
        }
        const QString helper = helperBeside ? bin + u"/kuramasu-jetread"_s : libexec + u"/kuramasu-jetread"_s;
        if (helperBeside || installed) {
            QFile file(helper);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }

        // The data folder is returned with a trailing slash, the helper as the full path of the
        // program.
        QCOMPARE(platform::installedDataFolder(bin), (installed ? data : bin) + u'/');
        QCOMPARE(platform::helperProgramPath(bin, u"kuramasu-jetread"_s), helper);
    }

    void settingsStoreNeverFails()
    {
        QTemporaryDir dir;
        setSettingsFile(dir.filePath(u"user.ini"_s));
        // The file does not exist yet, and reading from it gives an empty value, not an error.
        QCOMPARE(readSetting(userkeys::kGroup), QString());
        writeSetting(userkeys::kGroup, u"5"_s);
        QCOMPARE(readSetting(userkeys::kGroup), u"5"_s);
        // A store that cannot be written drops the value silently and reads stay empty.
        setSettingsFile(u"/proc/kuramasu-no-such-dir/user.ini"_s);
        writeSetting(userkeys::kGroup, u"7"_s);
        // The 5 stored under the previous path must not show through either.
        QCOMPARE(readSetting(userkeys::kGroup), QString());
    }

    // The store's file: every key in the section "zzz" under its short name, where earlier runs left them.
    void settingsStoreFile()
    {
        QTemporaryDir dir;
        setSettingsFile(dir.filePath(u"user.ini"_s));
        writeSetting(userkeys::kGroup, u"5"_s);
        writeSetting(userkeys::kNetworkFolder, u"/srv/kuramasu/"_s);
        // The store leaves the file before its bytes are read. A value still held in memory alone
        // would be absent from the comparison below.
        setSettingsFile(QString());
        QFile file(dir.filePath(u"user.ini"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compared byte for byte: the section name, the short keys, their order, the LF line ends
        // and the unquoted values are all part of the format.
        QCOMPARE(file.readAll(), QByteArray("[zzz]\ngrp=5\nnet=/srv/kuramasu/\n"));
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include below is required because a
// Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
