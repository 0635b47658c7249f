/*
 * Maps names to factories, so that a test can go through the table and make a new dialog for each
 * entry. The constructor prepares what the dialogs share: a session at its defaults, a list
 * screen, a recorded preview page and callbacks that answer at once. The first call of all() fills
 * the table and later calls return the same one. Many factories reach into these members through
 * this or a reference, so the Windows object has to outlive the factories and the dialogs made by
 * them.
 */
#pragma once

// Every modal window of the program, made with the least each one needs, by its class name: for the tests
// that put each window through the keys.
#include "grid/grid.h"
#include "grid/gridconventions.h"
#include "platform/dialogkit.h"
#include "print/recordingengine.h"
#include "screens/calendardialog.h"
#include "features/search/finddialog.h"
#include "features/printing/layoutdialog.h"
#include "screens/listscreen.h"
#include "screens/masterwindows.h"
#include "features/printing/printpreview.h"
#include "features/printing/printprogress.h"
#include "features/printing/printsettingsdialog.h"
#include "features/printing/printstartdialog.h"
#include "features/search/sortdialog.h"
#include "features/exchange/textexchangedialog.h"
#include "features/exchange/vcardduplicateswindow.h"
#include "features/search/bulkchangewindow.h"
#include "features/search/conditioncommands.h"
#include "features/search/conditionwindow.h"
#include "features/files/groupinfowindow.h"
#include "app/initialmenu.h"
#include "features/settings/initialvalueswindow.h"
#include "features/settings/itemmovewindow.h"
#include "features/settings/itemsettingswindow.h"
#include "shell/selectionwindows.h"
#include "shell/versionwindow.h"
#include "storage/config.h"
#include "storage/masters.h"
#include "storage/printsettings.h"
#include "app/workbench.h"

#include <QDialog>
#include <QTabWidget>

#include <functional>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

using Factory = std::function<std::unique_ptr<QDialog>()>;

// Every modal window of the program, made with the least each one needs. A new window belongs here.
class Windows
{
public:
    Windows()
    {
        // Done before any factory runs, since several windows are given this data or its
        // configuration.
        m_app.data.setConfigurationDefaults();
        m_list.applyItemDefinitions(storage::defaultItemDefinitions(1), 1);
        // A page has to be recorded between begin and end before the preview window is made, as
        // that window gets a pointer to this engine.
        m_preview.beginDocument();
        m_preview.drawText(QPointF(10, 10), u"頁"_s, Qt::black);
        m_preview.endDocument();
        // An empty optional means nothing was chosen. The font and colour callbacks thus return at
        // once and open no further dialog that would wait for input.
        m_seams.chooseFont = [](const QString &, bool) { return std::optional<QString>(); };
        m_seams.chooseColour = [](const QColor &) { return std::optional<QColor>(); };
        // Reports success without writing anything, so the print dialogs can be accepted without
        // touching stored settings.
        m_seams.save = [](const storage::PrintSettings &) { return true; };
        // The return type is spelled out because a lambda would otherwise return a copy, and the
        // reference handed on would point to a destroyed temporary.
        m_seams.current = [this]() -> const storage::PrintSettings & { return m_settings; };
    }

