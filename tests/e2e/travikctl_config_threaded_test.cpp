// travikctl config: dump, set through the apply sequence, backup and restore,
// checked against the simulated recorder's block at hand-written offsets.
#include <sys/stat.h>

#include "e2e/travikctl_fixture.h"
#include "support/process_state.h"

namespace travik::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Reads a little-endian 16-bit value, with the low byte at `at` and the high byte at `at + 1`. For
// example, bytes 0x49 then 0x08 give 0x0849 = 2121. `at + 1` must lie inside the block, because
// std::array's operator[] does not check the index.
std::uint16_t U16At(const std::array<std::uint8_t, sim::kConfigBlockBytes>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// The text runs from `at` up to the first zero byte. An expected string therefore has to be the
// field's whole content, not just a prefix of it.
std::string TextAt(const std::array<std::uint8_t, sim::kConfigBlockBytes>& b, std::size_t at) {
    return std::string(reinterpret_cast<const char*>(b.data() + at));
}

// Every test in this file begins with a freshly started recorder built from CtlTest::Options. Each
// test therefore sees the simulator's default block, not changes left by another test.
class CtlConfig : public CtlTest {
  protected:
    void SetUp() override {
        CtlTest::SetUp();
        // Start asserts that the recorder came up. gtest skips the test body when SetUp ends with
        // a fatal failure.
        Start();
    }
};

TEST_F(CtlConfig, DumpShowsEveryFieldAndHidesPasswords) {
    // Text labels are padded so that every value starts in the same column. The expected strings
    // below must keep that exact spacing.
    const auto text = Ctl({"config", "dump"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_THAT(text.out, HasSubstr("device.mac:                02:00:5e:10:20:30\n"));
    EXPECT_THAT(text.out, HasSubstr("network.mask:              255.0.0.0\n"));
    // The web port is expected to equal the simulator's command port. It is read at run time, not
    // hard-coded.
    EXPECT_THAT(
        text.out,
        HasSubstr("network.web_port:          " + std::to_string(recorder_->commandPort()) + "\n"));
    EXPECT_THAT(text.out, HasSubstr("accounts.1.name:           admin\n"));
    EXPECT_THAT(text.out, HasSubstr("accounts.1.level:          SUPERVISOR\n"));
    EXPECT_THAT(text.out, HasSubstr("mail.password:             (hidden)\n"));
    // Raw sections start with their section word, shown byte by byte.
    EXPECT_THAT(text.out, HasSubstr("section.11:                0b53"));

    // The second argument adds --json. Passwords then come out as null instead of "(hidden)".
    const auto json = Ctl({"config", "dump"}, true);
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_THAT(json.out, HasSubstr("\"accounts.1.password\": null,"));
    EXPECT_THAT(json.out, HasSubstr("\"accounts.1.life_time\": \"infinity\","));
    // Only the key is checked here; its value is left open.
    EXPECT_THAT(json.out, HasSubstr("\"mail.verify_password\": "));
}

TEST_F(CtlConfig, SetSendsOnlyChangedSectionsAndRebootsForTheNetwork) {
    const auto before = recorder_->configBlock();
    auto run = Ctl({"config", "set", "mail.user=bob", "ftp.port=2121", "alarm.trigger=enabled"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The three fields lie in three different sections, and only those sections go out. None of
    // them is a network section, so no reboot follows.
    EXPECT_THAT(run.out, HasSubstr("Sections sent:  5, 6, 14\nReboot:         no\n"));
    auto block = recorder_->configBlock();
    EXPECT_EQ(TextAt(block, 900), "bob");  // mail user
    EXPECT_EQ(U16At(block, 1036), 2121);   // FTP port
    EXPECT_EQ(block[1358], 1);             // alarm trigger
    EXPECT_EQ(recorder_->rebootCount(), 0u);
    // Section 2 (addresses) untouched.
    EXPECT_TRUE(std::equal(before.begin() + 36, before.begin() + 52, block.begin() + 36));

    // A level of 550 goes out as 500 to firmware 1.0.4.1.
    run = Ctl({"config", "set", "accounts.2.name=guest2", "accounts.2.level=normal-user"}, true);
    ASSERT_EQ(run.status, 0) << run.err;
    // The JSON output is pretty-printed with two-space indents. The array holds only section 3.
    EXPECT_THAT(run.out, HasSubstr("\"sectionsSent\": [\n    3\n  ],"));
    block = recorder_->configBlock();
    EXPECT_EQ(TextAt(block, 56 + 16), "guest2");
    // The level field sits 2 bytes into the record that starts at 376. It is read as a 16-bit
    // value so that it can be checked against 500.
    EXPECT_EQ(U16At(block, 376 + 2), 500);

    // The DNS server sends both address sections, then the reboot.
    run = Ctl({"config", "set", "network.dns=127.0.0.53"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Sections sent:  2, 4\nReboot:         yes\n"));
    block = recorder_->configBlock();
    EXPECT_EQ(block[440], 127);
    EXPECT_EQ(block[443], 53);
    // The reboot is counted only after the connection closes, so this polls instead of reading
    // rebootCount once.
    EXPECT_EQ(RebootsWithin(std::chrono::seconds(5)), 1u);
}

TEST_F(CtlConfig, BackupRestoresSectionBySectionAndRefusesADamagedFile) {
    TempDir dir;
    // mail.user is set to bob first, so the backup holds a value that differs from the later
    // state.
    ASSERT_EQ(Ctl({"config", "set", "mail.user=bob"}).status, 0);
    const auto backup = Ctl({"config", "backup", dir.File("block.cfg")});
    ASSERT_EQ(backup.status, 0) << backup.err;
    const std::string file = ReadFile(dir.File("block.cfg"));
    // A full backup is 1488 bytes and begins with the 8-byte tag checked on the next line.
    ASSERT_EQ(file.size(), 1488u);
    EXPECT_EQ(file.substr(0, 8), "TRVKCFG1");
    EXPECT_THAT(file, Not(HasSubstr(kCtlPassword)));  // stored scrambled

    // Changes fields in two sections after the backup. A restore should then send back exactly
    // sections 5 and 6.
    ASSERT_EQ(Ctl({"config", "set", "mail.user=alice", "ftp.port=2100"}).status, 0);
    const auto restore = Ctl({"config", "restore", dir.File("block.cfg")});
    ASSERT_EQ(restore.status, 0) << restore.err;
    EXPECT_THAT(restore.out, HasSubstr("Sections sent:                   5, 6\n"));
    EXPECT_EQ(TextAt(recorder_->configBlock(), 900), "bob");

    // One byte of section 5's data changed: the file's own checksum catches it.
    std::string damaged = file;
    // Header 16, then sections 1 to 4 (8 + 36, 8 + 16, 8 + 384, 8 + 12), then 8.
    damaged[16 + 44 + 24 + 392 + 20 + 8 + 100] ^= 0x01;
    WriteFile(dir.File("damaged.cfg"), damaged);
    // carol is set so that any partial write from the damaged file would show at offset 900.
    ASSERT_EQ(Ctl({"config", "set", "mail.user=carol"}).status, 0);
    const auto refused = Ctl({"config", "restore", dir.File("damaged.cfg")});
    EXPECT_EQ(refused.status, 7);
    EXPECT_THAT(refused.err, HasSubstr("section 5: checksum does not match"));
    EXPECT_EQ(TextAt(recorder_->configBlock(), 900), "carol");

    // The first 1000 of the 1488 bytes, so the file ends partway through.
    WriteFile(dir.File("short.cfg"), file.substr(0, 1000));
    EXPECT_EQ(Ctl({"config", "restore", dir.File("short.cfg")}).status, 7);
}

TEST_F(CtlConfig, SecretsComeFromAFileAVariableOrTheInputNeverFromTheArguments) {
    const auto before = recorder_->configBlock();
    for (const char* word :
         {"mail.password=Hunter2x", "ftp.password=Hunter2x", "accounts.2.password=Hunter2x"}) {
        // A valid field comes before each secret to show that the whole command is refused, not
        // only the secret part.
        const auto run = Ctl({"config", "set", "mail.user=bob", word});
        EXPECT_EQ(run.status, 2) << word;
        EXPECT_THAT(run.err, HasSubstr("is secret")) << word;
        EXPECT_THAT(run.out + run.err, Not(HasSubstr("Hunter2x"))) << word;
    }
    // The entire block is compared, not a single field.
    EXPECT_EQ(recorder_->configBlock(), before);  // refused before anything was sent

    TempDir dir;
    WriteFile(dir.File("ftp"), "ftp-secret\r\n");
    // ScopedEnv restores the variable's earlier state when it goes out of scope.
    const ScopedEnv mail("TRAVIKCTL_TEST_MAIL_SECRET", std::string("mail-secret"));
    auto run = Ctl({"config", "set", "mail.password@env=TRAVIKCTL_TEST_MAIL_SECRET",
                    "ftp.password@file=" + dir.File("ftp")});
    ASSERT_EQ(run.status, 0) << run.err;
    auto block = recorder_->configBlock();
    EXPECT_EQ(TextAt(block, 932), "mail-secret");
    EXPECT_EQ(TextAt(block, 1020), "ftp-secret");  // without the line end

    // Asked for: standard input that is not a terminal gives one line.
    run = Ctl({"config", "set", "accounts.2.password"}, false, "acct-secret\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(TextAt(recorder_->configBlock(), 216 + 16), "acct-secret");
    EXPECT_THAT(run.out + run.err, Not(HasSubstr("acct-secret")));

    struct Case {
        std::string word;
        std::string error;
    };
    const Case refused[] = {
        {"ftp.password@file=" + dir.File("missing"), "can't read a value for ftp.password"},
        {"ftp.password@env=TRAVIKCTL_TEST_UNSET_VARIABLE",
         "TRAVIKCTL_TEST_UNSET_VARIABLE is not set"},
        {"mail.user", "'mail.user' is not FIELD=VALUE"},
        {"ftp.password", "no value given for ftp.password"},  // the input is empty
    };
    block = recorder_->configBlock();
    for (const Case& c : refused) {
        run = Ctl({"config", "set", c.word});
        EXPECT_EQ(run.status, 2) << c.word;
        EXPECT_THAT(run.err, HasSubstr(c.error)) << c.word;
    }
    EXPECT_EQ(recorder_->configBlock(), block);
}

TEST_F(CtlConfig, BackupIsReadableByItsOwnerOnly) {
    TempDir dir;
    WriteFile(dir.File("old.cfg"), "an older file, readable by all");
    // The mode is set explicitly so the starting mode does not depend on the umask. This shows the
    // backup replaces 0644 with 0600.
    ASSERT_EQ(::chmod(dir.File("old.cfg").c_str(), 0644), 0);
    for (const char* name : {"new.cfg", "old.cfg"}) {
        const auto run = Ctl({"config", "backup", dir.File(name)});
        ASSERT_EQ(run.status, 0) << run.err;
        struct stat info {};
        ASSERT_EQ(::stat(dir.File(name).c_str(), &info), 0);
        // Masking with 0777 drops the file-type bits, leaving only the permissions.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
        EXPECT_EQ(info.st_size, 1488) << name;
    }
}

// Each bad value is paired with ftp.user=nobody. The ftp user at offset 1004 staying unchanged
// proves the whole set was refused.
TEST_F(CtlConfig, BadValuesSendNothing) {
    const auto before = recorder_->configBlock();
    for (const char* assignment :
         {"ftp.port=0", "accounts.11.name=x", "alarm.duration=7", "mail.user=" /* fine */}) {
        const auto run = Ctl({"config", "set", "ftp.user=nobody", assignment});
        // The accepted case is last in the list. A later case would otherwise find ftp.user
        // already set to nobody at offset 1004.
        if (std::string(assignment) == "mail.user=") {
            EXPECT_EQ(run.status, 0) << run.err;
            continue;
        }
        EXPECT_EQ(run.status, 2) << assignment;
        EXPECT_EQ(TextAt(recorder_->configBlock(), 1004), TextAt(before, 1004)) << assignment;
    }
    // Sixteen characters are refused; the limit is 15.
    const auto tooLong = Ctl({"config", "set", "ftp.user=" + std::string(16, 'u')});
    EXPECT_EQ(tooLong.status, 2);
    EXPECT_THAT(tooLong.err, HasSubstr("at most 15 characters"));
}

}  // namespace
}  // namespace travik::test
