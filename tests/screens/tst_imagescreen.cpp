// The image display screen: the seven sizes, the block rows, setting and clearing a picture with the file
// dialog and the question, the packed image texts in and out (rows never shown included), a camera-sized
// photo.
#include "grid/editstate.h"
#include "grid/grid.h"
#include "platform/filedialogs.h"
#include "platform/message.h"
#include "screens/imagescreen.h"
#include "storage/cp932.h"
#include "storage/values.h"

#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using platform::Answer;
using screens::ImageScreen;

namespace {

// Joins the paths of columns 1, 2 and 3, in that order, into one packed row text. Arguments left
// out are null strings, so a call with one path describes a row where columns 2 and 3 are empty.
QString imageRow(const QString &a, const QString &b = QString(), const QString &c = QString())
{
    return storage::joinClip({a, b, c}, storage::ClipForm::Row);
}

// Returns the full path, or an empty string when the image could not be written, so a test can
// check the result before relying on the file. Saving under a name used before replaces the file.
QString savePicture(const QTemporaryDir &dir, const QString &name, QSize size, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString path = dir.filePath(name);
    return image.save(path, format) ? path : QString();
}

} // namespace

// Queued answers and paths stand in for the user, so they must be queued before the click that
// opens the dialog. Cells are addressed as column, then row: in the first block row 2 holds the
// picture, row 3 the set button, row 4 the hidden path and row 5 the clear button.
class TestImageScreen : public QObject
{
    Q_OBJECT

private:
    // The screen keeps a pointer to this object, so it is declared before m_screen and outlives
    // it. One object serves all tests, which is why init() clears the flag.
    grid::EditState m_state;
    std::unique_ptr<ImageScreen> m_screen;
    // Lives as long as the test object, so files from one test are still there in the next.
    QTemporaryDir m_dir;

    grid::Grid *grid() const { return m_screen->grid(); }

private slots:
    // Qt Test calls this before each test function and again for each data row, so no row sees
    // messages, queued paths or cell contents of the one before.
    void init()
    {
        platform::testing::reset();
        platform::testing::scriptAnswers();
        platform::testing::resetFileDialogs();
        m_state.setModified(false);
        m_screen = std::make_unique<ImageScreen>(&m_state);
        m_screen->resize(900, 700);
        m_screen->show();
        m_screen->activateWindow();
        // The focus and keyboard checks need an active window: hasFocus() stays false in a window
        // that is not active.
        QVERIFY(QTest::qWaitForWindowActive(m_screen.get()));
    }
    // Also runs after a failed test, so the screen is gone before the next init() resets the
    // shared state.
    void cleanup() { m_screen.reset(); }

