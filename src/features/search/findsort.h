#pragma once

#include "search/find.h"
#include "search/sortkeys.h"

#include <QString>

#include <functional>

// The find ("fnd", "fnx") and sort ("srt") commands of the main window, on the customer list and on the
// history input screen. The find settings live here for the whole run; the sort keys live per class in
// the installation settings.
namespace shell {

class CommandDispatcher;
class WorkSession;

class FindSortCommands
{
public:
    explicit FindSortCommands(WorkSession &session);

    // Registers "fnd", "fnx" and "srt" with the application's dispatcher.
    void registerCommands(CommandDispatcher &commands);

    // "fnd" always asks for the text; "fnx" asks only while none has been confirmed.
    void find(bool askForText);
    void sort();

    const search::FindSettings &findSettings() const { return m_find; }

private:
    bool askFindText();
    search::CellHit findOnList(const search::TextFinder &finder);
    search::CellHit findOnHistory(const search::TextFinder &finder);
    void sortHistoryRows(const search::SortKeys &keys);
    int classNumber() const;

    WorkSession &m_session;
    search::FindSettings m_find;
};

} // namespace shell
