#pragma once

#include "shell/selectionwindows.h"

#include <QDialog>
#include <QList>

#include <functional>

// The modal windows a test expects, worked in the order they open: each window the program opens is
// handed to the next step; a window no step waits for is rejected and counted.
using WindowStep = std::function<void(QDialog *)>;

inline QList<WindowStep> &expectedWindows()
{
    static QList<WindowStep> steps;
    return steps;
}

inline int &unexpectedWindows()
{
    static int count = 0;
    return count;
}

inline void expectWindow(WindowStep step)
{
    expectedWindows().append(std::move(step));
}

// Routes the program's modal windows to the expected steps, none expected yet.
inline void scriptWindows()
{
    expectedWindows().clear();
    unexpectedWindows() = 0;
    shell::testing::setModalWindowHook([](QDialog *d) {
        if (expectedWindows().isEmpty()) {
            ++unexpectedWindows();
            d->reject();
            return;
        }
        expectedWindows().takeFirst()(d);
    });
}

// Lets the modal windows run for the user again.
inline void stopScriptingWindows()
{
    shell::testing::setModalWindowHook({});
}
