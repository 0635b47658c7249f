#include "print/printerengine.h"
#include "print/printjob.h"

#include "platform/message.h"
#include "storage/customer.h"

#include <QPrinterInfo>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace print;

// The job's messages shown through the platform seam, where the tests read them back.
print::JobHooks showingMessages()
{
    print::JobHooks hooks;
    hooks.notify = platform::askMessage;
    return hooks;
}

class TestPrinterEngine : public QObject
{
    Q_OBJECT

private slots:
    // Without a printer the job ends with the printer error and does not count as printed.
    void noPrinterShowsThePrinterError()
    {
        if (!QPrinterInfo::defaultPrinter().isNull())
            QSKIP("this machine has a default printer");
        platform::testing::reset();
        platform::testing::scriptAnswers();
        storage::PrintSettings settings = storage::defaultPrintSettings();
        PrintData data;
        data.items = storage::defaultItemDefinitions(1);
        data.rows.push_back(storage::buildListLine(QStringList(storage::kBasicItems), 0, 0, QString()));
        PrintJob job;
        job.output = JobOutput::Printer;
        job.headerText = settings.layouts[0].headerText;
        job.elementText = settings.layouts[0].elementText;
        PrinterEngine printer;
        QVERIFY(!runPrintJob(job, printer, data, settings, showingMessages()));
        const auto shown = platform::testing::shownMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, u"■ プリンタエラー ■"_s);
        QCOMPARE(shown[0].kind, platform::MessageKind::Error);
    }
};

QTEST_MAIN(TestPrinterEngine)
#include "tst_printerengine.moc"
