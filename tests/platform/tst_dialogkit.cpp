#include "platform/dialogkit.h"
#include "platform/message.h"
#include "platform/widgets.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;
using platform::Answer;
using platform::ModalWindow;
using platform::WindowFrame;

namespace {

// Stands in for the program's grid as the kit sees one: a table view that can commit its cell edit and
// tell whether it has an edit to take back, with a cell editor inside it that has the focus while the user
// types; like the grid it takes every Tab for moving between its cells and Escape for taking back an edit.
class FakeGrid : public QTableView
{
    Q_OBJECT
public:
    explicit FakeGrid(QWidget *parent) : QTableView(parent), m_editor(new QLineEdit(viewport()))
    {
        setModel(&m_model);
        m_model.setRowCount(2);
        m_model.setColumnCount(2);
        m_editor->installEventFilter(this);
    }
    QLineEdit *editor() const { return m_editor; }
    int commits = 0;
    int tabs = 0;
    bool edited = false;
    bool cellBeyond = true; // whether the active cell has a cell after (and before) it in its row

    Q_INVOKABLE void commitEdit() { ++commits; }
    Q_INVOKABLE bool hasEditToRevert() const { return edited; }
    Q_INVOKABLE bool hasCellBeyond(bool) const { return cellBeyond; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
                ++tabs;
                return true;
            }
            if (key == Qt::Key_Escape) {
                edited = false;
                return true;
            }
        }
        return QTableView::eventFilter(watched, event);
    }

private:
    QStandardItemModel m_model;
    QLineEdit *m_editor;
};

// A window as the program's windows build one: a box, the grid, 決定, 取消 and ヘルプ.
class Window : public ModalWindow
{
    Q_OBJECT
public:
    explicit Window(WindowFrame frame = WindowFrame::Standard)
        : ModalWindow(nullptr, frame), before(new QLineEdit(this)), grid(new FakeGrid(this)),
          decide(makeDecideButton()), cancel(makeCancelButton()), help(makeHelpButton())
    {
        setTitle(u"項目設定"_s);
        setHelpTopic(u"hed"_s);
        connect(decide, &QPushButton::clicked, this, &QDialog::accept);
        auto *layout = new QHBoxLayout(this);
        for (QWidget *w : std::initializer_list<QWidget *>{before, grid, decide, cancel, help})
            layout->addWidget(w);
    }
    QLineEdit *before;
    FakeGrid *grid;
    QPushButton *decide;
    QPushButton *cancel;
    QPushButton *help;
};

} // namespace

class TestDialogKit : public QObject
{
    Q_OBJECT

private slots:
    void init() { platform::testing::scriptAnswers(); }
    void cleanup() { platform::testing::reset(); }

    void titleAndHelpTopic()
    {
        Window w;
        QCOMPARE(w.windowTitle(), u"■ 項目設定 ■"_s);
        QCOMPARE(w.title(), u"項目設定"_s);
        QString asked;
        connect(&w, &ModalWindow::helpRequested, this, [&asked](const QString &topic) { asked = topic; });
        w.help->click();
        QCOMPARE(asked, u"hed"_s);
    }

    void frames_data()
    {
        QTest::addColumn<int>("frame");
        QTest::addColumn<bool>("closeBox");
        QTest::addColumn<bool>("customized");
        QTest::addColumn<bool>("maximise");
        QTest::newRow("standard") << int(WindowFrame::Standard) << true << false << false;
        QTest::newRow("close only") << int(WindowFrame::CloseOnly) << true << true << false;
        QTest::newRow("no close box") << int(WindowFrame::NoCloseBox) << false << true << false;
        QTest::newRow("resizable") << int(WindowFrame::Resizable) << true << false << true;
    }

