#pragma once

#include "search/sortkeys.h"
#include "storage/config.h"

#include "platform/dialogkit.h"
#include <QStringList>

class QComboBox;

// The sort dialog ("■ 並べ替え ■"): two frames, each with a key list and an order list ("昇順", "降順").
// The key lists hold every key name in code order, empty names included, so that a list position plus one
// is always the key code. The caller takes keys() after exec() returned Accepted; "ヘルプ(&H)" asks for the
// help topic "srt" through helpRequested.
namespace shell {

// The key names of the list: "新規作成順", the 36 string, 12 number, 12 date and 12 check item names (empty
// ones too) and "更新日", "履歴行数", "履歴数値合計"; name n is key code n.
QStringList listSortKeyNames(const storage::ItemDefinitions &items);
// The key names of the history rows: the class's headings of history columns 1, 2, 4, 5, 6, 7 and 8.
QStringList historySortKeyNames(const storage::ItemDefinitions &items);

class SortDialog : public platform::ModalWindow
{
    Q_OBJECT
public:
    // keyNames: name n − 1 is key code n. A stored key outside the names shows the first name.
    SortDialog(const QStringList &keyNames, const search::SortKeys &stored, QWidget *parent = nullptr);

    search::SortKeys keys() const;

    QComboBox *keyList(int which) const { return which == 1 ? m_key1 : m_key2; }
    QComboBox *orderList(int which) const { return which == 1 ? m_order1 : m_order2; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QComboBox *m_key1;
    QComboBox *m_order1;
    QComboBox *m_key2;
    QComboBox *m_order2;
};

} // namespace shell
