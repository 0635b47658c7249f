#pragma once

#include "exchange/vcardimport.h"
#include "platform/dialogkit.h"

#include <QList>
#include <QString>

class QRadioButton;
class QTreeWidget;

// The cards of a vCard import that match customer files already in the group, shown before anything is
// stored, with one choice for all of them: import them anyway, leave them out, or put their values into
// the matching customer files' empty items.
namespace shell {

struct VCardDuplicateRow
{
    QString card;     // the card's name (or mail or number when it has none)
    QString customer; // the matching customer file's name
    QString match;    // what matched: "メールアドレス", "電話番号", "名前とかな"
};

QString vcardMatchText(exchange::VCardMatch match);

class VCardDuplicatesWindow : public platform::ModalWindow
{
    Q_OBJECT
public:
    VCardDuplicatesWindow(const QString &title, const QList<VCardDuplicateRow> &rows, QWidget *parent = nullptr);

    // The choice made, once 決定 closed the window.
    exchange::VCardDuplicateChoice choice() const;

private:
    QTreeWidget *m_list = nullptr;
    QRadioButton *m_anyway = nullptr;
    QRadioButton *m_skip = nullptr;
    QRadioButton *m_fill = nullptr;
};

} // namespace shell
