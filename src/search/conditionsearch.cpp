/*
 * Evaluates a search condition over the customers of a group and keeps the condition in force in
 * m_set. evaluateAll turns the set into a query, matchingRecordIds collects the matching ids from
 * the group's file, and marksOf converts them into one mark per list entry, in list order.
 * evaluateRecord judges a single record against the same set without a query. confirm puts a new
 * set in force only if its evaluation succeeds; release and forget empty it.
 */
#include "conditionsearch.h"

#include "platform/message.h"
#include "platform/retry.h"
#include "storage/access.h"

using namespace Qt::StringLiterals;

namespace search {

namespace {

// Marks the evaluation as running for its whole length, retries included.
class EvaluatingScope
{
public:
    // Restores the earlier value instead of false, so an inner scope does not end an outer one.
    explicit EvaluatingScope(bool &flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~EvaluatingScope() { m_flag = m_was; }

private:
    bool &m_flag;
    bool m_was;
};

} // namespace

// All or nothing: on failure ids is empty, even if some rows were already read. Reaching the limit
// is no failure.
bool matchingRecordIds(const storage::DatabaseFile &groupFile, const QString &query, const QVariantList &values,
                       int limit, QStringList &ids, QString *error)
{
    ids.clear();
    storage::TableSession session;
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        ids.clear();
        return false;
    };
    if (!session.openFile(groupFile, storage::AccessMode::SharedReadOnly))
        return fail(session.errorText());
    storage::RowReader *reader = session.database().readQuery(query, values);
    if (!reader)
        return fail(session.database().errorText());
    while (ids.size() < limit && reader->next())
        ids.append(reader->text(0));
    // next() returns false both at the end and on an error; only this test tells a complete result
    // from a broken one.
    if (reader->failed())
        return fail(reader->errorText());
    session.closeAll(storage::CloseAction::None);
    return true;
}

QList<storage::ConditionMark> marksOf(const QList<storage::CustomerListEntry> &entries, const QSet<QString> &matching,
                                      const platform::ProgressCallback &progress)
{
    const int n = int(entries.size());
    if (progress)
        progress(platform::ProgressStep::Start, n);
    QList<storage::ConditionMark> marks;
    marks.reserve(n);
    // Gives about a hundred reports on long lists: 20,000 entries advance by 200 each time. Short
    // lists advance by 1, as a step of 0 would break the modulo below.
    const int step = std::max(1, n / 100);
    for (int i = 0; i < n; ++i) {
        marks.append(matching.contains(entries.at(i).id) ? storage::ConditionMark::Match
                                                         : storage::ConditionMark::NoMatch);
        if (progress && (i + 1) % step == 0)
            progress(platform::ProgressStep::Advance, step);
    }
    if (progress)
        progress(platform::ProgressStep::End, 0);
    return marks;
}

// This and the following leads name the operation that needs the release; releaseQuestionText puts
// the question after them.
QString sortReleaseLead()
{
    return u"並べ替え処理には、条件検索を解除する必要があります。"_s;
}

QString itemMoveReleaseLead()
{
    return u"項目移動処理には、条件検索を解除する必要があります。"_s;
}

QString bulkChangeReleaseLead()
{
    return u"一覧変更処理には、条件検索を解除する必要があります。"_s;
}

QString refreshReleaseLead()
{
    return u"最新更新処理には、条件検索を解除する必要があります。"_s;
}

QString groupChangeReleaseLead()
{
    return u"グループ変更には、条件検索を解除する必要があります。"_s;
}

QString textExchangeReleaseLead()
{
    return u"テキスト入出力処理には、条件検索を解除する必要があります。"_s;
}

QString releaseQuestionText(const QString &lead)
{
    return lead + u"\r\r条件検索を解除してよろしいですか？"_s;
}

bool ConditionSearch::confirm(const ConditionSet &set, const storage::DatabaseFile &groupFile,
                              const QList<storage::CustomerListEntry> &entries, QList<storage::ConditionMark> &marks,
                              const platform::ProgressCallback &progress, const RetryQuestion &retry)
{
    const ConditionSet previous = m_set;
    // Set before the evaluation, because evaluateAll reads m_set. On failure the previous set
    // returns but marks stays empty, so the caller must not show it.
    m_set = set;
    if (evaluateAll(groupFile, entries, marks, progress, retry))
        return true;
    m_set = previous;
    return false;
}

bool ConditionSearch::evaluateAll(const storage::DatabaseFile &groupFile,
                                  const QList<storage::CustomerListEntry> &entries,
                                  QList<storage::ConditionMark> &marks, const platform::ProgressCallback &progress,
                                  const RetryQuestion &retry)
{
    marks.clear();
    const QString query = conditionQuery(m_set);
    if (!isSet() || query.isEmpty())
        return false;
    EvaluatingScope running(m_evaluating);
    QStringList ids;
    // The reading may run several times; matchingRecordIds clears ids at each start, so no attempt
    // adds to the last.
    if (!platform::withRetry(u"処理"_s, retry, [&] {
            return matchingRecordIds(groupFile, query, {}, storage::kMaxCustomersPerGroup, ids);
        }))
        return false;
    const QSet<QString> matching(ids.cbegin(), ids.cend());
    marks = marksOf(entries, matching, progress);
    return true;
}

storage::ConditionMark ConditionSearch::evaluateRecord(const storage::CustomerRecord &saved) const
{
    if (!isSet())
        return storage::ConditionMark::Unmarked;
    return recordMatches(m_set, saved) ? storage::ConditionMark::Match : storage::ConditionMark::NoMatch;
}

bool ConditionSearch::release(const QString &lead, const platform::Ask &ask)
{
    if (!isSet())
        return true;
    // An empty lead releases without asking. With a lead but no ask function, the answer counts as
    // no.
    if (!lead.isEmpty()
        && (!ask
            || ask({platform::MessageKind::Question, platform::titled(u"条件検索解除"_s), releaseQuestionText(lead),
                    platform::Buttons::YesNo, platform::firstButton(platform::Buttons::YesNo)})
                   != platform::Answer::Yes))
        return false;
    m_set = ConditionSet();
    // Called after the set is emptied, so the callback already finds no condition in force.
    if (m_released)
        m_released();
    return true;
}

void ConditionSearch::forget()
{
    // Unlike release, this neither asks nor calls m_released.
    m_set = ConditionSet();
}

} // namespace search
