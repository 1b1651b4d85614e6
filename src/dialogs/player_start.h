// Starting the record player from the viewer: the one place where the
// viewer starts another program, a function so that tests can catch it.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace travik::dialogs {

struct PlayerCommand {
    QString program;
    QStringList arguments;
};

// Starts the record player as `command` says; false when it could not.
using StartPlayer = std::function<bool(const PlayerCommand& command)>;

// Starts it detached, without a shell.
bool StartPlayerDetached(const PlayerCommand& command);

}  // namespace travik::dialogs
