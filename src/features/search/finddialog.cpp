/*
 * Asks for the search text and the fuzzy switch, starting from the settings passed in. The
 * constructor ties the OK button to the text box, the event filter governs what is selected in
 * that box, and settings() reads the widgets directly. No result is stored apart from the widgets,
 * so settings() has to be called while the dialog object still exists.
 */
#include "finddialog.h"

#include "platform/inputmethod.h"
#include "platform/message.h"
#include "platform/widgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace shell {

FindDialog::FindDialog(const search::FindSettings &last, bool imeOn, QWidget *parent)
    : ModalWindow(parent), m_text(new QLineEdit(this)), m_fuzzy(new QCheckBox(u"あいまい検索(&Z)"_s, this)),
      m_ok(new QPushButton(u"決定"_s, this))
{
    setObjectName(u"fnd"_s);
    setTitle(u"検索"_s);
    if (parent)
        setWindowIcon(parent->window()->windowIcon());
    setHelpTopic(u"fnd"_s);

    auto *label = new QLabel(u"検索する文字列(&F)："_s, this);
    label->setBuddy(m_text);
    m_text->setObjectName(u"findText"_s);
    m_text->setText(last.text);
    // Measured in the box's own font, so that about 24 full-width characters fit before the text
    // scrolls.
    m_text->setMinimumWidth(m_text->fontMetrics().horizontalAdvance(QString(24, QChar(0x3042))));
    // The input method as the general setting says, as for a text cell.
    platform::setInputMode(m_text, imeOn ? platform::InputMode::Japanese : platform::InputMode::Direct);
    // Sends the box's events through eventFilter() below before the line edit handles them.
    m_text->installEventFilter(this);
    m_fuzzy->setObjectName(u"fuzzyCheck"_s);
    m_fuzzy->setChecked(last.fuzzy);
    auto *explanation = new QLabel(u"検索は文字列ブロック（かたまり）を一つの単位として\n"_s
                                   u"実行され、検索開始位置は次の文字列ブロックです。"_s,
                                   this);
    explanation->setObjectName(u"findExplanation"_s);

    m_ok->setObjectName(u"okButton"_s);
    m_ok->setDefault(true);
    auto *cancel = makeCancelButton(u"cancelButton"_s);
    auto *help = makeHelpButton(u"helpButton"_s);

    auto *textRow = new QHBoxLayout;
    textRow->addWidget(label);
    textRow->addWidget(m_text, 1);
    auto *left = new QVBoxLayout;
    left->addLayout(textRow);
    left->addWidget(m_fuzzy);
    left->addSpacing(6);
    left->addWidget(explanation);
    left->addStretch(1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // isEmpty() does not trim, so a single space counts as text and enables the button.
    const auto enableOk = [this] { m_ok->setEnabled(!m_text->text().isEmpty()); };
    connect(m_text, &QLineEdit::textChanged, this, enableOk);
    // The text was set before the connection was made, so no signal reported it; this call gives
    // the button its first state, disabled when the last text is empty.
    enableOk();
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (!m_text->text().isEmpty())
            accept();
    });
}

search::FindSettings FindDialog::settings() const
{
    return {m_text->text(), m_fuzzy->isChecked()};
}

void FindDialog::showEvent(QShowEvent *event)
{
    ModalWindow::showEvent(event);
    platform::centreWindow(this);
    m_text->setFocus(Qt::OtherFocusReason);
    // With the old text selected, typing replaces it and Enter searches for it again.
    m_text->selectAll();
}

bool FindDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text) {
        // This branch does not consume the event: the line edit still gets its own focus handling.
        // The timer has the box as its context, so the call is dropped if the box is destroyed
        // first.
        if (event->type() == QEvent::FocusIn) {
            // Gaining the focus selects the whole text, however the focus came (the mouse too); the click
            // that brought it would place the caret, so the selection follows it.
            QTimer::singleShot(0, m_text, [t = m_text] { t->selectAll(); });
        } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F2) {
            // F2 switches between the whole text selected and the caret at its end.
            if (m_text->hasSelectedText() && m_text->selectedText() == m_text->text())
                m_text->setCursorPosition(int(m_text->text().size()));
            else
                m_text->selectAll();
            // The key goes no further. With "abc" fully selected, F2 puts the caret at position 3,
            // which drops the selection; the next F2 selects all three characters again.
            return true;
        }
    }
    return ModalWindow::eventFilter(watched, event);
}

} // namespace shell
