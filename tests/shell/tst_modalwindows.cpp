#include "modalwindowtable.h"
#include "sessionfixture.h"

#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "platform/dialogkit.h"
#include "print/recordingengine.h"
#include "screens/calendardialog.h"
#include "features/search/finddialog.h"
#include "features/printing/layoutdialog.h"
#include "screens/listscreen.h"
#include "screens/masterwindows.h"
#include "features/printing/printpreview.h"
#include "features/printing/printprogress.h"
#include "features/printing/printsettingsdialog.h"
#include "features/printing/printstartdialog.h"
#include "features/search/sortdialog.h"
#include "features/exchange/textexchangedialog.h"
#include "features/search/bulkchangewindow.h"
#include "features/search/conditioncommands.h"
#include "features/search/conditionwindow.h"
#include "features/files/groupinfowindow.h"
#include "app/initialmenu.h"
#include "features/settings/initialvalueswindow.h"
#include "features/settings/itemmovewindow.h"
#include "features/settings/itemsettingswindow.h"
#include "shell/selectionwindows.h"
#include "shell/versionwindow.h"
#include "storage/config.h"
#include "storage/masters.h"
#include "storage/printsettings.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSet>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>
#include <utility>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The window's main grid (of its visible grids that take typing, the one with the most cells) with its first
// text or number cell that takes typing made active.
grid::Grid *editableGrid(QDialog *window)
{
    grid::Grid *main = nullptr;
    int mainCol = 0;
    int mainRow = 0;
    for (grid::Grid *g : window->findChildren<grid::Grid *>()) {
        if (!g->isVisibleTo(window) || !g->isEditable()
            || (main && g->maxRows() * g->maxCols() <= main->maxRows() * main->maxCols()))
            continue;
        bool found = false;
        for (int row = 1; row <= std::min(g->maxRows(), 20) && !found; ++row)
            for (int col = 1; col <= g->maxCols() && !found; ++col) {
                const grid::CellKind kind = g->cellKind(col, row);
                if ((kind == grid::CellKind::Text || kind == grid::CellKind::Number) && !g->isLocked(col, row)
                    && !g->isColHidden(col) && !g->isRowHidden(row)) {
                    main = g;
                    mainCol = col;
                    mainRow = row;
                    found = true;
                }
            }
    }
    if (main)
        grid::setActiveCell(*main, mainCol, mainRow);
    return main;
}

// The control that a focused widget stands for: a cell editor or a grid's viewport is its grid, the line
// of a spin or combo box is the box.
QWidget *controlOf(QWidget *focused, QWidget *window)
{
    QWidget *control = focused;
    for (QWidget *w = focused; w && w != window; w = w->parentWidget())
        if (qobject_cast<grid::Grid *>(w) || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w))
            control = w;
    return control;
}

// The enabled, visible controls of the window that a user can put the focus on. Of a group of radio
// buttons Tab comes to the checked one only (the arrows choose among them), so the group counts as that
// one, whatever focus policy Qt has left on it once the focus was in the group.
QList<QWidget *> focusableControls(QWidget *window)
{
    QList<QWidget *> controls;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) || !w->isEnabled() || w->focusProxy() || controlOf(w, window) != w)
            continue;
        if (auto *radio = qobject_cast<QRadioButton *>(w); radio && radio->autoExclusive()) {
            if (radio->isChecked() && radio->focusPolicy() != Qt::NoFocus)
                controls.append(w);
            continue;
        }
        if (w->focusPolicy() & Qt::TabFocus)
            controls.append(w);
    }
    return controls;
}

// Tab, and Shift+Tab as the X keyboard sends it (Backtab with Shift).
enum class TabWay { Forward, Back };

// The controls the focus passes through when Tab (or Shift+Tab) is pressed again and again from where the
// window put it, until it comes round to the first control again.
QSet<QWidget *> tabbedControls(QWidget *window, TabWay way)
{
    QSet<QWidget *> reached;
    QWidget *first = nullptr;
    for (int step = 0; step < 3000; ++step) {
        QWidget *focused = QApplication::focusWidget();
        if (!focused || focused->window() != window)
            break;
        QWidget *control = controlOf(focused, window);
        if (control == first && step > 0 && reached.size() > 1)
            break;
        if (!first)
            first = control;
        reached.insert(control);
        if (way == TabWay::Forward)
            QTest::keyClick(focused, Qt::Key_Tab);
        else
            QTest::keyClick(focused, Qt::Key_Backtab, Qt::ShiftModifier);
    }
    return reached;
}

