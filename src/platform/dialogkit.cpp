#include "dialogkit.h"

#include "message.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace platform {

QPushButton *makeButton(const QString &caption, const QString &objectName, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    if (!objectName.isEmpty())
        b->setObjectName(objectName);
    b->setAutoDefault(false);
    return b;
}

QString confirmCloseText(const QString &what)
{
    return what + u"が変更されています。\r\rこのまま終了してよろしいですか？"_s;
}

bool confirmClose(const QString &title, const QString &what)
{
    return ask(MessageKind::Question, title, confirmCloseText(what), Buttons::YesNo) == Answer::Yes;
}

bool confirmCloseWithChanges(QWidget *dialog, const std::function<bool()> &changed, const QString &what,
                             const QString &title)
{
    // Moving the focus off the control commits a cell or field edit in progress.
    QPointer<QWidget> focused = dialog ? dialog->focusWidget() : nullptr;
    if (dialog) {
        dialog->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
    }
    if (!changed())
        return true;
    if (confirmClose(title, what))
        return true;
    if (focused)
        focused->setFocus(Qt::OtherFocusReason);
    return false;
}

namespace {

Qt::WindowFlags frameFlags(WindowFrame frame, Qt::WindowFlags standard)
{
    switch (frame) {
    case WindowFrame::Standard:
        return standard & ~Qt::WindowContextHelpButtonHint;
    case WindowFrame::CloseOnly:
        return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    case WindowFrame::NoCloseBox:
        return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    case WindowFrame::Resizable:
        return Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
               | Qt::WindowCloseButtonHint;
    }
    return standard;
}

// The program's grid the widget is (or sits in), below its window; nullptr when it sits in none. A grid is
// a table view that can commit its cell edit (the grid library's Grid); plain lists and tables keep Qt's
// keys.
QAbstractItemView *enclosingGrid(QWidget *widget)
{
    for (QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        auto *view = qobject_cast<QAbstractItemView *>(w);
        if (view && view->metaObject()->indexOfMethod("commitEdit()") >= 0)
            return view;
    }
    return nullptr;
}

bool isReturnKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

// The keys of a grid that the window takes over. The grid's cell editor sees a key before the window
// does, so the window watches the keys on their way:
// - Tab on the last cell of the row (Shift+Tab on the first) moves the focus to the next (previous)
//   control outside the grid, so that a one-cell grid is passed like a line edit; Ctrl+Tab and
//   Ctrl+Shift+Tab do so from any cell;
// - Escape with nothing to take back in the cell runs 取消 (an edit to take back is the grid's own).
// A separate object, so that a window's own event filter does not see every event of the program.
class ModalWindow::GridKeys : public QObject
{
public:
    explicit GridKeys(ModalWindow *window) : QObject(window), m_window(window) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->window() != m_window)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier)
            return cancel(widget);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            const bool forward = key->key() == Qt::Key_Tab && !key->modifiers().testFlag(Qt::ShiftModifier);
            if (key->modifiers().testFlag(Qt::ControlModifier) || !hasCellBeyond(widget, forward))
                return leave(widget, forward);
        }
        return false;
    }

private:
    bool cancel(QWidget *from)
    {
        QAbstractItemView *view = enclosingGrid(from);
        bool revert = false;
        if (!view || !QMetaObject::invokeMethod(view, "hasEditToRevert", Q_RETURN_ARG(bool, revert)) || revert)
            return false;
        m_window->reject();
        return true;
    }

    // Whether Tab (forward) or Shift+Tab has a cell to move to in the row of the grid's active cell.
    static bool hasCellBeyond(QWidget *from, bool forward)
    {
        QAbstractItemView *view = enclosingGrid(from);
        bool beyond = true;
        if (view)
            QMetaObject::invokeMethod(view, "hasCellBeyond", Q_RETURN_ARG(bool, beyond), Q_ARG(bool, forward));
        return beyond;
    }

    bool leave(QWidget *from, bool forward)
    {
        QAbstractItemView *view = enclosingGrid(from);
        if (!view)
            return false;
        for (QWidget *next = forward ? view->nextInFocusChain() : view->previousInFocusChain();
             next && next != view; next = forward ? next->nextInFocusChain() : next->previousInFocusChain()) {
            if (view->isAncestorOf(next) || next->window() != m_window || !next->isVisibleTo(m_window)
                || !next->isEnabled() || !(next->focusPolicy() & Qt::TabFocus) || next->focusProxy())
                continue;
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
        return false;
    }

    ModalWindow *m_window;
};

ModalWindow::ModalWindow(QWidget *parent, WindowFrame frame) : QDialog(parent)
{
    setWindowFlags(frameFlags(frame, windowFlags()));
    new GridKeys(this);
}

void ModalWindow::setTitle(const QString &title)
{
    m_title = title;
    setWindowTitle(titled(title));
}

QPushButton *ModalWindow::makeDecideButton(const QString &objectName)
{
    QPushButton *b = makeButton(u"決定"_s, objectName, this);
    b->setDefault(true);
    return b;
}

QPushButton *ModalWindow::makeCancelButton(const QString &objectName)
{
    QPushButton *b = makeButton(u"取消"_s, objectName, this);
    connect(b, &QPushButton::clicked, this, &ModalWindow::reject);
    return b;
}

QPushButton *ModalWindow::makeHelpButton(const QString &objectName)
{
    QPushButton *b = makeButton(u"ヘルプ(&H)"_s, objectName, this);
    connect(b, &QPushButton::clicked, this, &ModalWindow::requestHelp);
    return b;
}

void ModalWindow::setCloseQuestion(const QString &what, std::function<bool()> changed, std::function<void()> kept)
{
    m_mayClose = [this, what, changed = std::move(changed), kept = std::move(kept)] {
        if (confirmCloseWithChanges(this, changed, what, m_title))
            return true;
        if (kept)
            kept();
        return false;
    };
}

void ModalWindow::setCloseGuard(std::function<bool()> mayClose)
{
    m_mayClose = std::move(mayClose);
}

bool ModalWindow::mayClose()
{
    return !m_mayClose || m_mayClose();
}

void ModalWindow::requestHelp()
{
    emit helpRequested(m_helpTopic);
}

void ModalWindow::reject()
{
    if (mayClose())
        QDialog::reject();
}

void ModalWindow::keyPressEvent(QKeyEvent *event)
{
    // Enter that a grid left unused ends the cell's edit; it must not press the default button behind it.
    if (isReturnKey(event)) {
        if (QAbstractItemView *view = enclosingGrid(focusWidget())) {
            QMetaObject::invokeMethod(view, "commitEdit");
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

} // namespace platform
