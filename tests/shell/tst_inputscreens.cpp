// The input screens in the real main window: a customer saved with history and extended values through the
// menus reaches the file (packed texts, lAahRowS, dAahSum, list cells 74 and 75) while what no screen shows
// stays as it was; the history row commands from the 履歴 menu; loading and switching between the input
// screens; the keyboard on the visible screen; column widths kept per class.
#include "sessionfixture.h"

#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "platform/filedialogs.h"
#include "screens/basicscreen.h"
#include "screens/calendardialog.h"
#include "screens/extendedscreen.h"
#include "screens/historyscreen.h"
#include "screens/imagescreen.h"
#include "screens/listscreen.h"
#include "features/printing/infosheetsource.h"
#include "storage/customerstore.h"
#include "storage/settingsfiles.h"
#include "storage/values.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace shell;
using platform::Answer;
using screens::CalendarDialog;
using screens::ExtendedScreen;
using screens::HistoryScreen;
using screens::ImageScreen;

namespace {

QString column(const QStringList &cells)
{
    return storage::joinClip(cells, storage::ClipForm::Column);
}

QString line(const QString &columnText, int row, int rows = storage::kHistoryRows)
{
    return storage::splitClip(columnText, storage::ClipForm::Column, rows).cells.at(row - 1);
}

void commitText(QWidget *target, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(target, &event);
}

// Adds a customer named in string item 6 whose first `visits` history rows hold a date, a menu and an
// amount of 1,000 each (the history number format of a new data folder: whole, with separators), and whose
// first image row holds a path.
QString addCustomer(storage::DataFolder &data, const QString &name, int visits)
{
    storage::CustomerRecord r;
    if (!storage::createCustomerFile(data, 1, r))
        return {};
    QStringList strings(36);
    strings[5] = name;
    r.qClpAabStr = column(strings);
    QStringList dates(storage::kHistoryRows), menus(storage::kHistoryRows), amounts(storage::kHistoryRows);
    for (int row = 1; row <= visits; ++row) {
        dates[row - 1] = storage::formatDate(20040100 + row);
        menus[row - 1] = u"カット"_s;
        amounts[row - 1] = u"1,000"_s;
    }
    if (visits > 0) {
        r.qClpAahDte = column(dates);
        r.qClpAahS[0] = column(menus);
        r.qClpAahNum = column(amounts);
    }
    r.qClpAai[0] = storage::joinClip({u"C:\\顧客画像\\face.jpg"_s, QString(), QString()}, storage::ClipForm::Row);
    if (!storage::saveCustomer(data, 1, r))
        return {};
    return r.qIdu;
}

storage::CustomerRecord stored(storage::DataFolder &data, const QString &id)
{
    storage::CustomerRecord r;
    if (storage::loadCustomer(data, 1, id, r) != storage::CustomerLoad::Loaded)
        qWarning("customer %s not read", qPrintable(id));
    return r;
}

// Types into a cell as the user does: the cell made active, then keys or input-method text.
void typeInCell(grid::Grid *grid, int col, int row, const QString &input)
{
    grid->setFocus();
    grid::setActiveCell(*grid, col, row);
    if (input == u"space"_s)
        QTest::keyClick(grid, Qt::Key_Space);
    else if (input.startsWith(u"ime:"_s))
        commitText(grid, input.mid(4));
    else
        QTest::keyClicks(grid, input);
}

// Once the calendar is shown: picks a day in it and presses a button. Looks again for a while, so that a
// calendar that never comes fails the test instead of waiting.
void answerCalendar(const QDate &day, CalendarDialog::Button button, int attempts = 50)
{
    QTimer::singleShot(10, [day, button, attempts] {
        auto *dialog = qobject_cast<CalendarDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            if (attempts > 0)
                answerCalendar(day, button, attempts - 1);
            return;
        }
        dialog->calendar()->setSelectedDate(day);
        QTest::mousePress(dialog->button(button), Qt::LeftButton);
    });
}

QString savedPicture(const QString &folder, const QString &name)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    const QString path = folder + name;
    return image.save(path) ? path : QString();
}

// Shows the main window active, as the user has it (also where no window manager activates it, under
// Xvfb), and starts work.
bool openActive(MainWindow *window, WorkSession &session)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window) && session.open();
}

