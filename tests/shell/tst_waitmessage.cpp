#include "shell/commands.h"
#include "shell/mainwindow.h"
#include "shell/waitmessage.h"

#include "platform/errors.h"

#include <QApplication>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace shell;

class TestWaitMessage : public QObject
{
    Q_OBJECT

private slots:
    // The wait text and the wait cursor last as long as the guard.
    void showsForTheScope()
    {
        CommandDispatcher commands;
        MainWindow w(commands);
        {
            WaitMessage wait(&w);
            QCOMPARE(w.statusText(), u"しばらくお待ちください…"_s);
            QCOMPARE(w.statusText(), platform::waitText());
            QVERIFY(QApplication::overrideCursor());
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        QCOMPARE(w.statusText(), QString());
        QVERIFY(!QApplication::overrideCursor());
    }

    // done() clears the text before the scope ends, and the end of the scope leaves later texts alone.
    void doneEndsItEarly()
    {
        CommandDispatcher commands;
        MainWindow w(commands);
        {
            WaitMessage wait(&w, u"変換中です"_s);
            QCOMPARE(w.statusText(), u"変換中です"_s);
            wait.done();
            QCOMPARE(w.statusText(), QString());
            w.setStatusText(StatusMode::Normal, u"次の処理"_s);
        }
        QCOMPARE(w.statusText(), u"次の処理"_s);
    }
};

QTEST_MAIN(TestWaitMessage)
#include "tst_waitmessage.moc"
