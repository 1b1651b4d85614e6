// main of the widget test binaries: one QApplication for all tests, on the
// offscreen platform unless the binary needs a real X server.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>

#include "widgets/app_style.h"

namespace {

// The offscreen platform says, for every window, what it cannot do (masks,
// size hints); the tests that need those run under Xvfb.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QStringLiteral("This plugin does not support"))) {
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
#ifdef TRAVIK_UI_TEST_OFFSCREEN
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    qInstallMessageHandler(QuietHandler);
    QApplication app(argc, argv);
    travik::ui::ApplyApplicationStyle(app);
    return RUN_ALL_TESTS();
}
