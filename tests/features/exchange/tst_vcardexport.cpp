// The extraction window's vCard button in the real main window: one card per row, each with the UID of its
// customer's record, the same in a second export, and the name, company and address split as the cards
// hold them.
#include "shell/sessionfixture.h"

#include "exchange/textimport.h"
#include "exchange/vcard.h"
#include "features/search/conditioncommands.h"
#include "platform/filedialogs.h"
#include "screens/listscreen.h"
#include "shell/selectionwindows.h"
#include "storage/configstore.h"
#include "storage/customerstore.h"

#include <QPushButton>

using namespace Qt::StringLiterals;
using platform::Answer;

// Two records are written to group 1 before the session opens, then the export command runs twice
// to different paths. A window hook presses the button during each run. The two files are compared
// byte for byte first, so the line checks need to read only one of them.
class TestVCardExport : public QObject
{
    Q_OBJECT

private slots:
    void cardsCarryTheirRecordsUids()
    {
        SessionFixture fx;
        QVERIFY(fx.loaded());
        // The heading and the cells written below share index 6, so the column named here is the
        // one whose value is expected as ORG.
        fx.data().config.items[0].stringHeadings[6] = u"会社名"_s; // 名前２ holds the company
        QVERIFY(storage::saveItemDefinitions(fx.data()));
        {
            storage::CustomerWriter writer;
            QVERIFY(writer.open(fx.data(), 1));
            for (const auto &[name, company] :
                 {std::pair{u"竹内　陽菜"_s, u"株式会社クラマス"_s}, {u"山田 太郎"_s, QString()}}) {
                QStringList cells(72);
                cells[3] = u"東京都千代田区丸の内1-1"_s;
                cells[5] = name;
                cells[6] = company;
                storage::CustomerRecord r = exchange::customerOfCells(cells);
                QVERIFY(writer.add(r));
            }
            QVERIFY(writer.commit());
        }
        QVERIFY(fx.open());
        screens::ListScreen *list = fx.session().list();
        QCOMPARE(list->rowCount(), 2);
        list->setAllMarks(storage::ConditionMark::Match);
        // The hook stays set for both exports. Rejecting the window after the click lets the modal
        // call return and the command end.
        shell::testing::setModalWindowHook([](QDialog *window) {
            auto *extraction = qobject_cast<shell::ExtractionWindow *>(window);
            QVERIFY(extraction);
            extraction->button(shell::ExtractionWindow::Button::VCard)->click();
            extraction->reject();
        });
        QTemporaryDir out;
        QList<QByteArray> exports;
        for (const QString &name : {u"first.vcf"_s, u"second.vcf"_s}) {
            const QString path = out.filePath(name);
            // Path and answers are queued before the command that uses them, and anew in each
            // pass.
            platform::testing::queuePath(path);
            platform::testing::scriptAnswers({Answer::Yes, Answer::Ok});
            QVERIFY(fx.run(u"scf"_s));
            QCOMPARE(shownTexts().constLast(),
                     u"■ vCard出力 ■: 「"_s + path + u"」に2件の顧客をvCard形式で出力しました。"_s);
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            exports << f.readAll();
        }
        shell::testing::setModalWindowHook({});
        QCOMPARE(exports[1], exports[0]);

        const QStringList lines = QString::fromUtf8(exports[0]).split(u"\r\n"_s);
        QStringList uids;
        for (const QString &line : lines)
            if (line.startsWith(u"UID:"))
                uids << line.mid(4);
        QCOMPARE(uids, (QStringList{exchange::vcardUid(list->entry(1).id), exchange::vcardUid(list->entry(2).id)}));
        // Without this, the comparison above would also pass if vcardUid gave both records the
        // same value.
        QVERIFY(uids[0] != uids[1]);
        for (const QString &line :
             {u"FN:竹内　陽菜"_s, u"N:竹内;陽菜;;;"_s, u"ORG:株式会社クラマス"_s, u"FN:山田 太郎"_s,
              u"N:山田;太郎;;;"_s, u"ADR;TYPE=POSTAL:;;丸の内1-1;千代田区;東京都;;"_s})
            QVERIFY2(lines.contains(line), qPrintable(line));
    }
};

QTEST_MAIN(TestVCardExport)
#include "tst_vcardexport.moc"
