// Tests that talk to fake desktop services run on a private session bus:
// the test runs itself again in a child under dbus-run-session, so that the
// fakes' names never reach the user's own bus.
#pragma once

#include <QString>

namespace travik::test {

// Set in the child's environment.
inline constexpr char kPrivateBusEnv[] = "TRAVIK_TEST_PRIVATE_BUS";

// dbus-run-session's path; empty when it is not installed.
QString BusRunner();

// Runs the current test again in a child under dbus-run-session and checks
// its outcome (a bounded wait).
void RunAgainOnPrivateBus();

}  // namespace travik::test

// Outside the private bus: run there (or skip without dbus-run-session) and
// return; inside, go on with the test.
#define ON_PRIVATE_BUS()                                                                  \
    if (!qEnvironmentVariableIsSet(::travik::test::kPrivateBusEnv)) {                     \
        if (::travik::test::BusRunner().isEmpty()) {                                      \
            GTEST_SKIP() << "dbus-run-session is missing (package dbus-bin): no private " \
                            "session bus for the fake desktop services";                  \
        }                                                                                 \
        ::travik::test::RunAgainOnPrivateBus();                                           \
        return;                                                                           \
    }
