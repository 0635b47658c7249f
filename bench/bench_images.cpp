// Times a walk through customers whose three pictures are camera photos of about 5 MB, with the image
// screen visible, beside the same walk through customers without pictures; and beside them the bare
// QImageReader decoding the same three files at full size and at the size the screen asks for.
//   QT_QPA_PLATFORM=offscreen bench_images [customers (default 200)] [runs (default 5)]
// Everything is made in a temporary folder: the data folder with the customers (the first half with three
// pictures each, the second half without) and three different JPEG photos of 4000 × 3000 pixels. Each
// step runs "後の顧客に移動" (m11) as its button does and paints the window before the next.
#include "benchsupport.h"

#include "shell/mainwindow.h"
#include "shell/state.h"
#include "app/workbench.h"
#include "shell/worksession.h"

#include "grid/editstate.h"
#include "platform/message.h"
#include "platform/settingsstore.h"
#include "screens/imagescreen.h"
#include "screens/listscreen.h"
#include "storage/customerstore.h"
#include "storage/datastore.h"
#include "storage/startup.h"
#include "storage/values.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

using bench::median;
using bench::print;

// A photo-like picture: smooth colour fields with fine grain, saved at the quality that brings it to about
// 5 MB.
QString makePhoto(const QString &path, quint32 seed)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = int(random.bounded(48u)) - 24;
            line[x] = qRgb(qBound(0, (x * 255 / 4000) + grain, 255), qBound(0, (y * 255 / 3000) + grain, 255),
                           qBound(0, int(seed * 40 % 255) + grain, 255));
        }
    }
    for (int quality = 80; quality <= 100; quality += 5) {
        if (!image.save(path, "JPEG", quality))
            return {};
        if (QFileInfo(path).size() >= 5'000'000)
            break;
    }
    return path;
}

double walk(shell::WorkSession &session, int fromRow, int steps)
{
    shell::MainWindow *window = session.window();
    window->runCommandFromMainWindow(u"aas"_s);
    session.moveCursor(fromRow);
    window->runCommandFromMainWindow(u"aai"_s);
    window->repaint();
    QElapsedTimer timer;
    timer.start();
    for (int step = 0; step < steps; ++step) {
        window->runCommandFromMainWindow(u"m11"_s);
        window->repaint();
    }
    return timer.nsecsElapsed() / 1e6;
}

// The three files decoded as a picture cell needs them: at full size (what a plain QPixmap::load does),
// and scaled while decoding to `largest`.
double decodeBare(const QStringList &files, QSize largest, int quality = -1)
{
    QElapsedTimer timer;
    timer.start();
    for (const QString &file : files) {
        QImageReader reader(file);
        if (largest.isValid()) {
            reader.setScaledSize(reader.size().scaled(largest, Qt::KeepAspectRatio));
            reader.setQuality(quality);
        }
        if (reader.read().isNull())
            return -1;
    }
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    shell::AppSession appSession; // the data folder, installation and current group of the run
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int customers = std::max(4, args.size() > 1 ? args[1].toInt() : 200) / 2 * 2;
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 5;
    const int half = customers / 2;

    QTemporaryDir dir;
    const QString data = dir.path() + u'/';
    platform::setSettingsFile(dir.filePath(u"user.ini"_s));
    platform::testing::scriptAnswers(); // nothing may wait for a person
    appSession.data.dataFolder = data;
    appSession.data.programFolder = data;
    appSession.currentGroup = 1;
    appSession.data.setConfigurationDefaults();
    if (!storage::loadStorageAtStartup(appSession.data)) {
        print(u"the data folder cannot be made"_s);
        return 1;
    }
    QStringList photos;
    qint64 bytes = 0;
    for (quint32 i = 1; i <= 3; ++i) {
        photos << makePhoto(dir.filePath(u"DSC%1.JPG"_s.arg(i)), i);
        bytes += QFileInfo(photos.constLast()).size();
    }
    {
        storage::CustomerWriter writer;
        if (!writer.open(appSession.data, 1)) {
            print(u"the group file cannot be opened"_s);
            return 1;
        }
        for (int i = 0; i < customers; ++i) {
            storage::CustomerRecord r;
            if (i < half)
                r.qClpAai[0] = storage::joinClip(photos, storage::ClipForm::Row);
            if (!writer.add(r)) {
                print(u"customers cannot be written"_s);
                return 1;
            }
        }
        if (!writer.commit()) {
            print(u"customers cannot be written"_s);
            return 1;
        }
    }

    shell::Workbench workbench(appSession);
    shell::WorkSession &session = workbench.startSession();
    session.window()->resize(1200, 800);
    if (!session.open()) {
        print(u"the list cannot be read"_s);
        return 1;
    }
    const int steps = half - 1;
    const QSize largest = session.image()->largestPictureSize();
    QList<double> withMs, withoutMs, fullMs, scaledMs, fastMs;
    walk(session, 1, steps); // the first reads of every file
    for (int run = 0; run < runs; ++run) {
        withMs << walk(session, 1, steps);
        withoutMs << walk(session, half + 1, steps);
        fullMs << decodeBare(photos, QSize());
        scaledMs << decodeBare(photos, largest);
        fastMs << decodeBare(photos, largest, 49);
    }
    if (session.editState().isModified() || platform::testing::unexpectedQuestions() > 0) {
        print(u"a walk marked the customer file or asked a question"_s);
        return 1;
    }
    const double with = median(withMs) / steps, without = median(withoutMs) / steps;
    print(u"%1 customers, %2 moves per walk, window 1200 × 800, image screen visible, median of %3"_s.arg(customers)
              .arg(steps)
              .arg(runs));
    print(u"photos: 3 × 4000 × 3000 JPEG, %1 MB together; decoded to at most %2 × %3"_s.arg(bytes / 1e6, 0, 'f', 1)
              .arg(largest.width())
              .arg(largest.height()));
    print(u"with three photos:  %1 ms a customer"_s.arg(with, 0, 'f', 1));
    print(u"without pictures:   %1 ms a customer"_s.arg(without, 0, 'f', 1));
    print(u"bare QImageReader, the three photos at full size: %1 ms; scaled while decoding: %2 ms, the same with "
          u"the fast decoding: %3 ms"_s.arg(median(fullMs), 0, 'f', 1)
              .arg(median(scaledMs), 0, 'f', 1)
              .arg(median(fastMs), 0, 'f', 1));
    print(u"load average: %1"_s.arg(bench::loadAverage()));
    return with < 200 ? 0 : 1;
}
