// travikctl: login output in both formats, the exit status of each failure
// class, bad input, and the password kept out of every output.
#include "e2e/travikctl_fixture.h"

namespace travik::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Unlike CtlConfig, nothing starts in SetUp. Each test calls Start itself, or runs with no
// recorder at all.
class CtlLogin : public CtlTest {};

TEST_F(CtlLogin, PrintsWhatTheReplyToldInTextAndJson) {
    auto o = Options();
    // A single account with level 550. Login answers with this level, shown as NORMAL USER.
    o.accounts = {sim::Account{kCtlUser, kCtlPassword, 550, 2}};
    o.firmwareVersion = "1.0.5.2";
    o.deviceType = 's';
    o.videoStandard = 'P';
    o.channel1Device = 3;
    o.channel2Device = 4;
    Start(o);

    const auto text = Ctl({"login"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_THAT(text.out, HasSubstr("User level:        550\n"));
    EXPECT_THAT(text.out, HasSubstr("User level name:   NORMAL USER\n"));
    // 's' is ASCII 0x73, and the device type is printed in hex.
    EXPECT_THAT(text.out, HasSubstr("Device type:       0x73\n"));
    EXPECT_THAT(text.out, HasSubstr("Model name:        4CH NETWORK DVR\n"));
    EXPECT_THAT(text.out, HasSubstr("Video standard:    PAL\n"));
    EXPECT_THAT(text.out, HasSubstr("Firmware version:  1.0.5.2\n"));
    EXPECT_THAT(text.out, HasSubstr("Life time:         120 s\n"));
    // Device type 's' names model 10 for both channels.
    EXPECT_THAT(text.out, HasSubstr("Channel 1 device:  10 (4CH NETWORK DVR)\n"));
    EXPECT_THAT(text.out, HasSubstr("Channel 2 device:  10 (4CH NETWORK DVR)\n"));
    EXPECT_EQ(text.err, "");

    const auto json = Ctl({"login"}, true);
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_THAT(json.out, HasSubstr("\"userLevel\": 550,"));
    EXPECT_THAT(json.out, HasSubstr("\"userLevelName\": \"NORMAL USER\","));
    EXPECT_THAT(json.out, HasSubstr("\"videoStandard\": \"PAL\","));
    EXPECT_THAT(json.out, HasSubstr("\"lifeTimeSeconds\": 120,"));
    EXPECT_THAT(json.out, HasSubstr("\"channel2Device\": 10\n"));
    // The JSON output is one object that starts with '{' and ends with "}\n".
    EXPECT_EQ(json.out.front(), '{');
    EXPECT_EQ(json.out.substr(json.out.size() - 2), "}\n");
}

// Statuses tested: 3 when no connection is made, 4 when the login is refused, 5 when the reply is
// not a login reply at all.
TEST_F(CtlLogin, EachFailureClassHasItsStatusAndMessage) {
    Start();
    // Holds a free TCP port that nothing listens on. RunCtl is called directly because Ctl always
    // targets the recorder's port.
    const ReservedPort nobody(ReservedPort::kTcp);  // nothing listens there
    auto noRecorder = RunCtl({"--server", "127.0.0.1", "--port", std::to_string(nobody.port()),
                              "--password-env", kPasswordVariable, "login"});
    EXPECT_EQ(noRecorder.status, 3);
    EXPECT_THAT(noRecorder.err, HasSubstr("Login error !! (Create connection is time out"));

    // Refuses the next login only. With no result given, the reply carries 103.
    recorder_->RefuseLogins(1);  // wrong user name or password
    auto refused = Ctl({"login"});
    EXPECT_EQ(refused.status, 4);
    EXPECT_EQ(refused.err, "travikctl: login command is failed!! (login refused, result 103)\n");

    recorder_->RefuseLogins(1, sim::kStatusTooManyUsers);
    refused = Ctl({"login"});
    EXPECT_EQ(refused.status, 4);
    EXPECT_THAT(refused.err, HasSubstr("Too many users !! (login refused, result 102)"));

    recorder_->RefuseLogins(1, sim::kStatusVersionError);
    EXPECT_EQ(Ctl({"login"}).status, 4);

    // A refusal without a login status is not a login reply at all.
    recorder_->RefuseCommands(1);
    const auto broken = Ctl({"login"});
    EXPECT_EQ(broken.status, 5);
    EXPECT_EQ(broken.err, "travikctl: Login error !! (the recorder gave no login reply)\n");
    // The fault covered one command, so the next login succeeds.
    EXPECT_EQ(Ctl({"login"}).status, 0);
}

TEST_F(CtlLogin, BadInputGivesOneLineAndTheUsage) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // Cases that get past option parsing name --server themselves. Without it, "login" stops at
    // "--server is required".
    const Case cases[] = {
        {{}, "no command given"},
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        {{"login", "--frames", "3"}, "unknown option '--frames'"},
        {{"--port", "70000", "login"}, "--port must be a number from 1 to 65535"},
        {{"--password", "hunter2", "login"}, "--password is not accepted"},
        {{"--password=hunter2", "login"}, "--password is not accepted"},
        {{"login"}, "--server is required"},
        {{"--server", "127.0.0.1", "key"}, "key needs a key name"},
        {{"--server", "127.0.0.1", "key", "NO_SUCH_KEY"}, "unknown key 'NO_SUCH_KEY'"},
        {{"--server", "127.0.0.1", "watch", "--frames", "0"}, "--frames must be a number"},
        {{"config", "explode"}, "unknown config command 'explode'"},
        {{"--server", "127.0.0.1", "config", "set", "mail.colour=red"},
         "unknown field 'mail.colour'"},
        {{"--server", "127.0.0.1", "config", "set", "network.ip=300.1.1.1"},
         "bad value for network.ip"},
        {{"--server", "127.0.0.1", "config", "set", "device.mac=00:00:00:00:00:00"},
         "field 'device.mac' is read only"},
        {{"discover", "--target", "everywhere"}, "--target must be a dotted address"},
        {{"set-ip", "--target", "127.0.0.1"}, "either --mac or --device"},
    };
    for (const Case& c : cases) {
        // RunCtl without the fixture's options, so each case supplies exactly the arguments under
        // test.
        const auto run = RunCtl(c.args);
        EXPECT_EQ(run.status, 2) << c.error;
        EXPECT_EQ(run.out, "") << c.error;
        // The error must come first on its own line, followed by the usage text.
        const auto lines = run.err.find('\n');
        ASSERT_NE(lines, std::string::npos) << c.error;
        EXPECT_THAT(run.err.substr(0, lines), HasSubstr(c.error));
        // 17 is the length of "usage: travikctl ", so this checks that the second line starts with
        // it.
        EXPECT_EQ(run.err.compare(lines + 1, 17, "usage: travikctl "), 0) << run.err;
        // A password given inline is refused without being echoed back.
        EXPECT_THAT(run.err, Not(HasSubstr("hunter2")));
    }
}

// Every command in ctl::Commands() must appear in the program help. Its own --help must succeed
// without a server and start with the usage line.
TEST_F(CtlLogin, HelpForTheProgramAndEveryCommand) {
    const auto program = RunCtl({"--help"});
    EXPECT_EQ(program.status, 0);
    for (const auto& command : ctl::Commands()) {
        EXPECT_THAT(program.out, HasSubstr("  " + command.name + " ")) << command.name;
        const auto help = RunCtl({command.name, "--help"});
        EXPECT_EQ(help.status, 0) << command.name;
        // rfind(..., 0) == 0 checks that the output begins with the text.
        EXPECT_EQ(help.out.rfind("usage: travikctl [options] " + command.name, 0), 0u) << help.out;
    }
}

TEST_F(CtlLogin, PasswordFromEachSourceAndNeverInAnyOutput) {
    Start();
    const std::string port = std::to_string(recorder_->commandPort());
    TempDir dir;
    // The file ends in CR LF, which must be stripped before the password can match.
    WriteFile(dir.File("pw"), std::string(kCtlPassword) + "\r\n");
    const auto fromFile = RunCtl(
        {"--server", "127.0.0.1", "--port", port, "--password-file", dir.File("pw"), "login"});
    EXPECT_EQ(fromFile.status, 0) << fromFile.err;
    // Standard input that is not a terminal gives one line, without a prompt.
    const auto fromInput = RunCtl({"--server", "127.0.0.1", "--port", port, "login"},
                                  std::string(kCtlPassword) + "\n");
    EXPECT_EQ(fromInput.status, 0) << fromInput.err;
    EXPECT_EQ(fromInput.err, "");
    const auto unset = RunCtl({"--server", "127.0.0.1", "--port", port, "--password-env",
                               "TRAVIKCTL_UNSET_VAR", "login"});
    // An unset --password-env variable is a usage error (2), not a login failure.
    EXPECT_EQ(unset.status, 2);

    std::vector<CtlRun> runs = {fromFile, fromInput};
    for (const bool json : {false, true}) {
        runs.push_back(Ctl({"login"}, json));
        runs.push_back(Ctl({"config", "dump"}, json));
        runs.push_back(Ctl({"users"}, json));
        runs.push_back(Ctl({"watch", "--frames", "2"}, json));
    }
    // The error text of a refused login is also checked for the password.
    recorder_->RefuseLogins(1);
    runs.push_back(Ctl({"login"}));
    for (const auto& run : runs) {
        EXPECT_THAT(run.out, Not(HasSubstr(kCtlPassword)));
        EXPECT_THAT(run.err, Not(HasSubstr(kCtlPassword)));
    }
    // The dump shows the account's password as hidden, not as a value.
    EXPECT_THAT(runs[3].out, HasSubstr("accounts.1.password:       (hidden)\n"));
}

}  // namespace
}  // namespace travik::test