QString describe(const QWidget *w)
{
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += u" "_s + w->objectName();
    if (const auto *b = qobject_cast<const QAbstractButton *>(w))
        name += u" \""_s + b->text() + u'"';
    return name;
}

// The enabled controls of the window that Tab (or Shift+Tab), pressed again and again from where the focus
// is, never comes to.
QStringList missedByTab(QWidget *window, TabWay way)
{
    const QSet<QWidget *> reached = tabbedControls(window, way);
    QStringList missed;
    for (QWidget *control : focusableControls(window))
        if (!reached.contains(control))
            missed << describe(control);
    return missed;
}

// Whether the control is the one a walk script names: a button by its caption or object name, or a grid
// whose active cell is a button cell with that caption.
bool isNamed(QWidget *control, const QString &name)
{
    if (const auto *b = qobject_cast<QAbstractButton *>(control))
        return b->text() == name || b->objectName() == name;
    if (const auto *g = qobject_cast<grid::Grid *>(control)) {
        const grid::CellStyle cell = g->cellStyle(g->activeCol(), g->activeRow());
        return cell.kind == grid::CellKind::Button && cell.caption == name;
    }
    return false;
}

// Presses Tab until the focus is on the control of that name; false when Tab never comes to it.
bool tabTo(QWidget *window, const QString &name)
{
    for (int step = 0; step < 200; ++step) {
        QWidget *focused = QApplication::focusWidget();
        if (!focused || focused->window() != window)
            return false;
        if (isNamed(controlOf(focused, window), name))
            return true;
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    return false;
}

// Types a walk script into the window, key by key as the keyboard sends them: tokens apart by spaces, each
// a key as QKeySequence writes it ("Space", "Alt+2", "Down*48" for 48 times) or "@name" for Tab until the
// focus is on the control of that name. False when Tab never comes to a named control (nothing more is
// typed then).
bool typeScript(QWidget *window, const QString &script)
{
    for (const QString &token : script.split(u' ', Qt::SkipEmptyParts)) {
        if (token.startsWith(u'@')) {
            if (!tabTo(window, token.mid(1)))
                return false;
            continue;
        }
        const QStringList parts = token.split(u'*');
        const QKeyCombination key = QKeySequence::fromString(parts.at(0))[0];
        const int times = parts.size() > 1 ? parts.at(1).toInt() : 1;
        for (int i = 0; i < times; ++i) {
            QWidget *focused = QApplication::focusWidget();
            QTest::keyClick(focused ? focused : window, key.key(), key.keyboardModifiers());
            // A button's letter clicks it as the mouse does, after the button has been drawn pressed.
            if (key.keyboardModifiers() & Qt::AltModifier)
                QTest::qWait(150);
        }
    }
    return true;
}

// A window that the user opens from another window by the keyboard alone.
struct Opening
{
    QString keys;   // the walk script typed in the owner (typeScript)
    QString opens;  // the class of the window that opens
    QString choose; // empty: the window that opens is walked as every window is; else the script typed in it
                    // instead, which decides it (a choice the next opening needs)
};

// The windows opened from each window's own buttons and button cells, by the owner's class.
const std::map<QString, std::vector<Opening>> &openings()
{
    static const std::map<QString, std::vector<Opening>> table{
        // Row 1 gets a text item (名前, the first of the list), row 2 a date item (the 49th, the first date).
        {u"shell::ConditionWindow"_s,
         {{u"@選択 Space"_s, u"shell::SingleSelectWindow"_s, u"Return"_s},
          {u"@設定 Space"_s, u"shell::ConditionEditor"_s, {}},
          {u"Down Left*2 @選択 Space"_s, u"shell::SingleSelectWindow"_s, u"Down*48 Return"_s},
          {u"@設定 Space"_s, u"shell::ConditionEditor"_s, {}}}},
        {u"shell::ConditionEditor"_s,
         {{u"@マスタ呼出 Space"_s, u"screens::MasterCallDialog"_s, {}},
          {u"@calendarFrom Space"_s, u"screens::CalendarDialog"_s, {}},
          {u"@calendarTo Space"_s, u"screens::CalendarDialog"_s, {}}}},
        // The list, information and label layouts of rows 1 to 3, then the common font.
        {u"shell::PrintSettingsDialog"_s,
         {{u"@詳細設定 Space"_s, u"shell::LayoutDialog"_s, {}},
          {u"Down @詳細設定 Space"_s, u"shell::LayoutDialog"_s, {}},
          {u"Down @詳細設定 Space"_s, u"shell::LayoutDialog"_s, {}},
          {u"Alt+1 @選択 Space"_s, u"shell::SingleSelectWindow"_s, {}}}},
        {u"shell::LayoutDialog"_s,
         {{u"@preview Space"_s, u"shell::PrintPreviewWindow"_s, {}},
          {u"Alt+2 @選択 Space"_s, u"shell::SingleSelectWindow"_s, {}}}},
        {u"shell::ItemSettingsWindow"_s, {{u"Alt+C"_s, u"shell::SingleSelectWindow"_s, {}}}},
        {u"shell::ItemMoveWindow"_s, {{u"Alt+C"_s, u"shell::SingleSelectWindow"_s, {}}}},
        {u"screens::MasterEditDialog"_s, {{u"Alt+I"_s, u"shell::TextExchangeDialog"_s, {}}}},
    };
    return table;
}

// The windows that ask before closing with changes: after the walk's edit, Escape must ask.
const QSet<QString> &asksWhenChanged()
{
    static const QSet<QString> names{u"shell::ConditionWindow"_s,    u"shell::BulkChangeWindow"_s,
                                     u"shell::ItemSettingsWindow"_s, u"shell::InitialValuesWindow"_s,
                                     u"shell::PrintSettingsDialog"_s, u"shell::LayoutDialog"_s,
                                     u"screens::MasterEditDialog"_s};
    return names;
}

// Watches for the modal windows that open while a command runs and puts each through the keys: Tab and
// Shift+Tab round the window, the windows it opens from its own buttons (walked the same way), Enter in a
// grid cell, Escape. What breaks the keyboard rules is noted in faults; a window that Escape leaves open is
// closed so that the walk goes on.
class WindowWalk
{
public:
    WindowWalk()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start();
    }

    QString command;     // the command being walked, for the faults
    QSet<QString> met;   // class names of the windows met
    QSet<QString> paths; // the windows met, each by the titles on its way from the command: "条件検索 > 単一選択"
    QStringList faults;

private:
    void look()
    {
        QWidget *modal = QApplication::activeModalWidget();
        auto *window = qobject_cast<platform::ModalWindow *>(modal);
        if (!window) {
            // A window of Qt's own (a file chooser) is not the program's: it is closed unseen.
            if (auto *other = qobject_cast<QDialog *>(modal))
                other->reject();
            return;
        }
        if (m_seen.contains(window))
            return;
        m_seen.insert(window);
        // A window on the stack of the next command may come at the same address.
        QObject::connect(window, &QObject::destroyed, [this, window] { m_seen.remove(window); });
        const QString name = QString::fromLatin1(window->metaObject()->className());
        met.insert(name);
        m_path.append(window->title());
        paths.insert(m_path.join(u" > "_s));
        walk(window, name);
        m_path.removeLast();
    }

    void walk(platform::ModalWindow *window, const QString &name)
    {
        const QString where = command + u' ' + m_path.join(u" > "_s) + u" ("_s + name + u"): "_s;
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            faults << where + u"never active"_s;
        QPointer<platform::ModalWindow> alive(window);
        auto focusInside = [window] {
            return QApplication::focusWidget() && QApplication::focusWidget()->window() == window;
        };
        if (!QTest::qWaitFor(focusInside, 1000))
            window->nextInFocusChain()->setFocus(Qt::TabFocusReason);

        // Opened to make a choice that the owner's next opening needs: the script decides it.
        if (const std::optional<QString> choose = std::exchange(m_choose, std::nullopt)) {
            typeScript(window, *choose);
            QTest::qWait(0);
            if (alive && window->isVisible()) {
                faults << where + u"\""_s + *choose + u"\" did not decide the window"_s;
                window->done(QDialog::Rejected);
            }
            return;
        }

        // Tab round the window, and Shift+Tab, from where it put the focus.
        for (const TabWay way : {TabWay::Forward, TabWay::Back}) {
            const QStringList missed = missedByTab(window, way);
            if (!missed.isEmpty())
                faults << where + (way == TabWay::Forward ? u"not reached by Tab: "_s : u"not reached by Shift+Tab: "_s)
                              + missed.join(u", "_s);
        }

        // The windows it opens by its own keys, each walked in turn (a timer of their own watches for them:
        // the walk's timer does not fire again while its own look runs).
        bool changed = false;
        const auto own = openings().find(name);
        for (const Opening &opening : own == openings().end() ? std::vector<Opening>() : own->second) {
            if (!alive || !window->isVisible())
                break;
            const int before = m_opened.value(opening.opens);
            m_choose = opening.choose.isEmpty() ? std::nullopt : std::optional<QString>(opening.choose);
            QTimer watch;
            watch.setInterval(5);
            QObject::connect(&watch, &QTimer::timeout, [this, &opening] {
                if (QWidget *modal = QApplication::activeModalWidget();
                    modal && QString::fromLatin1(modal->metaObject()->className()) == opening.opens
                    && !m_seen.contains(modal))
                    ++m_opened[opening.opens];
                look();
            });
            watch.start();
            // Tab may not come to a control that the window does not show for its item (マスタ呼出 for a
            // date): the window then does not open, which the walk's list of windows met shows.
            const bool typed = typeScript(window, opening.keys);
            // The window manager gives the focus back to the window that stays when one on it closes;
            // Xvfb and the offscreen platform have none.
            if (alive && !QApplication::activeWindow()) {
                window->activateWindow();
                (void)QTest::qWaitForWindowActive(window);
            }
            watch.stop();
            m_choose.reset();
            if (typed && m_opened.value(opening.opens) == before)
                faults << where + u"\""_s + opening.keys + u"\" did not open "_s + opening.opens;
            changed = changed || !opening.choose.isEmpty();
            if (alive && !QTest::qWaitFor(focusInside, 1000))
                faults << where + u"the focus did not come back after "_s + opening.opens;
        }
        if (!alive || !window->isVisible()) {
            faults << where + u"closed by the windows it opened"_s;
            return;
        }

        // Enter in a cell, where Enter has no meaning of its own in the window.
        if (name != u"screens::MasterCallDialog"_s) {
            if (grid::Grid *g = editableGrid(window)) {
                g->setFocus(Qt::OtherFocusReason);
                QTest::keyClicks(g, u"1"_s);
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : g, Qt::Key_Return);
                QTest::qWait(0);
                if (!alive || !window->isVisible()) {
                    faults << where + u"Enter in a cell closed the window"_s;
                    return;
                }
                changed = true;
            }
        }

        // Escape: a first one may take back the cell's edit; the window then closes, or asks first (Yes
        // closes it).
        platform::testing::reset();
        platform::testing::scriptAnswers({platform::Answer::Yes});
        for (int i = 0; i < 2 && alive && window->isVisible(); ++i) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Escape);
            // Escape on a button of its own (閉じる) clicks it as the mouse does, a moment later.
            (void)QTest::qWaitFor([&] { return !alive || !window->isVisible(); }, 300);
        }
        if (alive && window->isVisible()) {
            faults << where + u"Escape left the window open"_s;
            window->done(QDialog::Rejected);
        }
        // Only the close question may come between Escape and the closing, and it comes after an edit in
        // the windows that ask.
        bool asked = false;
        for (const platform::Message &m : platform::testing::shownMessages()) {
            if (m.text.endsWith(u"このまま終了してよろしいですか？"_s))
                asked = true;
            else
                faults << where + u"Escape asked: "_s + m.text;
        }
        if (changed && asksWhenChanged().contains(name) && !asked)
            faults << where + u"Escape after an edit closed the window without the close question"_s;
        platform::testing::reset();
        platform::testing::scriptAnswers();
    }

    QTimer m_timer;
    QSet<QObject *> m_seen;
    QStringList m_path;                // titles of the windows open, the command's first
    std::optional<QString> m_choose;   // the script for the window the next opening opens
    QHash<QString, int> m_opened;      // windows opened by openings, by class
};

} // namespace

class TestModalWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_fx = std::make_unique<SessionFixture>();
        QVERIFY(m_fx->loaded());
        m_windows = std::make_unique<Windows>();
    }

    void cleanupTestCase()
    {
        m_windows.reset();
        m_fx.reset();
    }

    void everyWindowIsOnTheKit_data()
    {
        everyWindow();
    }

    // Each modal window derives from the kit, so it has the kit's title, frame, buttons and keys.
    void everyWindowIsOnTheKit()
    {
        QFETCH(QString, window);
        std::unique_ptr<QDialog> w = m_windows->all().at(window)();
        auto *kit = qobject_cast<platform::ModalWindow *>(w.get());
        QVERIFY2(kit, qPrintable(window + u" is not a platform::ModalWindow"_s));
        QVERIFY(!(kit->windowFlags() & Qt::WindowContextHelpButtonHint));
        if (!kit->title().isEmpty())
            QCOMPARE(kit->windowTitle(), platform::titled(kit->title()));
    }

    void escapeRunsCancel_data()
    {
        everyWindow();
    }

    // Escape where the window put the focus closes the unchanged window as 取消 does, asking nothing.
    void escapeRunsCancel()
    {
        QFETCH(QString, window);
        std::unique_ptr<QDialog> w = m_windows->all().at(window)();
        bool cancelled = false;
        connect(w.get(), &QDialog::rejected, this, [&cancelled] { cancelled = true; });
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QWidget *focused = w->focusWidget() ? w->focusWidget() : w.get();
        QTest::keyClick(focused, Qt::Key_Escape);
        QTRY_VERIFY(cancelled);
        QVERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Rejected));
        QCOMPARE(platform::testing::unexpectedQuestions(), 0);
    }

    void enterInAGridCellKeepsTheWindow_data()
    {
        QTest::addColumn<QString>("window");
        for (const char *name : {"InitialValuesWindow", "ItemSettingsWindow", "BulkRangeDialog", "ConditionEditor",
                                 "TextExchangeDialog", "MasterEditDialog", "PrintSettingsDialog", "LayoutDialog",
                                 "CalendarDialog"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    // Enter while typing in a cell ends the cell's edit; it does not press the window's default button.
    void enterInAGridCellKeepsTheWindow()
    {
        QFETCH(QString, window);
        std::unique_ptr<QDialog> w = m_windows->all().at(window)();
        bool accepted = false;
        connect(w.get(), &QDialog::accepted, this, [&accepted] { accepted = true; });
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        grid::Grid *g = editableGrid(w.get());
        QVERIFY(g);
        g->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(g, u"1"_s);
        QTest::keyClick(w->focusWidget(), Qt::Key_Return);
        QTest::qWait(10);
        QVERIFY(!accepted);
        QVERIFY(w->isVisible());
        QVERIFY(g->isAncestorOf(w->focusWidget()) || w->focusWidget() == g);
    }

    void tabReachesEveryControl_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<TabWay>("way");
        for (const auto &[name, make] : m_windows->all()) {
            QTest::newRow(qPrintable(name + u" Tab"_s)) << name << TabWay::Forward;
            QTest::newRow(qPrintable(name + u" Shift+Tab"_s)) << name << TabWay::Back;
        }
    }

    // From where the window puts the focus, Tab alone, and Shift+Tab alone, come to every enabled control,
    // out of the grids too.
    void tabReachesEveryControl()
    {
        QFETCH(QString, window);
        QFETCH(TabWay, way);
        std::unique_ptr<QDialog> w = m_windows->all().at(window)();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        if (!QApplication::focusWidget() || QApplication::focusWidget()->window() != w.get())
            w->nextInFocusChain()->setFocus(Qt::TabFocusReason);
        const QStringList missed = missedByTab(w.get(), way);
        QVERIFY2(missed.isEmpty(), qPrintable(u"not reached: "_s + missed.join(u", "_s)));
    }

    void mnemonicsAreUnique_data()
    {
        everyWindow();
    }

    // Alt with a letter goes to one control only: no two captions of a window share their letter.
    void mnemonicsAreUnique()
    {
        QFETCH(QString, window);
        std::unique_ptr<QDialog> w = m_windows->all().at(window)();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        static const QRegularExpression mnemonic(u"&([^&])"_s);
        QMap<QChar, QStringList> captions;
        auto note = [&](const QWidget *control, const QString &caption) {
            if (!control->isVisibleTo(w.get()))
                return;
            if (const QRegularExpressionMatch m = mnemonic.match(caption); m.hasMatch())
                captions[m.captured(1).at(0).toUpper()] << caption;
        };
        for (const QAbstractButton *b : w->findChildren<QAbstractButton *>())
            note(b, b->text());
        for (const QLabel *l : w->findChildren<QLabel *>())
            if (l->buddy())
                note(l, l->text());
        for (const QGroupBox *g : w->findChildren<QGroupBox *>())
            note(g, g->title());
        QStringList clashes;
        for (auto it = captions.cbegin(); it != captions.cend(); ++it)
            if (it.value().size() > 1)
                clashes << it.value().join(u" / "_s);
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(u", "_s)));
    }

    // In 一覧変更 the cells take nearly every key; 取消 has a letter of its own, so Alt+C cancels there too.
    void bulkChangeCancelsByItsLetter()
    {
        std::unique_ptr<QDialog> w = m_windows->all().at(u"BulkChangeWindow"_s)();
        bool cancelled = false;
        connect(w.get(), &QDialog::rejected, this, [&cancelled] { cancelled = true; });
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QVERIFY(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY(cancelled);
    }

    // Every modal window the commands open, met as the user meets it: through the command's menu item on
    // the list and on the basic screen, and the windows these open from their own buttons, by the keyboard
    // alone. Each keeps the keys: Enter typed into a grid cell leaves it open (where the window gives Enter
    // no meaning of its own), Tab and Shift+Tab reach every enabled control, and Escape closes it or, after
    // the edit, asks whether to close with the changes.
    void everyCommandsWindowKeepsTheKeys()
    {
        // The master of 名前 has entries, so that its master call opens from the condition editor.
        QVERIFY(storage::saveMaster(m_fx->data().database(0), 101, {u"東京"_s, u"大阪"_s}));
        QVERIFY(m_fx->open(true));
        WindowWalk walk;
        // Windows that leave the program or the work, or only hand over to another program, are not walked.
        const QSet<QString> skipped{u"hlp"_s, u"web"_s, u"mil"_s, u"brw"_s, u"fnw"_s};
        for (const QString &screen : {u"aas"_s, u"aab"_s}) {
            m_fx->run(screen); // disabled on its own screen
            for (const shell::CommandInfo &command : shell::commandTable()) {
                if (command.kind != shell::CommandKind::Command || command.menu == shell::MenuId::NoMenu
                    || command.menu == shell::MenuId::Screens || skipped.contains(command.code))
                    continue;
                walk.command = screen + u'/' + command.code;
                m_fx->run(command.code);
                QTest::qWait(0);
                m_fx->run(screen);
            }
        }
        for (const QString &fault : walk.faults)
            qWarning("%s", qPrintable(fault));
        QVERIFY2(walk.faults.isEmpty(), qPrintable(walk.faults.join(u"\n"_s)));
        // The walk met the windows of the commands (a window that no longer opens fails here).
        for (const char *name : {"shell::FindDialog", "shell::SortDialog", "shell::GroupInfoWindow",
                                 "shell::ConditionWindow", "shell::BulkRangeDialog", "shell::InitialValuesWindow",
                                 "shell::ItemSettingsWindow", "shell::PrintSettingsDialog", "shell::VersionWindow",
                                 "shell::PrintStartDialog", "screens::MasterEditDialog", "shell::SingleSelectWindow",
                                 "shell::MultiSelectWindow", "shell::TextExchangeDialog", "shell::ItemMoveWindow"})
            QVERIFY2(walk.met.contains(QString::fromLatin1(name)), name);
        // And the windows opened from their owners' buttons.
        for (const char *path : {"条件検索 > 単一選択", "条件検索 > 条件検索設定 > マスタ呼出",
                                 "条件検索 > 条件検索設定 > カレンダ", "印刷値設定 > 印刷値一覧設定",
                                 "印刷値設定 > 印刷値情報設定", "印刷値設定 > 印刷値書式設定",
                                 "印刷値設定 > 印刷値一覧設定 > 印刷プレビュ", "印刷値設定 > 印刷値書式設定 > 単一選択",
                                 "印刷値設定 > 単一選択", "項目設定 > 単一選択", "項目移動 > 単一選択",
                                 "マスタ編集 > テキスト入出力"})
            QVERIFY2(walk.paths.contains(QString::fromUtf8(path)),
                     qPrintable(QString::fromUtf8(path) + u" not met; met: "_s + walk.paths.values().join(u", "_s)));
    }

private:
    // One row per window of the table.
    void everyWindow()
    {
        QTest::addColumn<QString>("window");
        for (const auto &[name, make] : m_windows->all())
            QTest::newRow(qPrintable(name)) << name;
    }

    std::unique_ptr<SessionFixture> m_fx;
    std::unique_ptr<Windows> m_windows;
};

QTEST_MAIN(TestModalWindows)
#include "tst_modalwindows.moc"
