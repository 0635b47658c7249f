/*
 * Turns stored sort keys into two pairs of combo boxes and the user's choice back into keys. The
 * name functions build the entries in key code order, the constructor selects the stored ones and
 * keys() converts positions to codes. Both directions rest on entry index plus one being the code,
 * so leaving out or reordering a name would shift the meaning of the stored keys.
 */
#include "sortdialog.h"

#include "screens/listscreen.h"

#include "platform/message.h"
#include "platform/widgets.h"
#include "search/sortkeys.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace shell {

QStringList listSortKeyNames(const storage::ItemDefinitions &items)
{
    QStringList names;
    // Codes start at 1, and a name is added for each code even when it is empty, which keeps the
    // later names at their positions.
    for (int code = 1; code <= search::kListSortKeys; ++code)
        names << screens::listSortKeyName(items, code);
    return names;
}

QStringList historySortKeyNames(const storage::ItemDefinitions &items)
{
    QStringList names;
    // historySortColumn() gives a column counted from 1, while the headings are indexed from 0.
    // Code 3 stands for column 4, so its name is heading index 3.
    for (int code = 1; code <= search::kHistorySortKeys; ++code)
        names << items.historyHeadings[size_t(search::historySortColumn(code) - 1)];
    return names;
}

namespace {

// One frame: the key list and the order list with their labels.
QGroupBox *keyFrame(const QString &title, const QString &keyLabel, const QString &orderLabel, QComboBox *key,
                    QComboBox *order, QWidget *parent)
{
    // The lists arrive as children of the dialog; adding them to the form makes them children of
    // the frame. The buddies let the & letters in the labels move the focus to the lists.
    auto *frame = new QGroupBox(title, parent);
    auto *form = new QFormLayout(frame);
    auto *k = new QLabel(keyLabel, frame);
    k->setBuddy(key);
    auto *o = new QLabel(orderLabel, frame);
    o->setBuddy(order);
    form->addRow(k, key);
    form->addRow(o, order);
    return frame;
}

void fillOrders(QComboBox *order, int stored)
{
    order->addItems({u"昇順"_s, u"降順"_s});
    // Same rule as the history sort: 2 selects the second entry, descending, and other values the
    // first.
    order->setCurrentIndex(stored == 2 ? 1 : 0);
}

void fillKeys(QComboBox *key, const QStringList &names, int stored)
{
    key->addItems(names);
    // A stored key 5 selects index 4; a key of 0 or one beyond the names falls back to index 0.
    key->setCurrentIndex(stored >= 1 && stored <= names.size() ? stored - 1 : 0);
    key->setMaxVisibleItems(20);
    key->setMinimumContentsLength(16);
    // The width follows the 16 characters set above instead of the longest entry, so a long item
    // name cannot widen the dialog.
    key->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}

} // namespace

SortDialog::SortDialog(const QStringList &keyNames, const search::SortKeys &stored, QWidget *parent)
    : ModalWindow(parent), m_key1(new QComboBox(this)), m_order1(new QComboBox(this)), m_key2(new QComboBox(this)),
      m_order2(new QComboBox(this))
{
    setObjectName(u"srt"_s);
    setTitle(u"並べ替え"_s);
    if (parent)
        setWindowIcon(parent->window()->windowIcon());
    setHelpTopic(u"srt"_s);

    m_key1->setObjectName(u"sortKey1"_s);
    m_order1->setObjectName(u"sortOrder1"_s);
    m_key2->setObjectName(u"sortKey2"_s);
    m_order2->setObjectName(u"sortOrder2"_s);
    fillKeys(m_key1, keyNames, stored.key1);
    fillOrders(m_order1, stored.order1);
    fillKeys(m_key2, keyNames, stored.key2);
    fillOrders(m_order2, stored.order2);

    auto *first = keyFrame(u"最優先の列"_s, u"並べ替える列(&F)："_s, u"並べ替える順序(&O)："_s, m_key1, m_order1, this);
    first->setObjectName(u"firstKeyFrame"_s);
    auto *second =
        keyFrame(u"次に優先の列"_s, u"並べ替える列(&D)："_s, u"並べ替える順序(&R)："_s, m_key2, m_order2, this);
    second->setObjectName(u"secondKeyFrame"_s);

    auto *ok = makeDecideButton(u"okButton"_s);
    auto *cancel = makeCancelButton(u"cancelButton"_s);
    auto *help = makeHelpButton(u"helpButton"_s);

    auto *frames = new QVBoxLayout;
    frames->addWidget(first);
    frames->addWidget(second);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(frames, 1);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // There is no check before accepting: the same column may be chosen in both frames.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// The reverse of fillKeys() and fillOrders(): key index 4 gives code 5, order index 1 gives 2 for
// descending. A stored key that was out of range comes back as 1 if the user leaves the list
// alone.
search::SortKeys SortDialog::keys() const
{
    return {m_key1->currentIndex() + 1, m_order1->currentIndex() + 1, m_key2->currentIndex() + 1,
            m_order2->currentIndex() + 1};
}

void SortDialog::showEvent(QShowEvent *event)
{
    ModalWindow::showEvent(event);
    platform::centreWindow(this);
    m_key1->setFocus(Qt::OtherFocusReason);
}

} // namespace shell
