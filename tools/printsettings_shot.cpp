// Renders the print settings dialog (both tabs) and the three detailed layout dialogs (both tabs each) with
// the settings of a new data folder to PNG files, so that their look can be checked without a display:
//   QT_QPA_PLATFORM=offscreen build/bin/printsettings_shot OUTDIR
#include "grid/grid.h"
#include "features/printing/layoutdialog.h"
#include "features/printing/printsettingsdialog.h"
#include "storage/config.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

bool saveTabs(QDialog *d, QTabWidget *tabs, const QDir &out, const QString &name)
{
    d->show();
    bool ok = true;
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        ok = d->grab().save(out.filePath(name + u'_' + QString::number(i + 1) + u".png"_s)) && ok;
    }
    d->hide();
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    const storage::PrintSettings settings = storage::defaultPrintSettings();
    shell::PrintDialogSeams seams;
    seams.current = [&settings]() -> const storage::PrintSettings & { return settings; };
    seams.save = [](const storage::PrintSettings &) { return true; };

    shell::PrintSettingsDialog dialog(10, seams);
    bool ok = saveTabs(&dialog, dialog.tabs(), out, u"prs"_s);
    for (int slot : {1, 2, 3, 6}) {
        shell::LayoutDialogContext context;
        context.slot = slot;
        context.items = storage::defaultItemDefinitions(1);
        context.customers = 120;
        context.currentRow = 7;
        shell::LayoutDialog layout(context, seams);
        layout.resize(1200, 800);
        ok = saveTabs(&layout, layout.tabs(), out, u"p"_s + QString::number(slot).rightJustified(2, u'0')) && ok;
        if (slot == 2) {
            // The rows after the basic items: images (4..9 hidden), the history and extended columns.
            layout.show();
            layout.tabs()->setCurrentIndex(1);
            layout.elementGrid()->ensureCellVisible(1, 105);
            QApplication::processEvents();
            ok = layout.grab().save(out.filePath(u"p02_2_end.png"_s)) && ok;
        }
    }
    return ok ? 0 : 1;
}
