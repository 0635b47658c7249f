// Renders every tab of the item settings window and of the initial values window to PNG files:
//   QT_QPA_PLATFORM=offscreen build/bin/settings_shot OUTDIR
// over the configuration of a new data folder.
#include "features/settings/initialvalueswindow.h"
#include "features/settings/itemsettingswindow.h"

#include "storage/config.h"
#include "storage/settingsfiles.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>

using namespace Qt::StringLiterals;

static void saveTabs(QDialog &window, QTabWidget *tabs, const QString &stem)
{
    window.show();
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        window.grab().save(stem + u'-' + QString::number(i + 1) + u".png"_s);
    }
    window.hide();
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    const storage::Configuration config = storage::defaultConfiguration();

    shell::ItemSettingsWindow items(config.items, config.classes, 1);
    saveTabs(items, items.tabs(), out + u"/item-settings"_s);

    shell::InitialValuesWindow initial({storage::defaultGeneralSettings(), config.classes, config.groups});
    saveTabs(initial, initial.tabs(), out + u"/initial-values"_s);
    return 0;
}