    // The map is sorted by name, so a loop over it does not follow the order of the add calls
    // below.
    const std::map<QString, Factory> &all()
    {
        // Filled only once, so references to the map and its factories stay valid across calls.
        if (!m_factories.empty())
            return m_factories;
        // The factories run after this function has returned, so they capture items and config by
        // value.
        const storage::ItemDefinitions items = storage::defaultItemDefinitions(1);
        const storage::Configuration config = storage::defaultConfiguration();
        // A reference to the grid inside m_list, not a local copy. Capturing it by reference is
        // therefore sound for as long as the list screen exists.
        const grid::Grid &list = *m_list.grid();
        // emplace keeps the first entry of a name and silently ignores a second one, so each
        // window needs a name of its own.
        auto add = [this](const QString &name, Factory make) { m_factories.emplace(name, std::move(make)); };
        // Each lambda returns a pointer to its own dialog class, which std::function converts to
        // std::unique_ptr<QDialog>.
        add(u"InitialValuesWindow"_s, [config] {
            return std::make_unique<shell::InitialValuesWindow>(
                shell::InitialValues{storage::GeneralSettings{}, config.classes, config.groups});
        });
        add(u"ConditionEditor"_s, [this, items] {
            return std::make_unique<shell::ConditionEditor>(search::ConditionRow{1, u"名前"_s, {}, {}, {}}, items,
                                                            m_app.data, nullptr);
        });
        // The same class again under a second name: code 49 is a date item, while code 1 above is
        // a text item, so the editor is covered for both kinds.
        add(u"ConditionEditorDate"_s, [this, items] {
            return std::make_unique<shell::ConditionEditor>(search::ConditionRow{49, u"日付１"_s, {}, {}, {}}, items,
                                                            m_app.data, nullptr);
        });
        add(u"ConditionWindow"_s, [this, items] {
            return std::make_unique<shell::ConditionWindow>(search::ConditionSet{}, items, m_app.data, nullptr);
        });
        add(u"ExtractionWindow"_s,
            [&list] { return std::make_unique<shell::ExtractionWindow>(list, QList<storage::CustomerListEntry>()); });
        add(u"InitialMenu"_s, [this] { return std::make_unique<shell::InitialMenu>(m_app, m_commands); });
        add(u"ItemSettingsWindow"_s, [config] {
            shell::ItemDefinitionsSet sets;
            // Classes count from 1 and the array from 0, hence cls - 1. Every class gets its
            // definitions before the window is made.
            for (int cls = 1; cls <= storage::kClasses; ++cls)
                sets[size_t(cls - 1)] = storage::defaultItemDefinitions(cls);
            return std::make_unique<shell::ItemSettingsWindow>(sets, config.classes, 1);
        });
        add(u"VersionWindow"_s, [] { return std::make_unique<shell::VersionWindow>(shell::OperatingMode::Standalone); });
        // The callback accepts each move without carrying it out, so the session's data stays as
        // it was for the other windows.
        add(u"ItemMoveWindow"_s, [this] {
            return std::make_unique<shell::ItemMoveWindow>(
                m_app.data.config, 1, [](int, const storage::ItemMove &, QLabel *) { return true; });
        });
        add(u"SingleSelectWindow"_s, [] {
            shell::SingleSelectRequest request;
            // Has to agree with the body, which holds two lines separated by CR LF.
            request.rows = 2;
            request.headings = u"クラス名"_s;
            request.body = u"クラス1\r\nクラス2"_s;
            return std::make_unique<shell::SingleSelectWindow>(request);
        });
        add(u"MultiSelectWindow"_s, [&list] {
            return std::make_unique<shell::MultiSelectWindow>(u"fmx"_s, list, QList<storage::CustomerListEntry>(),
                                                              nullptr);
        });
        add(u"GroupInfoWindow"_s, [this] {
            // The empty braces set the value of each group to 0.
            return std::make_unique<shell::GroupInfoWindow>(m_app.data.config, std::array<qint64, storage::kGroups>{});
        });
        add(u"BulkRangeDialog"_s, [] { return std::make_unique<shell::BulkRangeDialog>(10); });
        // Neither callback does real work: the change is reported as successful and the second one
        // supplies no text. The list of customers is empty.
        add(u"BulkChangeWindow"_s, [&list, items] {
            return std::make_unique<shell::BulkChangeWindow>(
                list, items, 1, QList<storage::CustomerListEntry>(),
                [](const QList<storage::BulkChangeRow> &, bool) { return true; },
                [](int) { return std::optional<QString>(); });
        });
        add(u"PrintProgressWindow"_s, [this] { return std::make_unique<shell::PrintProgressWindow>(m_job); });
        add(u"PrintStartDialog"_s, [] {
            shell::PrintStartOptions options;
            options.layoutNames = {u"一覧"_s, u"情報"_s, u"宛名"_s};
            options.rowCount = 10;
            return std::make_unique<shell::PrintStartDialog>(options);
        });
        add(u"FindDialog"_s, [] { return std::make_unique<shell::FindDialog>(search::FindSettings{}, false); });
        add(u"MasterCallDialog"_s, [] {
            return std::make_unique<screens::MasterCallDialog>(QStringList{u"東京"_s, u"大阪"_s},
                                                               screens::MasterField{u"住所"_s, true}, false);
        });
        add(u"MasterEditDialog"_s, [] {
            return std::make_unique<screens::MasterEditDialog>(QStringList{u"東京"_s},
                                                               screens::MasterField{u"住所"_s, true});
        });
        add(u"TextExchangeDialog"_s, [] {
            shell::TextExchangeSetup setup;
            setup.operationName = u"「一覧選択」テキスト入力"_s;
            return std::make_unique<shell::TextExchangeDialog>(setup, exchange::TextExchangeOptions{});
        });
        // The window shows the page recorded in the constructor. It is passed by address, so each
        // preview made from this entry uses the same engine.
        add(u"PrintPreviewWindow"_s,
            [this] { return std::make_unique<shell::PrintPreviewWindow>(&m_preview, true, 0); });
        add(u"SortDialog"_s, [] {
            return std::make_unique<shell::SortDialog>(QStringList{u"作成順"_s, u"名前"_s},
                                                         search::SortKeys{1, 1, 1, 1});
        });
        // The starting date is given as year, month and day without separators: 1 May 2004.
        add(u"CalendarDialog"_s, [] { return std::make_unique<screens::CalendarDialog>(u"20040501"_s); });
        add(u"PrintSettingsDialog"_s, [this] { return std::make_unique<shell::PrintSettingsDialog>(3, m_seams); });
        add(u"LayoutDialog"_s, [this, items] {
            return std::make_unique<shell::LayoutDialog>(shell::LayoutDialogContext{3, items, 5, 1}, m_seams);
        });
        // The label layout on its third tab, where the sheets and the postcard's settings are.
        add(u"LayoutDialogPostcardTab"_s, [this, items] {
            auto dialog = std::make_unique<shell::LayoutDialog>(shell::LayoutDialogContext{3, items, 5, 1}, m_seams);
            // Tabs count from 0, so index 2 is the third. It is chosen before the dialog is handed
            // over, so that a test finds this tab in front.
            dialog->tabs()->setCurrentIndex(2);
            return dialog;
        });
        add(u"VCardDuplicatesWindow"_s, [] {
            return std::make_unique<shell::VCardDuplicatesWindow>(
                u"「一覧選択」vCard入力"_s,
                QList<shell::VCardDuplicateRow>{{u"山田 太郎"_s, u"山田 太郎"_s, u"名前とかな"_s},
                                                {u"taro@example.jp"_s, u"鈴木 一郎"_s, u"メールアドレス"_s}});
        });
        return m_factories;
    }

private:
    // The members above m_factories are what its lambdas refer to. Members are destroyed in
    // reverse order, so the table goes before the objects it uses.
    shell::AppSession m_app; // the data folder the windows are shown for, at its defaults
    shell::CommandDispatcher m_commands;
    screens::ListScreen m_list;
    print::PrintJob m_job;
    print::RecordingEngine m_preview;
    // Returned by reference from m_seams.current, so the callback reports the state of this object
    // at the time of the call.
    storage::PrintSettings m_settings;
    shell::PrintDialogSeams m_seams;
    // Empty until the first call of all(), which takes that as the sign to fill it.
    std::map<QString, Factory> m_factories;
};

