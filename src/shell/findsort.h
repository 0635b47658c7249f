#pragma once

#include "search/find.h"
#include "search/sortkeys.h"

#include <QString>

#include <functional>

// The find ("fnd", "fnx") and sort ("srt") commands of the main window, on the customer list and on the
// history input screen. The find settings live here for the whole run; the sort keys live per class in
// the installation settings.
namespace shell {

class WorkSession;

// The lead text of the question that releases a set condition search before sorting.
QString sortReleaseLeadText();

// The release of a set condition search before an operation that reorders the list: asks with the lead
// text and releases; returns whether the caller may go on (false: the user said No).
using ConditionSearchRelease = std::function<bool(const QString &lead)>;

// The release while the program has no condition search of its own: none is ever set, so every caller
// goes on without a question.
bool releaseConditionSearchWhenNoneIsSet(const QString &lead);

class FindSortCommands
{
public:
    explicit FindSortCommands(WorkSession &session);

    // Registers "fnd", "fnx" and "srt" with the window's dispatcher.
    void registerCommands();

    // "fnd" always asks for the text; "fnx" asks only while none has been confirmed.
    void find(bool askForText);
    void sort();

    const search::FindSettings &findSettings() const { return m_find; }
    // The owner of the condition search puts its release here.
    void setConditionSearchRelease(ConditionSearchRelease release) { m_release = std::move(release); }

private:
    bool askFindText();
    search::CellHit findOnList(const search::TextFinder &finder);
    search::CellHit findOnHistory(const search::TextFinder &finder);
    void sortHistoryRows(const search::SortKeys &keys);
    int classNumber() const;

    WorkSession &m_session;
    search::FindSettings m_find;
    ConditionSearchRelease m_release = releaseConditionSearchWhenNoneIsSet;
};

} // namespace shell
