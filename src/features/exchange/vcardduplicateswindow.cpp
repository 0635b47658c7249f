/*
 * Lists the matching cards beside their customers and has the user pick one treatment for all of
 * them. The constructor builds everything from the rows it is given, and the OK button simply
 * accepts the dialog. choice() reads the radio buttons directly, whether or not the dialog was
 * accepted, so the caller must look at the dialog's result before using it.
 */
#include "vcardduplicateswindow.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace shell {

// NameAndReading leaves the switch for the last return, which also covers a value outside the
// enumeration.
QString vcardMatchText(exchange::VCardMatch match)
{
    switch (match) {
    case exchange::VCardMatch::Mail:
        return u"メールアドレス"_s;
    case exchange::VCardMatch::Phone:
        return u"電話番号"_s;
    case exchange::VCardMatch::NameAndReading:
        break;
    }
    return u"名前とかな"_s;
}

VCardDuplicatesWindow::VCardDuplicatesWindow(const QString &title, const QList<VCardDuplicateRow> &rows,
                                             QWidget *parent)
    : platform::ModalWindow(parent)
{
    setTitle(title);
    setObjectName(u"vcardDuplicates"_s);
    auto *layout = new QVBoxLayout(this);
    auto *lead = new QLabel(u"次のカードは、グループにすでにある顧客と同じです（"_s
                                + QString::number(rows.size()) + u"件）。"_s,
                            this);
    layout->addWidget(lead);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(u"duplicates"_s);
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({u"カード"_s, u"既存の顧客"_s, u"同じ項目"_s});
    for (const VCardDuplicateRow &row : rows)
        m_list->addTopLevelItem(new QTreeWidgetItem(QStringList{row.card, row.customer, row.match}));
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // An empty list has no item 0. Otherwise the first row is made current, so that the arrow keys
    // have a starting point once the list has the focus.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    lead->setBuddy(m_list);
    layout->addWidget(m_list, 1);

    auto *choices = new QGroupBox(u"同じ顧客のカードをすべて"_s, this);
    auto *choiceLayout = new QVBoxLayout(choices);
    m_anyway = new QRadioButton(u"新しい顧客として取り込む(&A)"_s, choices);
    m_skip = new QRadioButton(u"取り込まない(&S)"_s, choices);
    m_fill = new QRadioButton(u"既存の顧客の空いている項目に取り込む(&U)"_s, choices);
    m_anyway->setObjectName(u"importAnyway"_s);
    m_skip->setObjectName(u"skip"_s);
    m_fill->setObjectName(u"fillEmpty"_s);
    auto *group = new QButtonGroup(this);
    // The loop order fixes the order on screen. choice() asks the buttons themselves, so no ids
    // are given to the group.
    for (QRadioButton *b : {m_anyway, m_skip, m_fill}) {
        group->addButton(b);
        choiceLayout->addWidget(b);
    }
    m_skip->setChecked(true); // nothing doubled and nothing changed unless the user says so
    // Tab comes into the choices on the checked one, as in every window of the desktop (the arrows then
    // choose); Qt would land on the first or last of the group until the focus has once been in it.
    for (QRadioButton *b : {m_anyway, m_skip, m_fill})
        b->setFocusPolicy(b->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    layout->addWidget(choices);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton *decide = makeDecideButton();
    connect(decide, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(decide);
    buttons->addWidget(makeCancelButton());
    layout->addLayout(buttons);
    resize(620, 380);
}

// Skip is the remaining case and needs no test of m_skip: if neither other button is checked, no
// card is taken in.
exchange::VCardDuplicateChoice VCardDuplicatesWindow::choice() const
{
    if (m_anyway->isChecked())
        return exchange::VCardDuplicateChoice::ImportAnyway;
    if (m_fill->isChecked())
        return exchange::VCardDuplicateChoice::FillEmptyItems;
    return exchange::VCardDuplicateChoice::Skip;
}

} // namespace shell
