// TravikPlayer: plays the record files of Travik. Started by the viewer's
// "play last record" with the newest file, by the alarm list with a file and
// "--at INDEX" (the alarm's first picture), from a shell with a path, or
// empty (a file is then opened or dropped on it).
#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <string>
#include <vector>

#include "model/player_arguments.h"
#include "platform/system.h"
#include "widgets/player_style.h"
#include "widgets/player_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Travik");  // settings in ~/.config/Travik/
    QApplication::setApplicationName("TravikPlayer");
    travik::player::ApplyPlayerStyle(app);
    travik::player::ApplyPlayerLanguage(travik::platform::SystemLanguageId(),
                                        travik::platform::ExecutableDirectory());
    std::vector<std::string> arguments;
    for (const QString& a : QApplication::arguments().mid(1)) {
        arguments.push_back(a.toStdString());
    }
    const auto parsed = travik::player::ParsePlayerArguments(arguments);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "TravikPlayer: %s\nusage: TravikPlayer [FILE] [--at INDEX]\n",
                     parsed.error.c_str());
        return 2;
    }
    travik::player::PlayerWindow window;
    if (!parsed.file.empty()) {
        window.OpenFile(QString::fromStdString(parsed.file), parsed.at);
    }
    window.show();
    return QApplication::exec();
}
