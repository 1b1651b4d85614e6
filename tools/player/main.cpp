// TravikPlayer: plays the record files of Travik. Started by the viewer's
// "play last record" with the newest file, from a shell with a path, or
// empty (a file is then opened or dropped on it).
#include <QApplication>
#include <QIcon>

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
    travik::player::PlayerWindow window;
    const QStringList args = QApplication::arguments();
    if (args.size() > 1) {
        window.OpenFile(args.at(1));
    }
    window.show();
    return QApplication::exec();
}
