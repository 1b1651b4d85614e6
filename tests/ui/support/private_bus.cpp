/*
 * Runs the current test again in a child process under dbus-run-session, with the private-bus
 * variable set. The child's exit status and output then decide this test's result.
 */
#include "ui/support/private_bus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

namespace travik::test {

QString BusRunner() {
    return QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
}

void RunAgainOnPrivateBus() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Limits the child to exactly this test, e.g. "--gtest_filter=Tray.ShowsMenu".
    const QString filter =
        QStringLiteral("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kPrivateBusEnv, QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The arguments after "--" are the command that dbus-run-session runs: this same binary.
    child.start(BusRunner(),
                {QStringLiteral("--"), QCoreApplication::applicationFilePath(), filter});
    // Waits at most a minute; a child still running then is killed and the test fails.
    if (!child.waitForFinished(60000)) {
        child.kill();  // our own child, by its handle
        child.waitForFinished(5000);
        FAIL() << "the run on the private bus did not end";
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // Exit code 0 alone would also pass if the filter matched no test, so the output must report
    // one passed test.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test")))
        << "the test did not run on the private bus:\n"
        << output.toStdString();
}

}  // namespace travik::test
