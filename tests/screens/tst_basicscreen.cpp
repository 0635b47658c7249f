// The basic input screen: typing into every kind of cell and reading the record back, filling from a
// record without counting as an edit, the memo's byte limit and keys, Up/Down between the grids and the
// tab strip, the side column's buttons and colours, and the scratch pad.
#include "grid/editstate.h"
#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "platform/beep.h"
#include "platform/fonts.h"
#include "platform/inputmethod.h"
#include "screens/basicscreen.h"
#include "storage/values.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;
using namespace grid;
using namespace screens;
using storage::ConditionMark;

namespace {

// Number item 1 with two places and separators, number item 2 whole without.
storage::ItemDefinitions sampleItems()
{
    // Items the sample leaves alone keep the defaults of ItemDefinitions. Array index 0 is item 1,
    // which the grids show in row 1.
    storage::ItemDefinitions items;
    items.stringHeadings[0] = u"顧客コード"_s;
    items.stringHeadings[1] = u"氏名"_s;
    // Item 2 is the kanji-input item; the typing test sends it its text as input-method text in
    // row 2.
    items.stringIme[1] = true;
    items.numberHeadings[0] = u"売上"_s;
    // The setting is not the number of places itself: with 3 here, typing 1234.5 is read back as
    // "1,234.50", and with the 1 given to item 2 below, -42 stays a whole number.
    items.numberDecimals[0] = 3;
    items.numberSeparators[0] = true;
    items.numberHeadings[1] = u"回数"_s;
    items.numberDecimals[1] = 1;
    items.dateHeadings[0] = u"来店日"_s;
    items.checkHeadings[0] = u"会員"_s;
    return items;
}

// Builds a shown screen with the sample items applied. The screen works on the caller's edit state
// through a plain pointer, so the edit state has to outlive it; the tests hold the screen in a
// local variable that ends before init() replaces m_edits.
std::unique_ptr<BasicScreen> makeScreen(EditState *edits)
{
    auto screen = std::make_unique<BasicScreen>(edits);
    screen->applyItemDefinitions(sampleItems());
    screen->resize(900, 600);
    screen->show();
    // QVERIFY returns without a value and so cannot be used in a function that returns the screen.
    // A window that fails to appear is only logged, and the test runs on to its own checks.
    if (!QTest::qWaitForWindowExposed(screen.get()))
        qWarning("basic window not exposed");
    return screen;
}

// Hands the widget finished text in one input-method event, without a composition stage and
// without going through the key handling. sendEvent() delivers before it returns and takes no
// ownership, so the event can live on the stack.
void commitText(QWidget *target, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(target, &event);
}

// Parts separated by "|": "ime:" + text arrives as input-method text, "space" ticks a check box, anything
// else is typed.
void typeInto(QWidget *target, const QString &input)
{
    // The parts are sent in order, so "ime:漢|x" commits one kanji and then types x. The bar itself
    // and the bare word "space" cannot be typed through this helper.
    for (const QString &part : input.split(u'|')) {
        if (part.startsWith(u"ime:"_s))
            commitText(target, part.mid(4));
        else if (part == u"space"_s)
            QTest::keyClick(target, Qt::Key_Space);
        else
            QTest::keyClicks(target, part);
    }
}

// Reads one cell out of a stored column text. Rows count from 1 as in the grids, so row 36 is cell
// 35; at() requires that the cell exists.
QString line(const QString &columnText, int row)
{
    return storage::splitClip(columnText, storage::ClipForm::Column, 40).cells.at(row - 1);
}

// The counterpart of line(): joins cells into the stored form. The length of the list matters,
// since empty cells take part too: callers pass 36 strings and 12 each of numbers, dates and
// checks.
QString column(const QStringList &cells)
{
    return storage::joinClip(cells, storage::ClipForm::Column);
}

// A record with the first and the last string and date filled and gaps between them, so that a
// shifted row or a lost end shows when it is compared after a round trip through the screen.
storage::CustomerRecord realisticRecord()
{
    storage::CustomerRecord r = storage::newCustomerRecord(u"045123456700"_s);
    QStringList strings(36);
    strings[0] = u"A0001"_s;
    strings[1] = u"山田　花子"_s;
    strings[35] = u"最終行の文字"_s;
    // Numbers are stored as they are displayed, separators and places included, so they have to
    // match the formats of sampleItems() to come back unchanged.
    QStringList numbers(12);
    numbers[0] = u"1,234,567.80"_s;
    numbers[1] = u"-42"_s;
    QStringList dates(12);
    dates[0] = u"2004/01/15"_s;
    dates[11] = u"1999/12/31"_s;
    QStringList checks(12);
    // An explicit "0" beside an explicit "1" and empty cells: the round trip must keep "0" and
    // empty apart.
    checks[0] = u"1"_s;
    checks[1] = u"0"_s;
    r.qClpAabStr = column(strings);
    r.qClpAabNum = column(numbers);
    r.qClpAabDte = column(dates);
    r.qClpAabChk = column(checks);
    // The stored memo breaks its lines with CR LF, while the edit widget reports a plain line
    // feed; fillFrom() and writeTo() convert between the two.
    r.qOboe = u"一行目\r\n二行目"_s;
    r.qImg = u"/nonexistent/folder/face.png"_s;
    r.lDteUpd = 20040120;
    return r;
}

// Asks the screen for its own focus widget, which Qt remembers even while the window is not
// active, so tests using this need no active window. A grid may hold the focus through a child
// such as a cell editor, hence the ancestor check.
bool focusIn(const QWidget *screen, const QWidget *target)
{
    const QWidget *focus = screen->focusWidget();
    return focus && (focus == target || target->isAncestorOf(focus));
}

} // namespace