bool focusInside(QWidget *widget)
{
    QWidget *focus = QApplication::focusWidget();
    return focus && (focus == widget || widget->isAncestorOf(focus));
}

} // namespace

class TestInputScreens : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SessionFixture> m_fx;

private slots:
    void init()
    {
        m_fx.reset();
        m_fx = std::make_unique<SessionFixture>();
        QVERIFY(m_fx->loaded());
    }
    void cleanup() { m_fx.reset(); }

    // History and extended values typed on their screens are saved with "sve" and read back from the file.
    void historyAndExtendedValuesReachTheFile()
    {
        const QString id = addCustomer(m_fx->data(), u"山田太郎"_s, 2);
        QVERIFY(!id.isEmpty());
        const storage::CustomerRecord before = stored(m_fx->data(), id);
        WorkSession &session = m_fx->session();
        QVERIFY(m_fx->open(true));
        QVERIFY(m_fx->run(u"aah"_s));
        QCOMPARE(session.window()->visibleScreen(), Screen::History);
        grid::Grid *history = session.history()->historyGrid();
        QCOMPARE(history->activeRow(), 3); // below the last used row
        QVERIFY(!session.editState().isModified());
        typeInCell(history, HistoryScreen::CheckCol, 3, u"space"_s);
        typeInCell(history, HistoryScreen::DateCol, 3, u"2004/2/1"_s);
        typeInCell(history, HistoryScreen::String1Col, 3, u"ime:パーマ"_s);
        typeInCell(history, HistoryScreen::String4Col, 3, u"ime:カード"_s);
        typeInCell(history, HistoryScreen::NumberCol, 3, u"12500"_s);
        typeInCell(history, HistoryScreen::DateCol, 7, u"2004/3/1"_s); // row 7 alone: rows 4..6 empty
        QCOMPARE(session.history()->sumText(), u"14,500"_s);
        QVERIFY(session.editState().isModified());

        QVERIFY(m_fx->run(u"aae"_s));
        QCOMPARE(platform::testing::shownMessages().size(), 0); // between input screens nothing is asked
        grid::Grid *extended = session.extended()->grid();
        typeInCell(extended, ExtendedScreen::StringCol, 2, u"ime:紹介者あり"_s);
        typeInCell(extended, ExtendedScreen::NumberCol, 1, u"3"_s);
        typeInCell(extended, ExtendedScreen::DateCol, 20, u"2004/12/24"_s);
        typeInCell(extended, ExtendedScreen::CheckCol, 5, u"space"_s);

        platform::testing::setNow(QDateTime(QDate(2026, 12, 5), QTime(9, 0)));
        QVERIFY(m_fx->run(u"sve"_s));
        QVERIFY(!session.editState().isModified());
        QCOMPARE(platform::testing::unexpectedQuestions(), 0);

        const storage::CustomerRecord after = stored(m_fx->data(), id);
        QCOMPARE(line(after.qClpAahChk, 3), u"1"_s);
        QCOMPARE(line(after.qClpAahDte, 2), u"2004/01/02"_s);
        QCOMPARE(line(after.qClpAahDte, 3), u"2004/02/01"_s);
        QCOMPARE(line(after.qClpAahDte, 7), u"2004/03/01"_s);
        QCOMPARE(line(after.qClpAahS[0], 3), u"パーマ"_s);
        QCOMPARE(line(after.qClpAahS[3], 3), u"カード"_s);
        QCOMPARE(line(after.qClpAahNum, 3), u"12,500"_s);
        QCOMPARE(after.qClpAahS[1], QString()); // a column no row uses
        QCOMPARE(after.lAahRowS, 7);
        QCOMPARE(after.dAahSum, 14500.0);
        const QStringList listLine = after.qClpAas.chopped(2).split(u'\t');
        QCOMPARE(listLine.size(), storage::kListLineCells);
        QCOMPARE(listLine.at(73), u"7"_s);
        QCOMPARE(listLine.at(74), u"14,500"_s);
        QCOMPARE(session.list()->entry(1).listLine, after.qClpAas);
        const int rows = storage::kExtendedRows;
        QCOMPARE(line(after.qClpAaeStr, 2, rows), u"紹介者あり"_s);
        QCOMPARE(line(after.qClpAaeNum, 1, rows), u"3"_s);
        QCOMPARE(line(after.qClpAaeDte, 20, rows), u"2004/12/24"_s);
        QCOMPARE(line(after.qClpAaeChk, 5, rows), u"1"_s);
        // What the screens do not show is written as it was: the image rows and the basic items.
        QCOMPARE(after.qClpAai, before.qClpAai);
        QCOMPARE(after.qClpAabStr, before.qClpAabStr);
        QCOMPARE(after.lDteUpd, 20261205);
    }

    // The 履歴 menu: its commands work on the history screen only, ask their questions and mark the record.
    void rowCommandsFromTheHistoryMenu()
    {
        const QString id = addCustomer(m_fx->data(), u"山田太郎"_s, 12);
        WorkSession &session = m_fx->session();
        QVERIFY(m_fx->open(true));
        QVERIFY(m_fx->run(u"aab"_s));
        for (const QString &code : {u"rin"_s, u"rdl"_s, u"rup"_s, u"rdn"_s, u"rls"_s})
            QVERIFY2(!m_fx->run(code), qPrintable(code)); // disabled away from the history screen
        QVERIFY(m_fx->run(u"aah"_s));
        grid::Grid *history = session.history()->historyGrid();
        QCOMPARE(history->activeRow(), 13);

        grid::setActiveCell(*history, HistoryScreen::String1Col, 1);
        QVERIFY(m_fx->run(u"rup"_s)); // in row 1: nothing
        QVERIFY(!session.editState().isModified());

        grid::setActiveCell(*history, HistoryScreen::String1Col, 12);
        platform::testing::queueAnswer(Answer::Yes);
        QVERIFY(m_fx->run(u"rdl"_s));
        QCOMPARE(platform::testing::shownMessages().value(0).text,
                 u"現在の履歴行（１２行目）を削除してよろしいですか？"_s);
        QCOMPARE(session.history()->sumText(), u"11,000"_s);
        QVERIFY(session.editState().isModified());

        QVERIFY(m_fx->run(u"rls"_s));
        QCOMPARE(history->activeRow(), 12);
        QCOMPARE(history->activeCol(), int(HistoryScreen::String1Col));

        grid::setActiveCell(*history, HistoryScreen::String1Col, 2);
        QVERIFY(m_fx->run(u"rin"_s)); // far below the limit: no question
        QCOMPARE(platform::testing::shownMessages().size(), 1);
        QVERIFY(m_fx->run(u"rdn"_s));
        QCOMPARE(history->activeRow(), 3);
        QCOMPARE(history->text(HistoryScreen::String1Col, 2), u"カット"_s);
        QCOMPARE(history->text(HistoryScreen::String1Col, 3), QString());
        QVERIFY(m_fx->run(u"sve"_s));
        const storage::CustomerRecord after = stored(m_fx->data(), id);
        QCOMPARE(after.lAahRowS, 12);
        QCOMPARE(line(after.qClpAahDte, 3), QString());
        QCOMPARE(after.dAahSum, 11000.0);
        QCOMPARE(platform::testing::unexpectedQuestions(), 0);
    }

    // Moving to another customer with the history screen visible loads it without marking it, the active
    // cell below its last used row; the screen that becomes visible takes the keyboard.
    void loadingAndSwitchingScreens()
    {
        addCustomer(m_fx->data(), u"山田太郎"_s, 4);
        addCustomer(m_fx->data(), u"佐藤花子"_s, 0);
        WorkSession &session = m_fx->session();
        session.window()->show();
        QVERIFY(QTest::qWaitForWindowActive(session.window()));
        QVERIFY(session.open());
        session.moveCursor(1);
        QVERIFY(m_fx->run(u"aah"_s));
        QTRY_VERIFY(focusInside(session.history()->historyGrid()));
        grid::Grid *history = session.history()->historyGrid();
        QCOMPARE(history->activeRow(), 5);
        QCOMPARE(session.history()->sumText(), u"4,000"_s);
        QVERIFY(m_fx->run(u"m11"_s));
        QCOMPARE(session.cursorRow(), 2);
        QVERIFY(!session.editState().isModified());
        QCOMPARE(history->activeRow(), 1);
        QCOMPARE(history->text(HistoryScreen::String1Col, 1), QString());
        QCOMPARE(session.history()->sumText(), u"0"_s);

        // An edit on one input screen stays through the others; the list asks.
        typeInCell(history, HistoryScreen::String2Col, 1, u"ime:店長"_s);
        QVERIFY(m_fx->run(u"aae"_s));
        QTRY_VERIFY(focusInside(session.extended()->grid()));
        QCOMPARE(session.extended()->grid()->activeCol(), int(ExtendedScreen::StringCol));
        QVERIFY(m_fx->run(u"aab"_s));
        QVERIFY(m_fx->run(u"aah"_s));
        QVERIFY(platform::testing::shownMessages().isEmpty());
        QCOMPARE(history->text(HistoryScreen::String2Col, 1), u"店長"_s);
        QVERIFY(session.editState().isModified());
        platform::testing::queueAnswer(Answer::Cancel);
        QVERIFY(m_fx->run(u"aas"_s));
        QCOMPARE(platform::testing::shownMessages().value(0).title, u"■ 保存 ■"_s);
        QCOMPARE(session.window()->visibleScreen(), Screen::History);
    }

    // The information sheet prints what the input screens show, unsaved edits included; from the list
    // screen it prints the customer of the current list row.
    void informationSheetOfTheShownCustomer()
    {
        addCustomer(m_fx->data(), u"山田太郎"_s, 2);
        addCustomer(m_fx->data(), u"佐藤花子"_s, 1);
        WorkSession &session = m_fx->session();
        QVERIFY(m_fx->open(true));
        session.moveCursor(2);
        auto sheet = shell::currentInfoSheet(session);
        QVERIFY(sheet);
        QCOMPARE(sheet->fields.at(5), u"佐藤花子"_s);
        QCOMPARE(sheet->history.size(), size_t(1));

        session.moveCursor(1);
        QVERIFY(m_fx->run(u"aah"_s));
        grid::Grid *history = session.history()->historyGrid();
        typeInCell(history, HistoryScreen::String2Col, 4, u"ime:店長"_s);
        typeInCell(history, HistoryScreen::NumberCol, 4, u"2500"_s);
        sheet = shell::currentInfoSheet(session);
        QVERIFY(sheet);
        QCOMPARE(sheet->fields.at(5), u"山田太郎"_s);
        QCOMPARE(sheet->history.size(), size_t(4));
        QCOMPARE(sheet->history[3].texts[1], u"店長"_s);
        QCOMPARE(sheet->history[3].number, u"2,500"_s);
        QCOMPARE(sheet->fields.at(73), u"4"_s);     // rows in use
        QCOMPARE(sheet->fields.at(74), u"4,500"_s); // the total as the screen shows it
        QVERIFY(session.editState().isModified());  // nothing was saved
        QCOMPARE(platform::testing::shownMessages().size(), 0);
    }

    // The history and extended widths of the class are applied at the start, kept through a refresh and
    // stored when the program ends.
    void columnWidthsPerClass()
    {
        addCustomer(m_fx->data(), u"山田太郎"_s, 0);
        storage::InstallationSettings &installation = m_fx->data().installation;
        installation.historyWidths[0][4] = 15.0f;
        installation.extendedWidths[0][1] = 30.0f;
        WorkSession &session = m_fx->session();
        QVERIFY(m_fx->open(true));
        grid::Grid *history = session.history()->historyGrid();
        grid::Grid *extended = session.extended()->grid();
        QCOMPARE(history->colWidth(5), 15.0);
        QCOMPARE(extended->colWidth(2), 30.0);
        history->setColWidth(4, 12);
        extended->setColWidth(6, 11);
        platform::testing::queueAnswer(Answer::Yes);
        QVERIFY(m_fx->run(u"upd"_s));
        QCOMPARE(history->colWidth(4), 12.0);
        QCOMPARE(extended->colWidth(6), 11.0);
        QVERIFY(session.window()->close());
        storage::InstallationSettings written;
        QVERIFY(storage::loadInstallationSettings(m_fx->data().installationSettingsPath(), &written));
        QCOMPARE(written.historyWidths[0][3], 12.0f);
        QCOMPARE(written.historyWidths[0][4], 15.0f);
        QCOMPARE(written.extendedWidths[0][5], 11.0f);
    }

    // The calendar buttons of the three input screens write into their row's date cell and mark the
    // customer file; 取消 changes nothing.
    void calendarButtons_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("buttonCol");
        QTest::addColumn<int>("dateCol");
        QTest::newRow("basic") << u"aab"_s << 2 << 1;
        QTest::newRow("history") << u"aah"_s << int(HistoryScreen::CalendarCol) << int(HistoryScreen::DateCol);
        QTest::newRow("extended") << u"aae"_s << int(ExtendedScreen::CalendarCol) << int(ExtendedScreen::DateCol);
    }
    void calendarButtons()
    {
        QFETCH(QString, screen);
        QFETCH(int, buttonCol);
        QFETCH(int, dateCol);
        addCustomer(m_fx->data(), u"山田太郎"_s, 0);
        WorkSession &session = m_fx->session();
        QVERIFY(m_fx->open(true));
        QVERIFY(m_fx->run(screen));
        if (screen == u"aab"_s)
            session.basic()->selectTab(2); // the date page
        grid::Grid *grid = screen == u"aab"_s   ? session.basic()->dateGrid()
                           : screen == u"aah"_s ? session.history()->historyGrid()
                                                : session.extended()->grid();
        answerCalendar(QDate(2004, 2, 29), CalendarDialog::Button::Cancel);
        grid->clickCell(buttonCol, 3);
        QCOMPARE(grid->text(dateCol, 3), QString());
        QVERIFY(!session.editState().isModified());
        answerCalendar(QDate(1989, 1, 8), CalendarDialog::Button::Decide);
        grid->clickCell(buttonCol, 3);
        QCOMPARE(grid->activeCol(), dateCol);
        QCOMPARE(grid->activeRow(), 3);
        QCOMPARE(grid->dateValue(dateCol, 3), 19890108);
        QVERIFY(session.editState().isModified());
        session.editState().setModified(false);
        answerCalendar(QDate(1989, 1, 8), CalendarDialog::Button::Clear);
        grid->clickCell(buttonCol, 3);
        QCOMPARE(grid->text(dateCol, 3), QString());
        QVERIFY(session.editState().isModified());
    }

    // Pictures set on the image screen and the basic screen's side column and a date from the calendar are
    // saved; the size step is kept with the installation settings and comes back at the next start.
    void imagesAndCalendarDatesReachTheFile()
    {
        const QString id = addCustomer(m_fx->data(), u"山田太郎"_s, 0);
        const QString folder = m_fx->dataFolder();
        const QString second = savedPicture(folder, u"顔写真.png"_s);
        const QString basic = savedPicture(folder, u"店舗.png"_s);
        WorkSession &session = m_fx->session();
        QVERIFY(m_fx->open(true));
        QVERIFY(m_fx->run(u"aai"_s));
        QCOMPARE(session.window()->visibleScreen(), Screen::Image);
        grid::Grid *images = session.image()->grid();
        QCOMPARE(images->text(1, ImageScreen::PathRow), u"C:\\顧客画像\\face.jpg"_s); // missing file: path kept
        QVERIFY(images->gridModel()->picture(1, ImageScreen::PictureRow).isNull());
        platform::testing::queuePath(second);
        images->clickCell(2, ImageScreen::SetRow);
        QVERIFY(!images->gridModel()->picture(2, ImageScreen::PictureRow).isNull());
        QVERIFY(m_fx->run(u"is6"_s));
        QCOMPARE(session.image()->slider()->value(), 6);
        QCOMPARE(images->colWidth(1), 36.0);

        QVERIFY(m_fx->run(u"aab"_s));
        platform::testing::queuePath(basic);
        QVERIFY(m_fx->run(u"bi1"_s));
        QCOMPARE(session.basic()->imagePath(), basic);
        answerCalendar(QDate(2019, 5, 1), CalendarDialog::Button::Decide);
        session.basic()->selectTab(2);
        session.basic()->dateGrid()->clickCell(2, 1);
        QVERIFY(m_fx->run(u"sve"_s));
        QVERIFY(!session.editState().isModified());
        QCOMPARE(platform::testing::unexpectedQuestions(), 0);

        const storage::CustomerRecord after = stored(m_fx->data(), id);
        QCOMPARE(after.qClpAai[0],
                 storage::joinClip({u"C:\\顧客画像\\face.jpg"_s, second, QString()}, storage::ClipForm::Row));
        QCOMPARE(after.qImg, basic);
        QCOMPARE(after.lDte[0], 20190501);
        QCOMPARE(line(after.qClpAabDte, 1, 12), u"2019/05/01"_s);

        // 画像消去 on the side column asks even now and empties the path.
        platform::testing::queueAnswer(Answer::Yes);
        QVERIFY(m_fx->run(u"bi2"_s));
        QCOMPARE(session.basic()->imagePath(), QString());
        QVERIFY(session.editState().isModified());
        session.editState().setModified(false);

        QVERIFY(session.window()->close());
        storage::InstallationSettings written;
        QVERIFY(storage::loadInstallationSettings(m_fx->data().installationSettingsPath(), &written));
        QCOMPARE(written.imageSizeStep, 6);
        m_fx->data().installation.imageSizeStep = 1;
        QVERIFY(storage::loadStorageAtStartup(m_fx->data(), {{}, {}, platform::askRetryOnFileError}));
        Workbench nextWorkbench(m_fx->appSession());
        WorkSession &next = nextWorkbench.startSession();
        QVERIFY(next.open());
        QCOMPARE(next.image()->slider()->value(), 6);
        QCOMPARE(next.image()->grid()->colWidth(2), 36.0);
    }

    // The keys of the command table beat the bindings of the control with the focus (the line editor takes
    // Ctrl+E as the end of the line): from a text, number and date cell of every input screen, and from
    // the memo, each key runs its command where the command is enabled, and only there.
    void commandKeysWinOverTheFocusedControl_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("control");
        for (const char *screen : {"aab", "aah", "aae"})
            for (const char *control : {"text", "number", "date"})
                QTest::addRow("%s %s cell", screen, control) << QString::fromLatin1(screen) << QString::fromLatin1(control);
        QTest::newRow("aab memo") << u"aab"_s << u"memo"_s;
    }
    void commandKeysWinOverTheFocusedControl()
    {
        QFETCH(QString, screen);
        QFETCH(QString, control);
        QVERIFY(!addCustomer(m_fx->data(), u"山田太郎"_s, 1).isEmpty());
        WorkSession &session = m_fx->session();
        MainWindow *window = session.window();
        QVERIFY(openActive(window, session));
        QVERIFY(m_fx->run(screen));
        const Screen visible = window->visibleScreen();

        QWidget *focused = nullptr;
        if (control == u"memo") {
            session.basic()->selectTab(screens::BasicScreen::MemoTab);
            focused = session.basic()->memo();
            focused->setFocus(Qt::TabFocusReason);
        } else {
            grid::Grid *grid = nullptr;
            int col = 1;
            if (visible == Screen::Basic) {
                const int tab = control == u"text" ? 0 : control == u"number" ? 1 : 2;
                session.basic()->selectTab(tab);
                grid = std::array{session.basic()->stringGrid(), session.basic()->numberGrid(),
                                  session.basic()->dateGrid()}[size_t(tab)];
            } else if (visible == Screen::History) {
                grid = session.history()->historyGrid();
                col = control == u"text" ? HistoryScreen::String1Col
                      : control == u"number" ? HistoryScreen::NumberCol : HistoryScreen::DateCol;
            } else {
                grid = session.extended()->grid();
                col = control == u"text" ? ExtendedScreen::StringCol
                      : control == u"number" ? ExtendedScreen::NumberCol : ExtendedScreen::DateCol;
            }
            grid->setFocus(Qt::TabFocusReason);
            grid::setActiveCell(*grid, col, 1);
            focused = grid->editor();
        }
        QTRY_COMPARE(QApplication::focusWidget(), focused);

        // Each command records that it ran instead of running.
        QStringList ran;
        QList<const CommandInfo *> keyed;
        for (const CommandInfo &command : commandTable()) {
            if (command.kind != CommandKind::Command || command.shortcut == QKeyCombination())
                continue;
            keyed.append(&command);
            m_fx->workbench().commands().setHandler(command.code, [&ran, code = command.code](const CommandContext &) {
                ran.append(code);
            });
        }
        QVERIFY(keyed.size() >= 20);
        for (const CommandInfo *command : std::as_const(keyed)) {
            ran.clear();
            QTest::keyClick(QApplication::focusWidget(), command->shortcut.key(), command->shortcut.keyboardModifiers());
            const QStringList expected = isEnabledOn(*command, visible) ? QStringList{command->code} : QStringList();
            QVERIFY2(ran == expected, qPrintable(command->code + u": "_s + ran.join(u',')));
            QCOMPARE(window->visibleScreen(), visible);
            QCOMPARE(QApplication::focusWidget(), focused);
        }
    }

    // The memo selects its whole text only when the user moves into it; when the focus comes back to it
    // (after 保存 by its key, from another window) the caret stays, and the next key adds to the text.
    void memoKeepsItsCaretWhenTheFocusComesBack_data()
    {
        QTest::addColumn<QString>("between");
        QTest::addColumn<QString>("memo");
        QTest::newRow("saved by Ctrl+S") << u"save"_s << u"abcd"_s;
        QTest::newRow("another window in between") << u"window"_s << u"abcd"_s;
        QTest::newRow("Tab into the memo") << u"tab"_s << u"d"_s;
    }
    void memoKeepsItsCaretWhenTheFocusComesBack()
    {
        QFETCH(QString, between);
        QFETCH(QString, memo);
        QVERIFY(!addCustomer(m_fx->data(), u"山田太郎"_s, 0).isEmpty());
        WorkSession &session = m_fx->session();
        MainWindow *window = session.window();
        QVERIFY(openActive(window, session));
        QVERIFY(m_fx->run(u"aab"_s));
        session.basic()->selectTab(screens::BasicScreen::MemoTab);
        screens::MemoEdit *edit = session.basic()->memo();
        edit->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        QTest::keyClicks(edit, u"abc"_s);
        QVERIFY(session.editState().isModified());
        if (between == u"save") {
            QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
            QTRY_VERIFY(!session.editState().isModified());
        } else if (between == u"window") {
            QWidget other;
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            other.close();
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
        } else {
            QTest::keyClick(edit, Qt::Key_Up); // to the tab strip
            QVERIFY(QApplication::focusWidget() != edit);
            edit->setFocus(Qt::TabFocusReason);
        }
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        QTest::keyClicks(QApplication::focusWidget(), u"d"_s);
        QCOMPARE(edit->toPlainText(), memo);
    }

    // After 前の顧客に移動 / 後の顧客に移動 on the history screen, from the menu or the navigation buttons,
    // the keyboard still reaches the history grid, also where the new customer's active cell has no editor.
    void historyKeepsTheKeyboardAfterNavigation_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("cursorRow");
        QTest::newRow("menu, next") << u"menu_m11"_s << 2;
        QTest::newRow("menu, previous") << u"menu_m03"_s << 1;
        QTest::newRow("button, next") << u"nav_m11"_s << 2;
        QTest::newRow("button, previous") << u"nav_m03"_s << 1;
    }
    void historyKeepsTheKeyboardAfterNavigation()
    {
        QFETCH(QString, item);
        QFETCH(int, cursorRow);
        QVERIFY(!addCustomer(m_fx->data(), u"山田太郎"_s, 2).isEmpty());
        QVERIFY(!addCustomer(m_fx->data(), u"佐藤花子"_s, 2).isEmpty());
        WorkSession &session = m_fx->session();
        MainWindow *window = session.window();
        QVERIFY(openActive(window, session));
        if (item.endsWith(u"m11"_s))
            QVERIFY(m_fx->run(u"m01"_s));
        QVERIFY(m_fx->run(u"aah"_s));
        grid::Grid *history = session.history()->historyGrid();
        history->setFocus(Qt::TabFocusReason);
        grid::setActiveCell(*history, HistoryScreen::String1Col, 1);
        QTRY_COMPARE(QApplication::focusWidget(), history->editor());
        if (item.startsWith(u"menu_"_s))
            window->findChild<QAction *>(item)->trigger();
        else
            QTest::mouseClick(window->findChild<QToolButton *>(item), Qt::LeftButton);
        QCOMPARE(session.cursorRow(), cursorRow);
        QVERIFY(focusInside(history));
        const int row = history->activeRow();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(history->activeRow(), row + 1);
    }
};

QTEST_MAIN(TestInputScreens)
#include "tst_inputscreens.moc"
