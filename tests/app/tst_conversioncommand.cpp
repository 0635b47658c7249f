#include "app/conversioncommand.h"
#include "app/initialmenu.h"
#include "app/workbench.h"
#include "shell/state.h"

#include "jetwriter.h"
#include "previousdata.h"

#include "platform/log.h"
#include "platform/message.h"
#include "platform/settingsstore.h"
#include "storage/datastore.h"
#include "storage/startup.h"

#include "tempdatafolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace shell;

class TestConversionCommand : public QObject
{
    Q_OBJECT

    // A session over a new data folder in dir, its settings and log there too, the report's OK answered in
    // advance; the previous folder (made, empty), or empty when the data folder could not be made.
    static QString startedSession(const QTemporaryDir &dir, shell::AppSession &app)
    {
        platform::testing::reset();
        platform::testing::scriptAnswers({platform::Answer::Ok});
        platform::setSettingsFile(dir.filePath(u"user.ini"_s));
        platform::setLogFolder(dir.filePath(u"log"_s));
        const QString data = dir.filePath(u"data/"_s);
        const QString previous = dir.filePath(u"previous/"_s);
        if (!QDir().mkpath(data) || !QDir().mkpath(previous))
            return {};
        app.data.password = QString();
        useFolder(app.data, data);
        return storage::loadStorageAtStartup(app.data) ? previous : QString();
    }

private slots:
    // A folder with the previous common file only: the steps that miss their file are reported as
    // failed, logged, and the start of work goes on with the start text on the menu.
    void reportsAndGoesOn()
    {
        QTemporaryDir dir;
        shell::AppSession app;
        const QString previous = startedSession(dir, app);
        QVERIFY(!previous.isEmpty());
        QVERIFY(jetfixture::writeJetFile(
            previous + u"MLX20_00.MDB"_s, jetfixture::JetVersion::Jet4,
            {jetfixture::groupTable({{u"0000000000000001"_s, 4, u"四番"_s}}), jetfixture::masterTable({})}));

        Workbench workbench(app);
        InitialMenu menu(app, workbench.commands());
        const exchange::ConversionReport report = runConversion(app.data, &menu, previous);
        QCOMPARE(report.succeeded, (std::array<bool, 5>{false, true, false, true, true}));
        const QList<platform::Message> shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, platform::MessageKind::Information);
        QCOMPARE(shown[0].title, u"■ コンバージョン ■"_s);
        QCOMPARE(shown[0].text, exchange::conversionReportText(report, platform::logFilePath()));
        QVERIFY(shown[0].text.contains(u"※コンバージョン失敗の理由は、ログファイル「"_s + platform::logFilePath()
                                       + u"」に記録しました。"_s));
        QVERIFY(shown[0].text.contains(u"× コンバージョン失敗：\r\t初期値設定（一般）データ\r\t項目設定データ\r\r"_s));
        QCOMPARE(menu.statusText(), u"『クラマス』を稼働中です。しばらくお待ちください…"_s);
        QCOMPARE(app.data.config.group(4).name, u"四番"_s);
        QFile log(platform::logFilePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(log.readAll());
        QVERIFY(logged.contains(u"mlx20.pub is missing"_s));
        QCOMPARE(platform::testing::unexpectedQuestions(), 0);
    }

    // A previous common file that crashes libmdb: the program goes on, the report names the file and the
    // log says how its reader ended.
    void aDamagedFileIsReportedAndLogged()
    {
        QTemporaryDir dir;
        shell::AppSession app;
        const QString previous = startedSession(dir, app);
        QVERIFY(!previous.isEmpty());
        QVERIFY(QFile::copy(QStringLiteral(KURAMASU_TEST_DATA) + u"/jet/damaged-catalog.mdb"_s,
                            previous + u"MLX20_00.MDB"_s));

        Workbench workbench(app);
        InitialMenu menu(app, workbench.commands());
        const exchange::ConversionReport report = runConversion(app.data, &menu, previous);
        QCOMPARE(report.succeeded, (std::array<bool, 5>{false, false, false, false, true}));
        const QList<platform::Message> shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].text.contains(
            u"\t初期値設定（グループ）データ\r\t　※過去のデータファイル MLX20_00.MDB を読み込めませんでした"_s));
        QFile log(platform::logFilePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(log.readAll());
        QVERIFY2(logged.contains(u"the reader of MLX20_00.MDB (grp) crashed (signal 11"_s), qPrintable(logged));
        QVERIFY(logged.contains(u"the reader of MLX20_00.MDB (mas) crashed (signal 11"_s));
    }
};

QTEST_MAIN(TestConversionCommand)
#include "tst_conversioncommand.moc"
