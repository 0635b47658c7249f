#pragma once

#include "conditionset.h"

#include "platform/message.h"
#include "platform/progress.h"
#include "platform/retry.h"
#include "storage/access.h"
#include "storage/customer.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <functional>

// The condition search of the current group: the one owner of the confirmed condition set and of the
// answer to "is a condition search set?". Every operation that must first release a set search asks this
// owner; the marks it computes go to the list that its user holds (the owner holds no list).
//
// The set lives in memory only and belongs to the current group: a new list forgets it (forget()).
namespace search {

using platform::RetryQuestion;

// The matching record identifiers of a group's file (groupFile) for a query of conditionQuery (at most `limit`, in
// the query's order). False when the file or the query failed; error says why.
bool matchingRecordIds(const storage::DatabaseFile &groupFile, const QString &query, const QVariantList &values,
                       int limit, QStringList &ids, QString *error = nullptr);

// Each entry's verdict: Match when its identifier is among the matching ones, otherwise NoMatch.
QList<storage::ConditionMark> marksOf(const QList<storage::CustomerListEntry> &entries, const QSet<QString> &matching,
                                      const platform::ProgressCallback &progress = {});

// The lead texts of the operations that must release a set search first.
QString sortReleaseLead();         // sort
QString itemMoveReleaseLead();     // item move
QString bulkChangeReleaseLead();   // bulk change
QString refreshReleaseLead();      // refresh
QString groupChangeReleaseLead();  // group change
QString textExchangeReleaseLead(); // text import and export

// The question that releases a set search before an operation (title "■ 条件検索解除 ■").
QString releaseQuestionText(const QString &lead);

class ConditionSearch
{
public:
    const ConditionSet &conditions() const { return m_set; }
    bool isSet() const { return m_set.activeCount > 0; }
    // True while an evaluation (with its retries) runs; commands that read the marks do nothing meanwhile.
    bool isEvaluating() const { return m_evaluating; }

    // Stores a confirmed set and evaluates every entry. When the evaluation cannot run and retry gives up,
    // the previous set comes back (with its snapshot), marks stays empty and the result is false: the marks
    // on the list always belong to the conditions shown.
    bool confirm(const ConditionSet &set, const storage::DatabaseFile &groupFile,
                 const QList<storage::CustomerListEntry> &entries, QList<storage::ConditionMark> &marks,
                 const platform::ProgressCallback &progress = {}, const RetryQuestion &retry = {});

    // Runs the query of the set on the group's file and computes each entry's mark; a failed query is
    // tried again while retry (asked with "処理"; the shell asks the file-error question) answers true.
    // False (marks empty) when nothing is set or retry gave up; without a question a failure is final.
    bool evaluateAll(const storage::DatabaseFile &groupFile, const QList<storage::CustomerListEntry> &entries,
                     QList<storage::ConditionMark> &marks, const platform::ProgressCallback &progress = {},
                     const RetryQuestion &retry = {});

    // The mark of one record just saved, from the values the save wrote (the record as saveCustomer leaves
    // it): the verdict the query gives for that row, without reading the whole file again. Unmarked when
    // nothing is set.
    storage::ConditionMark evaluateRecord(const storage::CustomerRecord &saved) const;

    // When a search is set: with a lead text, puts the question (Yes/No, title "条件検索解除") lead +
    // "条件検索を解除してよろしいですか？" through ask; an answer other than Yes keeps everything and returns
    // false. Otherwise (and without a lead text) the set is emptied, the release handler runs (every mark
    // back to Unmarked) and the result is true. With nothing set: true at once, no question.
    bool release(const QString &lead, const platform::Ask &ask);

    // The list was read again (a new group, a refresh): nothing is set any more, no question, no handler.
    void forget();

    // Runs after a release so that the holder of the marks can set them all Unmarked.
    void setReleaseHandler(std::function<void()> handler) { m_released = std::move(handler); }

    // Stores a set without evaluating it: for callers that set the marks themselves.
    void setConditions(const ConditionSet &set) { m_set = set; }

private:
    ConditionSet m_set;
    bool m_evaluating = false;
    std::function<void()> m_released;
};

} // namespace search
