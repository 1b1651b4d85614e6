// One QApplication for every player test, on the offscreen platform unless
// another is asked for (Xvfb screenshots).
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include "widgets/player_style.h"

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    travik::player::ApplyPlayerStyle(app);
    // The window's remembered size goes to a folder of the run's own.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QApplication::setOrganizationName("Travik");
    QApplication::setApplicationName("TravikPlayer");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
