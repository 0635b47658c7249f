#pragma once

#include "storage/datastore.h"

#include "platform/dialogkit.h"

#include <array>

class QLabel;
class QPushButton;

namespace grid {
class Grid;
} // namespace grid

// The group information window ("grp"): the number of customer files of every group beside the most a
// group may hold, and the total over all groups.
namespace shell {

class MainWindow;

// A group's count as the window shows it: "1,234 / 20,000".
QString groupCountText(qint64 count);
// The total line: " 顧客ファイル数合計： " + sum + " / " + the most all groups may hold + one blank.
QString groupTotalText(qint64 sum);

class GroupInfoWindow : public platform::ModalWindow
{
    Q_OBJECT
public:
    // The class and group names come from config.
    GroupInfoWindow(const storage::Configuration &config, const std::array<qint64, storage::kGroups> &counts,
                    QWidget *parent = nullptr);

    grid::Grid *grid() const { return m_grid; }
    QString totalText() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_total;
    grid::Grid *m_grid;
    QPushButton *m_close;
};

// "grp": counts every group's customer files (with the retry dialog and "読込"; a failure opens no window)
// and shows the window over the main window.
void showGroupInfo(const storage::DataFolder &data, MainWindow *window);

} // namespace shell