    // Pairs the seven steps with their factors. The two extra rows lie just outside the range at
    // either end and expect step 4, factor 1.0.
    void sizes_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<double>("factor");
        const double factors[] = {0.4, 0.6, 0.8, 1.0, 1.2, 1.5, 2.0};
        for (int step = 1; step <= 7; ++step)
            QTest::addRow("step %d", step) << step << factors[step - 1];
        QTest::newRow("0 means 4") << 0 << 1.0;
        QTest::newRow("8 means 4") << 8 << 1.0;
    }
    void sizes()
    {
        QFETCH(int, step);
        QFETCH(double, factor);
        const int shown = step >= 1 && step <= 7 ? step : 4;
        // Starts from a different step so that the call under test is a real change. For step 0
        // the expected value is 4, so the slider first goes to 1; for step 6 it first goes to 4.
        // The spy is created after this move and records the tested call alone.
        m_screen->setSizeStep(shown == 4 ? 1 : 4); // a change either way
        QSignalSpy changed(m_screen.get(), &ImageScreen::sizeStepChanged);
        m_screen->setSizeStep(step);
        QCOMPARE(m_screen->slider()->value(), shown);
        // value(0) gives an empty list when no signal came, which reads as 0. No expected step is
        // 0, so a missing signal fails the comparison instead of crashing.
        QCOMPARE(changed.value(0).value(0).toInt(), shown);
        for (int col = 1; col <= 3; ++col)
            QCOMPARE(grid()->colWidth(col), 24 * factor);
        // Step 1 gives 120 * 0.4 = 48 and step 7 gives 120 * 2.0 = 240; the columns go from 9.6 to
        // 48 in the same way.
        QCOMPARE(grid()->rowHeight(2), 120 * factor); // the picture row of the block in use
        // Moving the slider by hand does the same.
        m_screen->slider()->setValue(7);
        QCOMPARE(grid()->colWidth(2), 48.0);
        QCOMPARE(grid()->rowHeight(2), 240.0);
    }

    // A block repeats every six rows, so the headings stand in rows 1, 7 and 13. The last block
    // ends with its fifth row, which makes 2 * 6 + 5 = 17 rows. Rows 1, 2, 3 and 5 are visible.
    void blockRows()
    {
        QCOMPARE(grid()->maxCols(), 3);
        QCOMPARE(grid()->maxRows(), 17);
        QCOMPARE(grid()->text(1, 1), u"画像１"_s);
        QCOMPARE(grid()->text(3, 1), u"画像３"_s);
        QCOMPARE(grid()->text(1, 7), u"画像４"_s);
        QCOMPARE(grid()->text(3, 13), u"画像９"_s);
        QCOMPARE(grid()->text(2, 3), u"画像設定"_s);
        QCOMPARE(grid()->text(2, 5), u"画像消去"_s);
        for (int row = 1; row <= 17; ++row)
            QCOMPARE(grid()->isRowHidden(row), row == 4 || row >= 6);
        // The keyboard goes between the buttons only.
        QCOMPARE(grid()->activeCol(), 1);
        QCOMPARE(grid()->activeRow(), 3);
        grid()->setFocus();
        QTest::keyClick(grid(), Qt::Key_Down);
        QCOMPARE(grid()->activeRow(), 5);
        // A second Down has no visible button row below 5 and must leave the cell where it is.
        QTest::keyClick(grid(), Qt::Key_Down);
        QCOMPARE(grid()->activeRow(), 5);
        QTest::keyClick(grid(), Qt::Key_Up);
        // The first Up returns to row 3; this one must not go on to the picture in row 2.
        QTest::keyClick(grid(), Qt::Key_Up);
        QCOMPARE(grid()->activeRow(), 3);
        QTest::keyClick(grid(), Qt::Key_Right);
        QCOMPARE(grid()->activeCol(), 2);
        QVERIFY(!m_state.isModified());
    }

    // "stored" means the chosen path lands in the cell, "shown" that a picture can be decoded from
    // it. The text file separates the two. Cancelling is tried with both states of the modified
    // flag, as it must neither set nor clear it.
    void settingAPicture_data()
    {
        QTest::addColumn<QString>("file"); // "" = the dialog is cancelled
        QTest::addColumn<bool>("modifiedBefore");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("shown");
        QTest::newRow("camera jpeg") << u"DSC0001.JPG"_s << false << true << true;
        QTest::newRow("png") << u"絵.png"_s << true << true << true;
        QTest::newRow("text file") << u"メモ.txt"_s << false << true << false;
        QTest::newRow("cancelled, unmodified") << QString() << false << false << false;
        QTest::newRow("cancelled, modified") << QString() << true << false << false;
    }
    void settingAPicture()
    {
        QFETCH(QString, file);
        QFETCH(bool, modifiedBefore);
        QFETCH(bool, stored);
        QFETCH(bool, shown);
        const QString old = savePicture(m_dir, u"old.png"_s, QSize(10, 10), "PNG");
        m_screen->fillFrom([&] {
            storage::CustomerRecord r;
            r.qClpAai[0] = imageRow(QString(), old);
            return r;
        }());
        QVERIFY(!grid()->gridModel()->picture(2, 2).isNull());
        // Set after the filling, so the flag has a known value right before the click.
        m_state.setModified(modifiedBefore);
        QString path;
        if (file.endsWith(u".txt"_s)) {
            QFile text(m_dir.filePath(file));
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("not a picture");
            path = text.fileName();
        } else if (!file.isEmpty()) {
            // The format is passed explicitly, so the content does not depend on how the name's
            // extension is written.
            path = savePicture(m_dir, file, QSize(64, 48), file.endsWith(u".png"_s) ? "PNG" : "JPEG");
        }
        // An empty path plays the part of a cancelled dialog.
        platform::testing::queuePath(path);
        grid()->clickCell(2, 3);

        const platform::FileDialogRequest request = platform::testing::fileDialogRequests().value(0);
        QCOMPARE(request.kind, platform::FileDialogKind::Open);
        QCOMPARE(request.prompt, u"■ 画像設定 ■"_s);
        QCOMPARE(request.startPath, old); // the present picture
        // contains() is case sensitive, so the small and capital forms of jpg and png must both be
        // listed.
        for (const QString &pattern : {u"*.bmp"_s, u"*.jpg"_s, u"*.JPG"_s, u"*.jpeg"_s, u"*.png"_s, u"*.PNG"_s})
            QVERIFY2(request.filter.contains(pattern), qPrintable(pattern));
        QVERIFY(request.filter.contains(u"すべてのファイル (*)"_s));
        QCOMPARE(grid()->text(2, 4), stored ? path : old);
        // After a cancel the old picture stays, hence "|| !stored". For the text file stored is
        // true and shown false, so the old picture must be gone.
        QCOMPARE(!grid()->gridModel()->picture(2, 2).isNull(), shown || !stored);
        QCOMPARE(m_state.isModified(), modifiedBefore || stored);
        // A file that cannot be decoded is accepted without a message.
        QVERIFY(platform::testing::shownMessages().isEmpty());
    }

    // A cut path would lose the picture: a path longer than the cell holds is refused.
    void aPathTooLongIsRefused()
    {
        QString folder = m_dir.path();
        // Counts CP932 bytes, not characters: one round adds a slash and seven double-byte
        // characters, 1 + 7 * 2 = 15 bytes. Many short folder names are used because file systems
        // limit the length of a single name.
        while (storage::cp932::byteLength(folder) < 480)
            folder += u"/長いフォルダ名"_s;
        QVERIFY(QDir().mkpath(folder));
        const QString path = savePicture(m_dir, u"x.png"_s, {4, 4}, "PNG");
        QVERIFY(!path.isEmpty());
        const QString longPath = folder + u"/写真.png"_s;
        // The long path leads to a real, readable picture, so the refusal can come from the length
        // alone.
        QVERIFY(QFile::copy(path, longPath));
        platform::testing::queuePath(longPath);
        grid()->clickCell(1, 3);
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, u"■ 画像設定 ■"_s);
        QCOMPARE(shown[0].kind, platform::MessageKind::Warning);
        QVERIFY(shown[0].text.contains(u"480"_s));
        QCOMPARE(grid()->text(1, 4), QString());
        QVERIFY(grid()->gridModel()->picture(1, 2).isNull());
        QVERIFY(!m_state.isModified());
    }

    // The question comes up even when there is no path to clear, so both answers are tried with
    // and without one.
    void clearingAPicture_data()
    {
        QTest::addColumn<bool>("withPath");
        QTest::addColumn<Answer>("answer");
        QTest::newRow("picture, yes") << true << Answer::Yes;
        QTest::newRow("picture, no") << true << Answer::No;
        QTest::newRow("no path, yes") << false << Answer::Yes;
        QTest::newRow("no path, no") << false << Answer::No;
    }
    void clearingAPicture()
    {
        QFETCH(bool, withPath);
        QFETCH(Answer, answer);
        const QString path = withPath ? savePicture(m_dir, u"p.png"_s, QSize(10, 10), "PNG") : QString();
        storage::CustomerRecord r;
        r.qClpAai[0] = imageRow(QString(), QString(), path);
        m_screen->fillFrom(r);
        platform::testing::queueAnswer(answer);
        grid()->clickCell(3, 5);
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, u"■ 画像消去 ■"_s);
        QCOMPARE(shown[0].text, u"画像を消去してよろしいですか？"_s);
        QCOMPARE(shown[0].kind, platform::MessageKind::Question);
        const bool yes = answer == Answer::Yes;
        QCOMPARE(grid()->text(3, 4), yes ? QString() : path);
        QCOMPARE(grid()->gridModel()->picture(3, 2).isNull(), yes || !withPath);
        // Yes counts as a change even if the cell was already empty.
        QCOMPARE(m_state.isModified(), yes);
        // Moving the focus away first gives the later check its meaning. QTRY_VERIFY allows the
        // focus to return through the event loop instead of at once.
        m_screen->slider()->setFocus(); // the focus comes back to the grid after the question
        platform::testing::queueAnswer(Answer::No);
        grid()->clickCell(3, 5);
        QTRY_VERIFY(grid()->hasFocus());
    }

    // The three packed texts come back as they went in, the hidden rows too; a missing file shows nothing
    // and keeps its path.
    void packedTextsRoundTrip()
    {
        const QString picture = savePicture(m_dir, u"a.png"_s, QSize(10, 10), "PNG");
        const QString missing = m_dir.filePath(u"ない.jpg"_s);
        storage::CustomerRecord in;
        // The second and third texts belong to the hidden blocks. The backslashes in one path must
        // survive packing and unpacking.
        in.qClpAai = {imageRow(picture, missing, QString()), imageRow(u"D:\\写真\\4.jpg"_s),
                      imageRow(QString(), QString(), u"/home/kuramasu/9.png"_s)};
        m_screen->fillFrom(in);
        QVERIFY(!m_state.isModified());
        QVERIFY(!grid()->gridModel()->picture(1, 2).isNull());
        QVERIFY(grid()->gridModel()->picture(2, 2).isNull());
        QCOMPARE(grid()->text(2, 4), missing);
        storage::CustomerRecord out;
        m_screen->writeTo(out);
        QCOMPARE(out.qClpAai, in.qClpAai);

        // Rows without any path are stored empty; a record without texts empties every cell.
        m_screen->fillFrom(storage::CustomerRecord());
        QVERIFY(grid()->gridModel()->picture(1, 2).isNull());
        // Old texts are put in first, so the comparison fails if writeTo() leaves a field alone
        // instead of emptying it.
        out.qClpAai = {u"x"_s, u"y"_s, u"z"_s};
        m_screen->writeTo(out);
        QCOMPARE(out.qClpAai, (std::array<QString, 3>{}));

        // A screen the user cannot see decodes nothing until it is shown.
        m_screen->hide();
        m_screen->fillFrom(in);
        QVERIFY(grid()->gridModel()->picture(1, 2).isNull());
        QCOMPARE(grid()->text(1, 4), picture);
        m_screen->show();
        // Checked right after show() without waiting, so the decoding has to happen while the
        // screen is being shown.
        QVERIFY(!grid()->gridModel()->picture(1, 2).isNull());
    }

    // A 20-megapixel photo loads, decoded down to what the largest size can show.
    void aCameraPhotoLoads()
    {
        const QString photo = savePicture(m_dir, u"IMG_0001.JPG"_s, QSize(5000, 4000), "JPEG");
        QVERIFY(!photo.isEmpty());
        storage::CustomerRecord r;
        r.qClpAai[0] = imageRow(photo, photo, photo);
        m_screen->fillFrom(r);
        const QSize largest = m_screen->largestPictureSize();
        for (int col = 1; col <= 3; ++col) {
            const QSize size = grid()->gridModel()->picture(col, 2).size();
            QVERIFY(!size.isEmpty());
            QVERIFY(size.width() <= largest.width() && size.height() <= largest.height());
            // The photo must fill the box in at least one direction, with one pixel allowed for
            // rounding. In a box of 300 by 200, for example, a 5:4 photo would become 250 by 200:
            // the height fits exactly and the width stays below.
            QVERIFY(size.width() >= largest.width() - 1 || size.height() >= largest.height() - 1);
        }
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included here, after
// the class.
QTEST_MAIN(TestImageScreen)
#include "tst_imagescreen.moc"
