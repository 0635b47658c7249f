// kuramasu-zipdb: builds the postal-code file the program reads from Japan Post's postal code list.
//
//   kuramasu-zipdb KEN_ALL.CSV [OUTPUT]
//
// KEN_ALL.CSV is Japan Post's list (the CP932 KEN_ALL.CSV or the UTF-8 utf_ken_all.csv). OUTPUT defaults
// to zip23.mde in the current folder; put it in the program's folder. The file is encrypted with the
// postal password of kuramasu.ini in OUTPUT's folder, else the program's default one.
//
// Everything it says is Japanese: the reasons come from our own table (postalfile.cpp), never from Qt's or
// the engine's English texts. On a terminal the progress of each stage is one line rewritten in place; into
// a file or a pipe each stage writes one line when it is through.
#include "postalfile.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString kUsage = u"使い方: kuramasu-zipdb KEN_ALL.CSV [zip23.mde]"_s;

// What the tool writes on its standard error: messages, and each stage's progress as a percentage,
// rewritten in place on a terminal, else one line when the stage is through.
class Console
{
public:
    explicit Console(bool terminal) : m_terminal(terminal) {}

    void say(const QString &text)
    {
        endLine();
        std::fputs(text.toLocal8Bit().constData(), stderr);
        std::fputc('\n', stderr);
    }

    platform::ProgressCallback progress(const char *what)
    {
        auto total = std::make_shared<qint64>(0), done = std::make_shared<qint64>(0);
        auto shown = std::make_shared<int>(-1);
        return [this, what, total, done, shown](platform::ProgressStep step, int value) {
            if (step == platform::ProgressStep::Start) {
                *total = value;
                *done = 0;
            } else if (step == platform::ProgressStep::Advance) {
                *done += value;
            } else {
                *done = *total;
            }
            if (!m_terminal) {
                if (step == platform::ProgressStep::End)
                    std::fprintf(stderr, "%s 100%%\n", what);
                return;
            }
            const int percent = *total > 0 ? int(*done * 100 / *total) : 100;
            if (percent != *shown) {
                *shown = percent;
                std::fprintf(stderr, "\r%s %3d%%", what, percent);
                m_lineOpen = true;
                if (step == platform::ProgressStep::End)
                    endLine();
            }
        };
    }

private:
    void endLine()
    {
        if (m_lineOpen)
            std::fputc('\n', stderr);
        m_lineOpen = false;
    }

    bool m_terminal;
    bool m_lineOpen = false; // a progress line stands on the terminal without its line end
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 2 && (args[1] == u"--help" || args[1] == u"-h")) {
        const QString help = kUsage + u"\n\n"_s
                             + u"日本郵便の郵便番号データ（KEN_ALL.CSV または utf_ken_all.csv）から、"
                               u"郵便番号→住所変換と住所→郵便番号変換で使う郵便番号データファイルを作成します。\n"
                               u"出力先を省略すると、現在のフォルダに zip23.mde を作成します。"
                               u"作成したファイルはプログラムのフォルダに置いてください。\n"
                               u"暗号化のパスワードは、出力先のフォルダの kuramasu.ini の PostalPassword、"
                               u"なければ既定のものを使います。\n"_s;
        std::fputs(help.toLocal8Bit().constData(), stdout);
        return 0;
    }
    Console console(isatty(fileno(stderr)) != 0);
    if (args.size() < 2 || args.size() > 3 || args[1].startsWith(u'-')) {
        console.say(kUsage);
        return 2;
    }
    const exchange::PostalFileMaking made = exchange::makePostalFile(
        args[1], args.size() > 2 ? args[2] : u"zip23.mde"_s, console.progress("読込"), console.progress("書込"));
    console.say(exchange::postalFileText(made, args[1], true));
    if (!made)
        return 1;
    return 0;
}
