// kuramasu-zipdb: builds the postal-code file the program reads from Japan Post's postal code list.
//
//   kuramasu-zipdb KEN_ALL.CSV [OUTPUT]
//
// KEN_ALL.CSV is Japan Post's list (the CP932 KEN_ALL.CSV or the UTF-8 utf_ken_all.csv). OUTPUT defaults
// to zip23.mde in the current folder; put it in the program's folder. The file is encrypted with the
// postal password of kuramasu.ini in OUTPUT's folder, else the program's default one.
#include "postal.h"

#include "platform/settingkeys.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

void say(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
}

QString postalPassword(const QString &outputFolder)
{
    namespace inikeys = platform::inikeys;
    QSettings ini(outputFolder + u'/' + inikeys::kFileName.toString(), QSettings::IniFormat);
    return ini.value(inikeys::kPostalPassword.path(), inikeys::kPostalPassword.defaultValue.toString()).toString();
}

// Progress as a percentage on one line.
platform::ProgressCallback printer(const char *what)
{
    auto total = std::make_shared<qint64>(0), done = std::make_shared<qint64>(0);
    auto shown = std::make_shared<int>(-1);
    return [=](platform::ProgressStep step, int value) {
        if (step == platform::ProgressStep::Start) {
            *total = value;
            *done = 0;
        } else if (step == platform::ProgressStep::Advance) {
            *done += value;
        } else {
            *done = *total;
        }
        const int percent = *total > 0 ? int(*done * 100 / *total) : 100;
        if (percent != *shown) {
            *shown = percent;
            std::fprintf(stderr, "\r%s %3d%%", what, percent);
            if (step == platform::ProgressStep::End)
                std::fputc('\n', stderr);
        }
    };
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3 || args[1].startsWith(u'-')) {
        say(u"使い方: kuramasu-zipdb KEN_ALL.CSV [zip23.mde]"_s);
        return 2;
    }
    QFile input(args[1]);
    if (!input.open(QIODevice::ReadOnly)) {
        say(u"%1 を開けません: %2"_s.arg(args[1], input.errorString()));
        return 1;
    }
    const QString output = QFileInfo(args.size() > 2 ? args[2] : u"zip23.mde"_s).absoluteFilePath();
    const exchange::PostalBuild build = exchange::readPostalList(input.readAll(), printer("読込"));
    if (!build.error.isEmpty()) {
        say(u"\n"_s + args[1] + u": "_s + build.error);
        return 1;
    }
    if (const storage::Result written = exchange::writePostalDatabase(output, postalPassword(QFileInfo(output).path()),
                                                                      build.rows, printer("書込"));
        !written) {
        say(u"%1 を作成できません: %2"_s.arg(output, written.error()));
        return 1;
    }
    say(u"読んだ行 %1、結合した行 %2、重複 %3、書いた行 %4: %5"_s.arg(build.linesRead)
            .arg(build.linesJoined)
            .arg(build.duplicatesSkipped)
            .arg(build.rows.size())
            .arg(output));
    return 0;
}
