// The vCard import in the real main window: a file with a card that matches a customer file, a new card and
// a malformed card; the duplicates window closed by Escape stores nothing, its choice to fill the empty
// items changes the match and adds the new card, and the report names what was read, imported, filled and
// skipped with the malformed card's line.
#include "shell/sessionfixture.h"

#include "exchange/textimport.h"
#include "features/exchange/vcardduplicateswindow.h"
#include "platform/filedialogs.h"
#include "screens/listscreen.h"
#include "shell/selectionwindows.h"
#include "storage/customerstore.h"
#include "storage/values.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;
using platform::Answer;

namespace {

// Item numbers count from 1 while cells and qStr count from 0, hence the "- 1" at each use: the
// name, item 6, is cells[5].
constexpr int kName = 6, kPhone = 10, kMail = 13;

// Splits the line the list holds for a row, counted from 1, so it shows the list's state and not
// the stored record.
QStringList cellsOfRow(screens::ListScreen *list, int row)
{
    return storage::splitClip(list->entry(row).listLine, storage::ClipForm::Row, storage::kBasicItems).cells;
}

} // namespace

// Both data rows share one path: store a customer, open the session, write the file and run the
// import with a hook that answers the duplicates window. They part inside the hook and again at
// the checks, where the Escape row returns early.
class TestVCardImportCommand : public QObject
{
    Q_OBJECT

private slots:
    void duplicatesWindowDecidesForAll_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("fill the empty items") << false;
    }

    void duplicatesWindowDecidesForAll()
    {
        QFETCH(bool, escape);
        SessionFixture fx;
        QVERIFY(fx.loaded());
        {
            storage::CustomerWriter writer;
            QVERIFY(writer.open(fx.data(), 1));
            // The phone item stays empty here, so it is the one the first card's TEL can fill,
            // while name and mail already have values to keep.
            QStringList cells(72);
            cells[kName - 1] = u"青木　一"_s;
            cells[kMail - 1] = u"aoki@example.jp"_s;
            storage::CustomerRecord r = exchange::customerOfCells(cells);
            QVERIFY(writer.add(r));
            QVERIFY(writer.commit());
        }
        QVERIFY(fx.open());
        screens::ListScreen *list = fx.session().list();
        QCOMPARE(list->rowCount(), 1);

        QTemporaryDir dir;
        const QString path = dir.filePath(u"contacts.vcf"_s);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:青木 一\r\nN:青木;一;;;\r\nEMAIL:AOKI@example.jp\r\n"
                    "TEL;TYPE=HOME:06-1111-1111\r\nEND:VCARD\r\n"
                    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:江藤;四郎;;;\r\n壊れた行\r\nEND:VCARD\r\n"
                    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:江藤 五郎\r\nN:江藤;五郎;;;\r\nEND:VCARD\r\n");
        }
        QStringList shownRows;
        shell::testing::setModalWindowHook([&](QDialog *window) {
            auto *duplicates = qobject_cast<shell::VCardDuplicatesWindow *>(window);
            QVERIFY(duplicates);
            auto *rows = duplicates->findChild<QTreeWidget *>(u"duplicates"_s);
            for (int i = 0; i < rows->topLevelItemCount(); ++i)
                for (int c = 0; c < 3; ++c)
                    shownRows << rows->topLevelItem(i)->text(c);
            if (escape) {
                // The key goes to the row list, not to the window, so the test also covers Escape
                // getting from the focused list to the dialog.
                rows->setFocus();
                QTest::keyClick(rows, Qt::Key_Escape);
            } else {
                duplicates->findChild<QRadioButton *>(u"fillEmpty"_s)->click();
                duplicates->findChild<QPushButton *>(u"decide"_s)->click();
            }
        });
        platform::testing::queuePath(path);
        platform::testing::scriptAnswers({Answer::Ok});
        QVERIFY(fx.run(u"vci"_s));
        shell::testing::setModalWindowHook({});
        // One row of three texts: card name, customer name, matching item. The new card and the
        // malformed one must not be listed.
        QCOMPARE(shownRows, (QStringList{u"青木 一"_s, u"青木　一"_s, u"メールアドレス"_s}));

        if (escape) {
            // One row means that the new card, which had no duplicate, was not added either.
            QCOMPARE(list->rowCount(), 1);
            QCOMPARE(cellsOfRow(list, 1).at(kPhone - 1), QString());
            return;
        }
        QCOMPARE(list->rowCount(), 2);
        // Name and mail keep their stored spelling, not the card's half-width space and capitals;
        // only the phone is taken over.
        QCOMPARE(cellsOfRow(list, 1).at(kName - 1), u"青木　一"_s);
        QCOMPARE(cellsOfRow(list, 1).at(kMail - 1), u"aoki@example.jp"_s);
        QCOMPARE(cellsOfRow(list, 1).at(kPhone - 1), u"06-1111-1111"_s);
        QCOMPARE(cellsOfRow(list, 2).at(kName - 1), u"江藤 五郎"_s);
        // What is stored, not only what the list shows.
        storage::CustomerRecord stored;
        QCOMPARE(storage::loadCustomer(fx.data(), 1, list->entry(1).id, stored), storage::CustomerLoad::Loaded);
        QCOMPARE(stored.qStr[kPhone - 1], u"06-1111-1111"_s);
        // The malformed card is left out of the cards read: 2 read are 1 new and 1 filled, with 1
        // skipped beside them.
        QCOMPARE(shownTexts().constLast(), u"■ vCard入力 ■: vCard入力を完了しました。\r\r"_s
                                               u"読み込んだカード：2件\r新しく取り込んだ顧客：1件\r"_s
                                               u"空いている項目に取り込んだ顧客：1件\r"_s
                                               u"形式に誤りがあるため飛ばしたカード：1件（11行目）"_s);
    }
};

QTEST_MAIN(TestVCardImportCommand)
#include "tst_vcardimportcommand.moc"
