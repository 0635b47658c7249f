/*
 * Connects the platform's seams to real widgets and computes where windows go.
 * installWidgetPresenters hands the local functions to the message, file dialog, URL and beep
 * setters; from then on a question that is not scripted ends in showMessageBox, which blocks until
 * it is answered. The placement functions measure a window by its outer frame and fit it to the
 * primary screen's work area, in pixels.
 */
#include "widgets.h"

#include "beep.h"
#include "filedialogs.h"
#include "launch.h"
#include "message.h"
#include "twips.h"

#include <algorithm>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace platform {
namespace {

QMessageBox::Icon iconFor(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Question:
        return QMessageBox::Question;
    case MessageKind::Information:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton standardButton(Answer a)
{
    switch (a) {
    case Answer::Ok:
        return QMessageBox::Ok;
    case Answer::Cancel:
        return QMessageBox::Cancel;
    case Answer::Yes:
        return QMessageBox::Yes;
    case Answer::No:
        return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

Answer showMessageBox(const Message &m)
{
    // Message text separates its lines with carriage returns, the box with line feeds; the
    // replacement works on a copy because the message is const.
    QMessageBox box(iconFor(m.kind), m.title, QString(m.text).replace(u'\r', u'\n'), QMessageBox::NoButton,
                    QApplication::activeWindow());
    QList<Answer> answers;
    switch (m.buttons) {
    case Buttons::Ok:
        answers = {Answer::Ok};
        break;
    case Buttons::OkCancel:
        answers = {Answer::Ok, Answer::Cancel};
        break;
    case Buttons::YesNo:
        answers = {Answer::Yes, Answer::No};
        break;
    case Buttons::YesNoCancel:
        answers = {Answer::Yes, Answer::No, Answer::Cancel};
        break;
    }
    // Japanese captions in the form users know from their desktop.
    static const QHash<Answer, QString> captions = {{Answer::Ok, u"OK"_s},
                                                    {Answer::Cancel, u"キャンセル"_s},
                                                    {Answer::Yes, u"はい(&Y)"_s},
                                                    {Answer::No, u"いいえ(&N)"_s}};
    for (Answer a : answers) {
        // The standard button gives the role and the identity read back after exec(); only its
        // caption is replaced.
        QPushButton *b = box.addButton(standardButton(a));
        b->setText(captions.value(a));
        if (a == m.defaultAnswer)
            box.setDefaultButton(b);
    }
    // Escape and closing the box count as Cancel where it is offered, else as No. With Ok alone,
    // QMessageBox takes its single button.
    if (answers.contains(Answer::Cancel))
        box.setEscapeButton(box.button(QMessageBox::Cancel));
    else if (answers.contains(Answer::No))
        box.setEscapeButton(box.button(QMessageBox::No));
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (Answer a : answers) {
        if (standardButton(a) == clicked)
            return a;
    }
    // Reached when no button was clicked: standardButton() then gives NoButton, which matches none
    // of the answers.
    return answers.contains(Answer::Cancel) ? Answer::Cancel : m.defaultAnswer;
}

// A dialog the user cancels returns an empty string, so callers can test for that alone.
QString showFileDialog(const FileDialogRequest &r)
{
    QWidget *owner = QApplication::activeWindow();
    switch (r.kind) {
    case FileDialogKind::Folder:
        return QFileDialog::getExistingDirectory(owner, r.prompt, r.startPath, QFileDialog::ShowDirsOnly);
    case FileDialogKind::Open:
        return QFileDialog::getOpenFileName(owner, r.prompt, r.startPath, r.filter);
    case FileDialogKind::Save:
        return QFileDialog::getSaveFileName(owner, r.prompt, r.startPath, r.filter);
    }
    return QString();
}

} // namespace

// Must run before the first question is asked: until then an unscripted ask() returns the default
// answer without showing anything, and openUrl() opens nothing.
void installWidgetPresenters()
{
    setMessagePresenter(showMessageBox);
    setFileDialogPresenter(showFileDialog);
    setUrlOpener([](const QString &address) { return QDesktopServices::openUrl(QUrl(address)); });
    setBeeper([] { QApplication::beep(); });
}

QRect workArea()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    // Leaves out task bars and panels, which fullScreen() includes; the fixed size stands in when
    // there is no screen.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QRect fullScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

void centreWindow(QWidget *window, bool resetSize)
{
    // 9600 by 6800 twips make 640 by 453 pixels, as the integer division drops the third of a
    // pixel. The resize comes first because the centring below uses the new size.
    if (resetSize)
        window->resize(pixelsFromTwips(9600), pixelsFromTwips(6800));
    const QRect area = workArea();
    const QSize size = window->frameGeometry().size();
    // In a work area of 1920 by 1040 at 0,0, a frame of 640 by 480 goes to 640,280. The floor of 0
    // keeps an oversized window's corner from turning negative.
    const int left = std::max(0, area.left() + (area.width() - size.width()) / 2);
    const int top = std::max(0, area.top() + (area.height() - size.height()) / 2);
    window->move(left, top);
}

void placeBeside(QWidget *window, const QWidget *owner)
{
    if (!owner) {
        centreWindow(window);
        return;
    }
    const QRect area = workArea();
    const QRect beside = owner->frameGeometry();
    const QSize size = window->frameGeometry().size();
    // QRect::right() is the last pixel inside, hence the + 1. With an area 1920 wide and an owner
    // at 1000, 640 wide, a 400 wide window would start at 1640 and end beyond 1920, so it goes
    // left, to 600. One 1100 wide fits on neither side and is set against the right edge, at 820,
    // over the owner.
    int left = beside.right() + 1;
    if (left + size.width() > area.right() + 1)
        left = beside.left() - size.width() >= area.left() ? beside.left() - size.width()
                                                            : area.right() + 1 - size.width();
    // std::clamp needs an upper bound not below the lower one; the inner max ensures that for a
    // window taller than the work area, which then starts at its top.
    const int top = std::clamp(beside.top(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height()));
    window->move(std::max(area.left(), left), top);
}

} // namespace platform
