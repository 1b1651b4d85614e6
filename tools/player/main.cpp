// TravikPlayer: plays the record files of Travik. Started by the viewer's
// "play last record" with the newest file, from a shell with a path, or
// empty (a file is then opened or dropped on it).
#include <QApplication>
#include <QIcon>

#include "widgets/player_style.h"
#include "widgets/player_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("TravikPlayer");
    travik::player::ApplyPlayerStyle(app);
    travik::player::PlayerWindow window;
    const QStringList args = QApplication::arguments();
    if (args.size() > 1) {
        window.OpenFile(args.at(1));
    }
    window.show();
    return QApplication::exec();
}
