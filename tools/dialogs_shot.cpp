// Renders the find dialog and the sort dialog (with the list's keys and with the history keys) to PNG
// files, so that their look can be checked without a display:
//   QT_QPA_PLATFORM=offscreen build/bin/dialogs_shot OUTDIR
#include "features/search/finddialog.h"
#include "features/search/sortdialog.h"
#include "storage/config.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListView>

using namespace Qt::StringLiterals;

namespace {

bool save(QWidget *w, const QString &path)
{
    w->show();
    QApplication::processEvents();
    return w->grab().save(path);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    // A class that leaves the string items after the fourteenth unnamed: the key list keeps their places.
    storage::ItemDefinitions items = storage::defaultItemDefinitions(1);
    for (int i = 14; i < storage::kStringItems; ++i)
        items.stringHeadings[size_t(i)].clear();

    shell::FindDialog find({u"ﾔﾏﾀﾞ"_s, true}, true);
    bool ok = save(&find, out.filePath(u"find.png"_s));

    shell::SortDialog list(shell::listSortKeyNames(items), {76, 2, 2, 1});
    ok = save(&list, out.filePath(u"sort_list.png"_s)) && ok;
    shell::SortDialog history(shell::historySortKeyNames(items), {2, 1, 3, 2});
    ok = save(&history, out.filePath(u"sort_history.png"_s)) && ok;

    // The key list as its drop-down shows it, around the empty names after the named string items.
    QListView view;
    view.setModel(list.keyList(1)->model());
    view.resize(240, 420);
    view.scrollTo(view.model()->index(10, 0), QAbstractItemView::PositionAtTop);
    ok = save(&view, out.filePath(u"sort_list_keys.png"_s)) && ok;
    return ok ? 0 : 1;
}