// Each test builds its own screen and drives it by keys, clicks or input-method events, then reads
// the result from writeTo(), the grids or the focus. The recurring checks of m_edits tell user
// edits from changes the program makes itself.
class TestBasicScreen : public QObject
{
    Q_OBJECT

private slots:
    // Every test marks an edit state of its own.
    void init() { m_edits = std::make_unique<EditState>(); }

    // The tab number picks the record text to read back and the offset in the list line, so it
    // must agree with the grid named beside it.
    void typingIntoEveryCell_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected"); // the cell's line in its column text
        QTest::newRow("string, Japanese") << 0 << u"stringGrid"_s << 2 << u"ime:山田　花子"_s << u"山田　花子"_s;
        QTest::newRow("string, typed") << 0 << u"stringGrid"_s << 36 << u"A-0001"_s << u"A-0001"_s;
        // Twenty kanji at two bytes each fill the 40 bytes. Both the next kanji and then the
        // single-byte x must be refused, which leaves the twenty as they were.
        QTest::newRow("string, 41st byte refused")
            << 0 << u"stringGrid"_s << 3 << u"ime:"_s + QString(20, u'漢') + u"|ime:漢|x"_s << QString(20, u'漢');
        QTest::newRow("number, places and separators") << 1 << u"numberGrid"_s << 1 << u"1234.5"_s << u"1,234.50"_s;
        QTest::newRow("number, whole") << 1 << u"numberGrid"_s << 2 << u"-42"_s << u"-42"_s;
        QTest::newRow("date, complete") << 2 << u"dateGrid"_s << 3 << u"2004/01/15"_s << u"2004/01/15"_s;
        // An incomplete date is stored as an empty cell, yet typing it still marks the record as
        // modified.
        QTest::newRow("date, partial is dropped") << 2 << u"dateGrid"_s << 4 << u"2004/1"_s << u""_s;
        QTest::newRow("check, ticked") << 3 << u"checkGrid"_s << 5 << u"space"_s << u"1"_s;
    }
    void typingIntoEveryCell()
    {
        QFETCH(int, tab);
        QFETCH(QString, grid);
        QFETCH(int, row);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        auto screen = makeScreen(m_edits.get());
        // Filling first gives the cells a known empty state, and the check after it makes sure
        // that the modification seen later comes from the typing.
        screen->fillFrom(storage::newCustomerRecord(u"045123456700"_s), ConditionMark::Unmarked);
        QVERIFY(!m_edits->isModified());
        screen->selectTab(tab);
        Grid *target = screen->findChild<Grid *>(grid);
        QVERIFY(target);
        // Column 1 holds the values; the columns after it, where a grid has them, hold buttons.
        setActiveCell(*target, 1, row);
        typeInto(target, input);
        QVERIFY(m_edits->isModified());
        storage::CustomerRecord record;
        screen->writeTo(record);
        // The order follows the tab numbers: strings, numbers, dates, checks. The memo tab, number
        // 4, has no entry and must not appear in the data table.
        const QString texts[] = {record.qClpAabStr, record.qClpAabNum, record.qClpAabDte, record.qClpAabChk};
        QCOMPARE(line(texts[tab], row), expected);
        // The typed fields and the list line follow from the texts.
        storage::deriveCustomerFields(record, sampleItems());
        const QStringList cells = storage::splitClip(record.qClpAas, storage::ClipForm::Row, 75).cells;
        // The list line runs 36 strings, 12 numbers, 12 dates and 12 checks in one row. Row 3 of
        // the dates is therefore cell 48 + 3 - 1 = 50.
        const int offsets[] = {0, 36, 48, 60};
        QCOMPARE(cells.at(offsets[tab] + row - 1), expected);
    }

    // Choosing another tab while a cell of the page has the focus leaves the focus on the tab strip (the
    // page that had it is disabled); Down from there enters the new page.
    void choosingATabKeepsTheKeyboard()
    {
        // In the main window other controls follow the screen in the focus chain.
        QWidget window;
        // The window owns the screen, the line edit and the layout and deletes them when it goes
        // out of scope.
        auto *screen = new BasicScreen(m_edits.get(), &window);
        auto *after = new QLineEdit(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(screen);
        layout->addWidget(after);
        window.resize(900, 650);
        window.show();
        // QApplication::focusWidget() is null unless a window of the program is active, so being
        // exposed is not enough here.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        screen->stringGrid()->setFocus();
        QVERIFY(screen->stringGrid()->isAncestorOf(QApplication::focusWidget())
                || QApplication::focusWidget() == screen->stringGrid());
        QTabBar *bar = screen->tabs()->tabBar();
        // A real click on the strip is needed, since the focus is what is under test. Disabling
        // the old page takes the focus away from its cell, and Qt could then pass it on to the
        // line edit below the screen.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(BasicScreen::NumberTab).center());
        QCOMPARE(screen->tabs()->currentIndex(), int(BasicScreen::NumberTab));
        QCOMPARE(QApplication::focusWidget(), bar);
        QTest::keyClick(bar, Qt::Key_Down);
        QVERIFY(screen->numberGrid()->isAncestorOf(QApplication::focusWidget())
                || QApplication::focusWidget() == screen->numberGrid());
        // The same with the tab's Alt key while a cell has the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_3, Qt::AltModifier);
        QCOMPARE(screen->tabs()->currentIndex(), int(BasicScreen::DateTab));
        QCOMPARE(QApplication::focusWidget(), bar);
    }

    // While the tab strip has the keyboard the chosen tab carries a visible focus mark, however the tab
    // was chosen; the mark lies on that tab and goes when the keyboard enters the page.
    void chosenTabShowsTheFocus_data()
    {
        // The value "up" is handled by the last branch of the test, which takes whatever is
        // neither "click" nor "alt".
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("how");
        QTest::newRow("Up from the first row of the strings") << 0 << u"up"_s;
        QTest::newRow("click on the dates tab") << 2 << u"click"_s;
        QTest::newRow("Alt key of the checks tab") << 3 << u"alt"_s;
        QTest::newRow("Up from the memo's first line") << 4 << u"up"_s;
    }
    void chosenTabShowsTheFocus()
    {
        QFETCH(int, tab);
        QFETCH(QString, how);
        QWidget window;
        auto *screen = new BasicScreen(m_edits.get(), &window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(screen);
        window.resize(900, 650);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTabBar *bar = screen->tabs()->tabBar();
        // Puts the keyboard into the page first, so that the click and the Alt key both start from
        // a cell rather than from the strip.
        screen->activate();
        if (how == u"click"_s) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        } else if (how == u"alt"_s) {
            // Tab 3 gives Key_1 + 3 = Key_4, the digit marked in the caption "チェック(&4)".
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(Qt::Key_1 + tab), Qt::AltModifier);
        } else {
            // The second activate() moves the keyboard into the newly chosen page. Up leaves a
            // page only from its first row or line, so the page has to be entered there.
            screen->selectTab(tab);
            screen->activate();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        }
        QCOMPARE(screen->tabs()->currentIndex(), tab);
        QCOMPARE(QApplication::focusWidget(), bar);
        // The two pictures must differ in the focus alone: this one is taken while the strip has
        // the keyboard, the other after Down has moved it into the page with the same tab still
        // chosen.
        const QImage marked = bar->grab().toImage();
        QTest::keyClick(bar, Qt::Key_Down);
        QVERIFY(!bar->hasFocus());
        const QImage plain = bar->grab().toImage();
        QCOMPARE(marked.size(), plain.size());
        // Grows to the smallest rectangle around all differing pixels; it stays empty when the
        // pictures are equal. The sizes were compared before, so the loop reads both images within
        // their bounds.
        QRect changed;
        for (int y = 0; y < marked.height(); ++y)
            for (int x = 0; x < marked.width(); ++x)
                if (marked.pixel(x, y) != plain.pixel(x, y))
                    changed |= QRect(x, y, 1, 1);
        QVERIFY2(!changed.isEmpty(), "the focused tab looks the same as the unfocused one");
        // The grabbed image counts device pixels, tabRect() logical ones. At a ratio of 2 a tab at
        // x 60, 50 wide, covers 100 image pixels from x 120.
        const qreal dpr = marked.devicePixelRatio();
        const QRect tabRect = bar->tabRect(tab);
        QVERIFY(QRect(tabRect.topLeft() * dpr, tabRect.size() * dpr).contains(changed));
    }

    // The Return key must end up as CR LF in the record, although the widget itself holds only a
    // block break.
    void memoTyped()
    {
        auto screen = makeScreen(m_edits.get());
        screen->selectTab(BasicScreen::MemoTab);
        commitText(screen->memo(), u"覚え書き"_s);
        QTest::keyClick(screen->memo(), Qt::Key_Return);
        QTest::keyClicks(screen->memo(), u"abc"_s);
        QVERIFY(m_edits->isModified());
        storage::CustomerRecord record;
        screen->writeTo(record);
        QCOMPARE(record.qOboe, u"覚え書き\r\nabc"_s);
    }

    void fillAndWriteBack()
    {
        auto screen = makeScreen(m_edits.get());
        const storage::CustomerRecord stored = realisticRecord();
        // The mark chooses the colour of the update-date rows: NoMatch gives the reddish
        // background checked below, Unmarked the bluish one checked after the second fill.
        screen->fillFrom(stored, ConditionMark::NoMatch);
        QVERIFY(!m_edits->isModified());
        QCOMPARE(screen->stringGrid()->text(1, 2), u"山田　花子"_s);
        QCOMPARE(screen->numberGrid()->text(1, 1), u"1,234,567.80"_s);
        QCOMPARE(screen->checkGrid()->text(1, 1), u"1"_s);
        QCOMPARE(screen->memo()->toPlainText(), u"一行目\n二行目"_s);
        QCOMPARE(screen->sideGrid()->text(1, BasicScreen::UpdateDateRow), u"2004/01/20"_s);
        // An unreadable picture leaves the picture empty, the path stays.
        QVERIFY(screen->sideGrid()->gridModel()->picture(1, BasicScreen::PictureRow).isNull());
        QCOMPARE(screen->imagePath(), stored.qImg);
        for (int row : {BasicScreen::UpdateCaptionRow, BasicScreen::UpdateDateRow})
            QCOMPARE(screen->sideGrid()->cellStyle(1, row).background, QColor(0xFF, 0xC0, 0xC0));

        // Starts out empty, so whatever matches the stored record afterwards has come from the
        // screen.
        storage::CustomerRecord read;
        screen->writeTo(read);
        QCOMPARE(read.qClpAabStr, stored.qClpAabStr);
        QCOMPARE(read.qClpAabNum, stored.qClpAabNum);
        QCOMPARE(read.qClpAabDte, stored.qClpAabDte);
        QCOMPARE(read.qClpAabChk, stored.qClpAabChk);
        QCOMPARE(read.qOboe, stored.qOboe);
        QCOMPARE(read.qImg, stored.qImg);
        QCOMPARE(read.lDteUpd, stored.lDteUpd);
        // Reading the screen into a record is not an edit either; a save or a comparison may call
        // writeTo() without marking the record.
        QVERIFY(!m_edits->isModified());

        // Filling an empty record empties every block.
        screen->fillFrom(storage::CustomerRecord{}, ConditionMark::Unmarked);
        // The same record is reused with the old customer's values still in it, so writeTo() has
        // to overwrite fields with empty values too. The string block keeps its 36 cells, all
        // empty.
        screen->writeTo(read);
        QCOMPARE(read.qClpAabStr, column(QStringList(36)));
        QCOMPARE(read.qOboe, QString());
        QCOMPARE(screen->sideGrid()->cellStyle(1, BasicScreen::UpdateDateRow).background, QColor(0xC0, 0xC0, 0xFF));
        QVERIFY(!m_edits->isModified());
    }

    // Unticking stores "0" and not an empty cell. The record read into already holds "1" for this
    // item, so a writeTo() that skipped the cell would fail here.
    void checkUntickedStoresZero()
    {
        auto screen = makeScreen(m_edits.get());
        screen->fillFrom(realisticRecord(), ConditionMark::Unmarked);
        screen->selectTab(BasicScreen::CheckTab);
        setActiveCell(*screen->checkGrid(), 1, 1);
        QTest::keyClick(screen->checkGrid(), Qt::Key_Space);
        QVERIFY(m_edits->isModified());
        storage::CustomerRecord record = realisticRecord();
        screen->writeTo(record);
        QCOMPARE(line(record.qClpAabChk, 1), u"0"_s);
        storage::deriveCustomerFields(record, sampleItems());
        QCOMPARE(record.iChk[0], qint16(0));
        QCOMPARE(record.iChk[1], qint16(0));
    }

    // The limit counts stored bytes: two for a full-width character, one for a half-width one and
    // two for a line break. 240 × 2 = 480 fills the memo exactly.
    void memoLimit_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("action"); // ime, keys, enter or paste
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("beeps");
        const QString full(240, u'あ');
        QTest::newRow("240 full-width fill it, the 481st byte is refused") << full << u"keys"_s << u"a"_s << full << 1;
        // 479 + 2 would be 481, so the character is refused as a whole although one byte is still
        // free.
        QTest::newRow("a full-width character needs two bytes")
            << QString(479, u'a') << u"ime"_s << u"あ"_s << QString(479, u'a') << 1;
        QTest::newRow("the 480th byte is taken")
            << QString(479, u'a') << u"keys"_s << u"b"_s << QString(479, u'a') + u'b' << 0;
        QTest::newRow("a line break is CR LF, two bytes")
            << QString(479, u'a') << u"enter"_s << u""_s << QString(479, u'a') << 1;
        // Ten bytes are free, so ten of the twenty characters go in. A shortened paste beeps once,
        // not once for each character lost.
        QTest::newRow("a paste is cut to what fits")
            << QString(470, u'a') << u"paste"_s << QString(20, u'b') << QString(470, u'a') + QString(10, u'b') << 1;
    }
    void memoLimit()
    {
        QFETCH(QString, before);
        QFETCH(QString, action);
        QFETCH(QString, input);
        QFETCH(QString, after);
        QFETCH(int, beeps);
        auto screen = makeScreen(m_edits.get());
        screen->selectTab(BasicScreen::MemoTab);
        storage::CustomerRecord record;
        record.qOboe = before;
        screen->fillFrom(record, ConditionMark::Unmarked);
        // The input has to be added behind the existing text for the expected results to hold. The
        // beep count is reset only after the fill, so that it covers the action alone.
        screen->memo()->moveCursor(QTextCursor::End);
        platform::testing::resetBeepCount();
        if (action == u"ime"_s) {
            commitText(screen->memo(), input);
        } else if (action == u"enter"_s) {
            QTest::keyClick(screen->memo(), Qt::Key_Return);
        } else if (action == u"paste"_s) {
            // paste() reads the application's clipboard, so this replaces whatever was on it.
            QApplication::clipboard()->setText(input);
            screen->memo()->paste();
        } else {
            QTest::keyClicks(screen->memo(), input);
        }
        QCOMPARE(screen->memo()->toPlainText(), after);
        QVERIFY(MemoEdit::storedBytes(screen->memo()->toPlainText()) <= BasicScreen::kMemoBytes);
        QCOMPARE(platform::testing::beepCount(), beeps);
    }

    // The memo takes Japanese: moving into it switches the input method on, as a kanji-input cell does.
    void memoSwitchesTheInputMethodOn()
    {
        auto screen = makeScreen(m_edits.get());
        screen->selectTab(BasicScreen::MemoTab);
        MemoEdit *memo = screen->memo();
        QVERIFY(memo->testAttribute(Qt::WA_InputMethodEnabled));
        platform::testing::recordInputMethodSwitches(true);
        // A failing QCOMPARE returns from the test at once; the guard still ends the recording,
        // which would otherwise run on into the following tests.
        auto stopRecording = qScopeGuard([] { platform::testing::recordInputMethodSwitches(false); });
        // The event is sent by hand, so the result does not depend on the window system making the
        // window active.
        QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(memo, &focusIn);
        const platform::testing::SwitchRecord record = platform::testing::inputMethodSwitches();
        QCOMPARE(record.count, 1);
        QVERIFY(record.lastOn);
    }

    void memoKeys()
    {
        auto screen = makeScreen(m_edits.get());
        screen->selectTab(BasicScreen::MemoTab);
        MemoEdit *memo = screen->memo();
        storage::CustomerRecord record;
        record.qOboe = u"一行目\r\n二行目"_s;
        screen->fillFrom(record, ConditionMark::Unmarked);
        memo->setFocus();
        // F2 toggles between everything selected and the caret at the end.
        memo->moveCursor(QTextCursor::Start);
        QTest::keyClick(memo, Qt::Key_F2);
        // Qt gives a block break inside selected text as U+2029, not as a line feed.
        QCOMPARE(memo->textCursor().selectedText(), u"一行目\u2029二行目"_s);
        QTest::keyClick(memo, Qt::Key_F2);
        QVERIFY(!memo->textCursor().hasSelection());
        // Three characters, the break and three more characters put the end at position 7.
        QCOMPARE(memo->textCursor().position(), 7);
        // Up on the second line moves the caret; on the first line it goes to the tab strip.
        QTest::keyClick(memo, Qt::Key_Up);
        QCOMPARE(memo->textCursor().blockNumber(), 0);
        QVERIFY(!focusIn(screen.get(), screen->tabs()->tabBar()));
        QTest::keyClick(memo, Qt::Key_Up);
        QVERIFY(focusIn(screen.get(), screen->tabs()->tabBar()));
        // Down on the tab strip goes back into the memo, which selects its whole text.
        QTest::keyClick(screen->tabs()->tabBar(), Qt::Key_Down);
        QVERIFY(focusIn(screen.get(), memo));
        // This local variable hides the helper function focusIn() for the rest of the test, so
        // checks with the helper have to stand above it.
        QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(memo, &focusIn);
        // The whole memo is selected: six characters and the break between the lines.
        QCOMPARE(memo->textCursor().selectedText().size(), 7);
        QVERIFY(!m_edits->isModified());
    }

    void upAndDownWithTheTabStrip_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("grid");
        QTest::newRow("strings") << 0 << u"stringGrid"_s;
        QTest::newRow("numbers") << 1 << u"numberGrid"_s;
        QTest::newRow("dates") << 2 << u"dateGrid"_s;
        QTest::newRow("checks") << 3 << u"checkGrid"_s;
    }
    // Starting in row 2 shows both meanings of Up: the first press moves to row 1, the second
    // leaves the grid for the strip. A further Up on the strip changes neither focus nor tab.
    void upAndDownWithTheTabStrip()
    {
        QFETCH(int, tab);
        QFETCH(QString, grid);
        auto screen = makeScreen(m_edits.get());
        screen->selectTab(tab);
        Grid *target = screen->findChild<Grid *>(grid);
        QTabBar *tabBar = screen->tabs()->tabBar();
        setActiveCell(*target, 1, 2);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Up);
        QCOMPARE(target->activeRow(), 1);
        QVERIFY(focusIn(screen.get(), target));
        QTest::keyClick(target, Qt::Key_Up);
        QVERIFY(focusIn(screen.get(), tabBar));
        QTest::keyClick(tabBar, Qt::Key_Up);
        QVERIFY(focusIn(screen.get(), tabBar));
        QCOMPARE(screen->tabs()->currentIndex(), tab);
        // Row 5 is made active behind the strip's back, so that Down can be seen to enter at row 1
        // and not at the row last used.
        setActiveCell(*target, 1, 5);
        QTest::keyClick(tabBar, Qt::Key_Down);
        QVERIFY(focusIn(screen.get(), target));
        QCOMPARE(QPoint(target->activeCol(), target->activeRow()), QPoint(1, 1));
        QVERIFY(!m_edits->isModified());
    }

    void tabsEnableOnlyTheSelectedPage()
    {
        auto screen = makeScreen(m_edits.get());
        QTabWidget *tabs = screen->tabs();
        const QStringList captions{u" 文字(&1) "_s, u" 数値(&2) "_s, u" 日付(&3) "_s, u" チェック(&4) "_s,
                                   u" 覚書(&5) "_s};
        QCOMPARE(tabs->count(), captions.size());
        QCOMPARE(tabs->currentIndex(), 0);
        // Goes from the last tab to the first because tab 0 is already chosen at the start; in
        // this order each step is a real change of tab, including the one to tab 0.
        for (int selected = captions.size() - 1; selected >= 0; --selected) {
            tabs->setCurrentIndex(selected);
            for (int i = 0; i < captions.size(); ++i) {
                QCOMPARE(tabs->tabText(i), captions.at(i));
                QCOMPARE(tabs->widget(i)->isEnabled(), i == selected);
            }
        }
        QCOMPARE(screen->findChild<QLabel *>(u"memoCaption"_s)->text(),
                 u"（全角２４０文字／半角４８０文字まで入力できます）"_s);
    }

    void buttonsRequestTheirCommands_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("code");
        // The item is the row of the value the command works on, or 0 for the side column's
        // commands, which belong to no item.
        QTest::addColumn<int>("item");
        QTest::newRow("呼出") << u"stringGrid"_s << 2 << 5 << u"msc"_s << 5;
        QTest::newRow("登録") << u"stringGrid"_s << 3 << 7 << u"msr"_s << 7;
        QTest::newRow("カレンダ") << u"dateGrid"_s << 2 << 3 << u"cal"_s << 3;
        QTest::newRow("画像設定") << u"sideGrid"_s << 1 << 2 << u"bi1"_s << 0;
        QTest::newRow("画像消去") << u"sideGrid"_s << 1 << 4 << u"bi2"_s << 0;
        QTest::newRow("郵便番号→住所") << u"sideGrid"_s << 1 << 8 << u"zp1"_s << 0;
        QTest::newRow("住所→郵便番号") << u"sideGrid"_s << 1 << 9 << u"zp2"_s << 0;
        QTest::newRow("メーラ起動") << u"sideGrid"_s << 1 << 10 << u"mil"_s << 0;
        QTest::newRow("ブラウザ起動") << u"sideGrid"_s << 1 << 11 << u"brw"_s << 0;
    }
    void buttonsRequestTheirCommands()
    {
        QFETCH(QString, grid);
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(QString, code);
        QFETCH(int, item);
        auto screen = makeScreen(m_edits.get());
        // The spy records only what is emitted after it is made, so it has to exist before the
        // click.
        QSignalSpy requested(screen.get(), &BasicScreen::commandRequested);
        Grid *target = screen->findChild<Grid *>(grid);
        target->clickCell(col, row);
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.first().at(0).toString(), code);
        QCOMPARE(requested.first().at(1).toInt(), item);
        // Clicking the button in column 2 or 3 must leave column 1 of the same row active: the
        // button 登録 in row 7 leads to cell (1, 7).
        if (item > 0) // the value cell of the row is active, for the command that reads it
            QCOMPARE(QPoint(target->activeCol(), target->activeRow()), QPoint(1, item));
        QVERIFY(!m_edits->isModified());
    }

    void sideColumn()
    {
        auto screen = makeScreen(m_edits.get());
        Grid *side = screen->sideGrid();
        // The first row the keyboard can reach is active at the start, since the picture row above
        // it is not entered.
        QCOMPARE(side->activeRow(), int(BasicScreen::ImageSetRow));
        QVERIFY(side->isRowHidden(BasicScreen::ImagePathRow));
        QCOMPARE(side->text(1, BasicScreen::UpdateCaptionRow), u"更新日"_s);
        QVERIFY(screen->renewUpdateDate());
        // The picture row is never entered; the locked update-date rows are passed over.
        QTest::keyClick(side, Qt::Key_Up);
        QCOMPARE(side->activeRow(), int(BasicScreen::ImageSetRow));
        setActiveCell(*side, 1, BasicScreen::ImageClearRow);
        QTest::keyClick(side, Qt::Key_Down);
        // Down from the image-clear row lands on the update tick, the next row that can be
        // entered.
        QCOMPARE(side->activeRow(), int(BasicScreen::RenewUpdateRow));
        // Unticking "更新日を更新" is a choice for the save, not a change of the customer file.
        QTest::keyClick(side, Qt::Key_Space);
        QVERIFY(!screen->renewUpdateDate());
        // The Delete key on the tick must not count as an edit either.
        QTest::keyClick(side, Qt::Key_Delete);
        QVERIFY(!m_edits->isModified());
        // The date goes in and comes out as the number yyyymmdd, while the cell shows it with
        // slashes.
        screen->showUpdateDate(20040506);
        QCOMPARE(side->text(1, BasicScreen::UpdateDateRow), u"2004/05/06"_s);
        QCOMPARE(screen->shownUpdateDate(), 20040506);
        QVERIFY(!m_edits->isModified());
    }

    void scratchPadSurvivesACustomerChange()
    {
        auto screen = makeScreen(m_edits.get());
        QPlainTextEdit *pad = screen->scratchPad();
        // isHidden() tells whether the pad itself was hidden, whatever the state of the window
        // around it.
        QVERIFY(pad->isHidden());
        screen->sideGrid()->clickCell(1, BasicScreen::ScratchToggleRow);
        QVERIFY(!pad->isHidden());
        QTest::keyClicks(pad, u"call back 15:30"_s);
        commitText(pad, u"　佐藤様"_s);
        QVERIFY(!m_edits->isModified());
        // Two fills in a row, one with a memo and one new customer: neither may touch the pad, and
        // the pad's text must not reach the record's memo.
        screen->fillFrom(realisticRecord(), ConditionMark::Match);
        screen->fillFrom(storage::newCustomerRecord(u"045123456701"_s), ConditionMark::Unmarked);
        QCOMPARE(pad->toPlainText(), u"call back 15:30　佐藤様"_s);
        storage::CustomerRecord record;
        screen->writeTo(record);
        QVERIFY(!record.qOboe.contains(u"call back"_s));
        screen->sideGrid()->clickCell(1, BasicScreen::ScratchClearRow);
        QCOMPARE(pad->toPlainText(), QString());
        screen->sideGrid()->clickCell(1, BasicScreen::ScratchToggleRow);
        QVERIFY(pad->isHidden());
    }

    // Every row a user may reach in the side column (its buttons and the update-date tick) can be scrolled
    // into view inside the screen, whatever room the main window leaves it; the column shows a scroll bar
    // exactly when it needs one.
    void sideColumnReachable_data()
    {
        QTest::addColumn<QSize>("room");
        QTest::addColumn<bool>("scrolls");
        // What the main window leaves a screen below its menus, toolbars, screen strip and status bar.
        QTest::newRow("default window, 9600 x 6800 twips") << QSize(640, 257) << true;
        // At 96 dots per inch a pixel is 15 twips, so 9000 x 6000 is 600 x 400 pixels; the bars
        // take 196 of the height and leave 204. The row above follows the same sum: 453 - 196 =
        // 257.
        QTest::newRow("smallest window, 9000 x 6000 twips") << QSize(600, 204) << true;
        QTest::newRow("a tall window") << QSize(900, 600) << false;
    }
    void sideColumnReachable()
    {
        QFETCH(QSize, room);
        QFETCH(bool, scrolls);
        QWidget page; // as the main window hosts a screen
        page.setFixedSize(room);
        auto *screen = new BasicScreen(m_edits.get(), &page);
        auto *layout = new QVBoxLayout(&page);
        // Without margins the screen gets exactly the room named in the data.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        Grid *side = screen->sideGrid();
        QCOMPARE(side->verticalScrollBar()->isVisible(), scrolls);
        QVERIFY(page.rect().contains(QRect(side->mapTo(&page, QPoint(0, 0)), side->size())));
        int reachable = 0;
        for (int row = BasicScreen::ImageSetRow; row <= BasicScreen::kSideRows; ++row) {
            // Rows that cannot be entered, such as the locked update-date rows, need not be
            // reachable.
            if (!side->isNavigable(1, row))
                continue;
            ++reachable;
            // The model counts rows and columns from 0, the grid from 1.
            const QModelIndex index = side->model()->index(row - 1, 0);
            side->scrollTo(index);
            const QRect cell = side->visualRect(index);
            // Checked in two steps: the cell must lie wholly in the grid's viewport, and the same
            // rectangle, mapped to the page, wholly inside the page. A grid reaching past the page
            // would pass the first check alone.
            QVERIFY2(side->viewport()->rect().contains(cell), qPrintable(side->text(1, row) + u" row %1"_s.arg(row)));
            const QRect onPage(side->viewport()->mapTo(&page, cell.topLeft()), cell.size());
            QVERIFY2(page.rect().contains(onPage), qPrintable(u"row %1"_s.arg(row)));
        }
        // Without this count the loop would also pass if no row could be entered at all.
        QCOMPARE(reachable, 9); // seven buttons, the tick and the two image buttons
    }

    void windowSize()
    {
        auto screen = makeScreen(m_edits.get());
        // As wide as the smallest main window, and no height of its own: the main window keeps its smallest
        // size and gives the screen what its bars leave.
        QCOMPARE(screen->minimumSize(), QSize(600, 0));
        screen->resize(1000, 640);
        // While the scratch pad is hidden the side column sits at the right edge and the tab strip takes
        // the width left of it.
        QCOMPARE(screen->sideGrid()->geometry().right(), 1000 - 4 - 1);
        // QRect::right() is the last pixel inside the rectangle, one less than x plus width, hence
        // the -1 after the gap of 4 pixels.
        QCOMPARE(screen->tabs()->geometry().right(), screen->sideGrid()->x() - 4 - 1);
        screen->toggleScratchPad();
        QVERIFY(screen->scratchPad()->isVisible());
        // The tabs leave 8 pixels of the height free and the pad 28, so at 640 they are 632 and
        // 612 high.
        QCOMPARE(screen->tabs()->height(), 640 - 8);
        QCOMPARE(screen->scratchPad()->height(), 640 - 28);
        QCOMPARE(screen->scratchPad()->geometry().right(), 1000 - 4 - 1);
        QVERIFY(screen->sideGrid()->geometry().right() < screen->scratchPad()->x());
        QVERIFY(screen->tabs()->geometry().right() < screen->sideGrid()->x());
        // Even at the smallest width, with the pad still switched on, the side column must end
        // inside the window.
        screen->resize(600, 400);
        QVERIFY(screen->sideGrid()->geometry().right() < 600);
    }

    // The value column takes the room a wider window gives, never less than its own width; the side
    // column's captions and the button cells' captions are never cut.
    void valueColumnFollowsTheWindow()
    {
        auto screen = makeScreen(m_edits.get());
        Grid *strings = screen->stringGrid();
        QList<int> widths;
        for (const int width : {600, 1000, 1366, 1920}) {
            screen->resize(width, 600);
            // A lambda, because the widths have to be read afresh each time: QTRY_COMPARE calls it
            // again until the layout has settled after the resize.
            const auto columns = [strings] {
                return strings->columnWidth(0) + strings->columnWidth(1) + strings->columnWidth(2);
            };
            // A narrow window scrolls the columns at their own widths; a wide one leaves no empty band.
            if (width >= 1000)
                QTRY_COMPARE(columns(), strings->viewport()->width());
            else
                QVERIFY(columns() >= strings->viewport()->width());
            QVERIFY(strings->columnWidth(0) >= strings->charsToPixels(37));
            // The width in characters stays at the set 37 while the width in pixels grows; the
            // stretching must not overwrite the column's own width.
            QCOMPARE(strings->colWidth(1), 37.0);
            widths.append(strings->columnWidth(0));
        }
        // The window grows by 1320 pixels from 600 to 1920. Nearly all of that has to reach the
        // value column; a little is lost because at 600 the columns already ask for more than they
        // have.
        QVERIFY2(widths.last() > widths.first() + 1000,
                 qPrintable(u"%1 → %2"_s.arg(widths.first()).arg(widths.last())));
    }

    void noCaptionIsCut_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("points");
        // The empty family means that the test leaves the application font as it is; the point
        // size is then unused.
        QTest::newRow("desktop font") << QString() << 0;
        // The program's own face, whose full-width characters are twice as wide as its digits.
        QTest::newRow("IPA P Gothic 9") << platform::installedFamily(platform::proportionalGothicNames()) << 9;
        QTest::newRow("IPA P Gothic 12") << platform::installedFamily(platform::proportionalGothicNames()) << 12;
        // Narrow digits against full-width captions: a column of 13 digits is too narrow for them.
        QTest::newRow("IPA Gothic 9") << platform::installedFamily({u"IPAGothic"_s, u"IPAゴシック"_s}) << 9;
    }

    void noCaptionIsCut()
    {
        QFETCH(QString, family);
        QFETCH(int, points);
        const QFont before = QApplication::font();
        // The application font is shared by all tests in the program, so it is put back even when
        // a check ends the test early.
        const auto restore = qScopeGuard([&before] { QApplication::setFont(before); });
        if (!family.isEmpty())
            QApplication::setFont(QFont(family, points));
        // The screen is made after the font is set, so that its column widths are worked out from
        // that font.
        auto screen = makeScreen(m_edits.get());
        // The captions are measured in bold, which is usually the wider face, so a caption that
        // fits here also has room in the regular weight.
        QFont bold = screen->font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        for (Grid *grid : {screen->stringGrid(), screen->dateGrid(), screen->sideGrid()}) {
            for (int col = 1; col <= grid->maxCols(); ++col) {
                for (int row = 1; row <= grid->maxRows(); ++row) {
                    const CellStyle style = grid->cellStyle(col, row);
                    if (style.kind != CellKind::Button)
                        continue;
                    // The face lies 2 pixels inside the cell, its bevel 1 pixel inside the face.
                    const int room = grid->columnWidth(col - 1) - 2 * 3;
                    // The room is the column less 3 pixels on each side: a column of 100 pixels
                    // leaves 94 for the caption.
                    QVERIFY2(metrics.horizontalAdvance(style.caption) <= room,
                             qPrintable(grid->objectName() + u": "_s + style.caption));
                }
            }
        }
        Grid *side = screen->sideGrid();
        // The tick row is no button, so the loop above skips it; its caption and 23 pixels beside
        // it must fit the column.
        const int tick = side->fontMetrics().horizontalAdvance(u"更新日を更新"_s) + 4 + 13 + 4 + 2;
        QVERIFY(tick <= side->columnWidth(0));
        QVERIFY(side->geometry().right() < screen->width());
    }

private:
    // Replaced by init() before each test, which starts it unmodified. The screens only point to
    // it.
    std::unique_ptr<EditState> m_edits;
};

// Supplies main() with a QApplication, which widgets need. The moc file included below is required
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestBasicScreen)
#include "tst_basicscreen.moc"