    // No frame has the context-help button; the others as the frame says.
    void frames()
    {
        QFETCH(int, frame);
        QFETCH(bool, closeBox);
        QFETCH(bool, customized);
        QFETCH(bool, maximise);
        Window w{WindowFrame(frame)};
        const Qt::WindowFlags flags = w.windowFlags();
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
        QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));
        QVERIFY(flags & Qt::WindowTitleHint);
        QCOMPARE(bool(flags & Qt::WindowCloseButtonHint), closeBox);
        QCOMPARE(bool(flags & Qt::CustomizeWindowHint), customized);
        QCOMPARE(bool(flags & Qt::WindowMaximizeButtonHint), maximise);
    }

    // 決定 is the one default button; no button becomes the default by taking the focus.
    void standardButtons()
    {
        Window w;
        QCOMPARE(w.decide->text(), u"決定"_s);
        QCOMPARE(w.cancel->text(), u"取消"_s);
        QCOMPARE(w.help->text(), u"ヘルプ(&H)"_s);
        QCOMPARE(w.decide->objectName(), u"decide"_s);
        QCOMPARE(w.cancel->objectName(), u"cancel"_s);
        QCOMPARE(w.help->objectName(), u"help"_s);
        QVERIFY(w.decide->isDefault());
        QVERIFY(!w.cancel->isDefault() && !w.help->isDefault());
        for (QPushButton *b : {w.decide, w.cancel, w.help})
            QVERIFY(!b->autoDefault());
        QPushButton *own = platform::makeButton(u"補助(&A)"_s, u"assist"_s, &w);
        QCOMPARE(own->parentWidget(), &w);
        QCOMPARE(own->objectName(), u"assist"_s);
        QVERIFY(!own->autoDefault());
    }

    void closing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("取消") << u"cancel"_s;
        QTest::newRow("Escape") << u"escape"_s;
        QTest::newRow("close box") << u"close"_s;
    }

    // 取消, Escape and the close box all run 取消: unchanged, the window closes without a question.
    void closing()
    {
        QFETCH(QString, how);
        Window w;
        bool changed = false;
        w.setCloseQuestion(u"項目設定データ"_s, [&changed] { return changed; });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (how == u"cancel")
            w.cancel->click();
        else if (how == u"escape")
            QTest::keyClick(w.before, Qt::Key_Escape);
        else
            w.close();
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QVERIFY(platform::testing::shownMessages().isEmpty());
    }

    void closeWithChangesAsks_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("yes");
        QTest::newRow("Escape, yes") << u"escape"_s << true;
        QTest::newRow("Escape, no") << u"escape"_s << false;
        QTest::newRow("close box, yes") << u"close"_s << true;
        QTest::newRow("close box, no") << u"close"_s << false;
    }

    // With changes the window asks under its own title; No keeps it open and runs what the window wants then.
    void closeWithChangesAsks()
    {
        QFETCH(QString, how);
        QFETCH(bool, yes);
        Window w;
        bool kept = false;
        w.setCloseQuestion(u"項目設定データ"_s, [] { return true; }, [&kept] { kept = true; });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        platform::testing::queueAnswer(yes ? Answer::Yes : Answer::No);
        if (how == u"escape")
            QTest::keyClick(w.before, Qt::Key_Escape);
        else
            w.close();
        const QList<platform::Message> shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).title, u"■ 項目設定 ■"_s);
        QCOMPARE(shown.at(0).text, u"項目設定データが変更されています。\r\rこのまま終了してよろしいですか？"_s);
        QCOMPARE(shown.at(0).buttons, platform::Buttons::YesNo);
        QCOMPARE(w.isVisible(), !yes);
        QCOMPARE(kept, !yes);
    }

    // Escape in a grid cell first takes back the cell's edit (the grid's own key); with nothing to take back
    // it runs 取消.
    void escapeInAGridCell()
    {
        Window w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.grid->editor()->setFocus(Qt::OtherFocusReason);
        w.grid->edited = true;
        QTest::keyClick(w.grid->editor(), Qt::Key_Escape);
        QVERIFY(!w.grid->edited);
        QVERIFY(w.isVisible());
        QTest::keyClick(w.grid->editor(), Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }

    // A window's own guard decides alone.
    void closeGuard()
    {
        Window w;
        bool mayClose = false;
        w.setCloseGuard([&mayClose] { return mayClose; });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::keyClick(w.before, Qt::Key_Escape);
        QVERIFY(w.isVisible());
        w.close();
        QVERIFY(w.isVisible());
        mayClose = true;
        QTest::keyClick(w.before, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }

    // Enter in a grid cell commits the cell and leaves the window open; elsewhere it presses 決定.
    void enterInAGridCell()
    {
        Window w;
        bool accepted = false;
        connect(&w, &QDialog::accepted, this, [&accepted] { accepted = true; });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.grid->editor()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(w.grid->editor(), Qt::Key_Return);
        QTest::keyClick(w.grid->editor(), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(w.grid->commits, 2);
        QVERIFY(!accepted);
        QVERIFY(w.isVisible());
        w.before->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(w.before, Qt::Key_Return);
        QVERIFY(accepted);
        QCOMPARE(w.grid->commits, 2);
    }

    // Tab stays with the grid (its cells); Ctrl+Tab and Ctrl+Shift+Tab take the focus out of it.
    void ctrlTabLeavesTheGrid()
    {
        Window w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.grid->editor()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(w.grid->editor(), Qt::Key_Tab);
        QCOMPARE(w.grid->tabs, 1);
        QCOMPARE(w.focusWidget(), w.grid->editor());
        QTest::keyClick(w.grid->editor(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(w.focusWidget(), w.decide);
        w.grid->editor()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(w.grid->editor(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w.focusWidget(), w.before);
        QCOMPARE(w.grid->tabs, 1);
    }

    // At the row's last cell Tab goes on to the next control, at its first Shift+Tab back to the one before;
    // in between the grid keeps Tab for its cells.
    void tabAtTheRowsEndLeavesTheGrid()
    {
        Window w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.grid->editor()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(w.grid->editor(), Qt::Key_Tab);
        QCOMPARE(w.focusWidget(), w.grid->editor());
        w.grid->cellBeyond = false;
        QTest::keyClick(w.grid->editor(), Qt::Key_Tab);
        QCOMPARE(w.focusWidget(), w.decide);
        w.grid->editor()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(w.grid->editor(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(w.focusWidget(), w.before);
        QCOMPARE(w.grid->tabs, 1);
    }

    void placeBeside_data()
    {
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<QPoint>("placed");
        const QRect area = platform::workArea();
        const QPoint origin = area.topLeft();
        QTest::newRow("room on the right") << QRect(origin + QPoint(20, 30), QSize(200, 150))
                                           << origin + QPoint(220, 30);
        QTest::newRow("room on the left only")
            << QRect(QPoint(area.right() - 199, area.top() + 30), QSize(200, 150))
            << QPoint(area.right() - 199 - 250, area.top() + 30);
        QTest::newRow("low owner: the window stays on the screen")
            << QRect(QPoint(area.left() + 20, area.bottom() - 49), QSize(200, 50))
            << QPoint(area.left() + 220, area.bottom() + 1 - 120);
    }
    // A window opened for another sits beside it, on the work area.
    void placeBeside()
    {
        QFETCH(QRect, owner);
        QFETCH(QPoint, placed);
        QWidget ownerWindow;
        ownerWindow.setGeometry(owner);
        QWidget window;
        window.resize(250, 120);
        platform::placeBeside(&window, &ownerWindow);
        QCOMPARE(window.pos(), placed);
    }
};

QTEST_MAIN(TestDialogKit)
#include "tst_dialogkit.moc"
