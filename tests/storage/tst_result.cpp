/*
 * Checks how the retry loop treats a storage Result, and what a Result says about its own outcome.
 * Answers are queued before the loop runs, the lambda plays the storage operation, and the shown
 * messages are counted afterwards.
 */
#include "storage/result.h"

#include "platform/errors.h"
#include "platform/message.h"

#include <QTest>

using namespace Qt::StringLiterals;
using storage::Result;

// Needed for Result to serve as a test data column and be fetched back.
Q_DECLARE_METATYPE(Result)

// The retry loop over storage results: a failure asks the question, a record that is not there does not.
class TestResult : public QObject
{
    Q_OBJECT

private slots:
    void init() { platform::testing::scriptAnswers(); }
    // Runs after every data row, so an answer left unused, such as the No when the retry succeeds,
    // does not reach the next row.
    void cleanup() { platform::testing::reset(); }

    void retryReadsTheResult_data()
    {
        QTest::addColumn<Result>("second");
        QTest::addColumn<bool>("done");
        QTest::addColumn<int>("questions");
        QTest::newRow("done after a retry") << Result::done() << true << 1;
        QTest::newRow("not found: no second question") << Result::notFound(u"no row"_s) << false << 1;
        QTest::newRow("failed again: asked again") << Result::failed(u"busy"_s) << false << 2;
    }
    void retryReadsTheResult()
    {
        QFETCH(Result, second);
        QFETCH(bool, done);
        QFETCH(int, questions);
        platform::testing::queueAnswer(platform::Answer::Yes); // after the first failure
        platform::testing::queueAnswer(platform::Answer::No);  // after a second one, if any
        int attempts = 0;
        const bool result = platform::withRetry(u"保存"_s, platform::askRetryOnFileError, [&] {
            // The first attempt fails in every row, and Yes leads to the second. If that fails
            // too, No ends the loop: 2 attempts, 2 questions.
            return ++attempts == 1 ? Result::failed(u"the file is in use"_s) : second;
        });
        QCOMPARE(result, done);
        QCOMPARE(attempts, 2);
        QCOMPARE(platform::testing::shownMessages().size(), questions);
    }

    void describesItsFailure()
    {
        const Result failed = Result::of(false, u"the disk is full"_s);
        QVERIFY(!failed);
        QCOMPARE(failed.status(), Result::Status::Failed);
        QCOMPARE(failed.error(), u"the disk is full"_s);
        QVERIFY(Result::of(true, u"unused"_s).ok());
        // The text given along with success is dropped.
        QVERIFY(Result::of(true, u"unused"_s).error().isEmpty());
        QVERIFY(Result::notFound().isNotFound());
    }
};

QTEST_GUILESS_MAIN(TestResult)
#include "tst_result.moc"
