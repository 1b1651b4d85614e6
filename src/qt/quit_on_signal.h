// Ends the program the orderly way on SIGINT and SIGTERM (Ctrl-C in the
// terminal that started it, a logout): the open dialogs are cancelled, the
// message boxes dismissed and the main window closed, so that the usual
// shutdown runs and the settings are saved, instead of the process dying
// under its workers.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace travik::ui {

class QuitOnSignal {
  public:
    // One per program, created on the GUI thread; `quit` runs there once a
    // signal came.
    explicit QuitOnSignal(std::function<void()> quit);
    ~QuitOnSignal();
    QuitOnSignal(const QuitOnSignal&) = delete;
    QuitOnSignal& operator=(const QuitOnSignal&) = delete;
};

// True once a quit was asked for: dialogs opened afterwards answer Cancel at
// once.
bool QuitRequested();

}  // namespace travik::ui
