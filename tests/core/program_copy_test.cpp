/*
 * Tests for copying a program folder somewhere else. ProgramCopyManifest lists the program's files
 * in the order they are copied. CopyProgram copies that list, reports progress, asks before each
 * file whether to cancel, and returns a ProgramCopyResult with a status, counts and per-file
 * failures. It then rewrites the copied Setting.ini so its paths point into the destination. The
 * fixture fills a temporary source folder with all eleven manifest files plus one stray file, and
 * gives an empty temporary target.
 */
#include "core/program_copy.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/profile.h"
#include "support/fakes.h"

namespace travik {
namespace {

namespace fs = std::filesystem;

// A program folder as the build leaves it, with one file that is not the program's.
class ProgramCopyTest : public ::testing::Test {
  protected:
    // Builds the eleven manifest files: six from this list, Travik, Setting.ini and three bitmaps.
    // notes.txt is added only to show that files outside the manifest are left behind.
    void SetUp() override {
        for (const char* name : {"IPRecord.dat", "alarm.wav", "CtrlFile.ini", "TravikPlayer",
                                 "KorvexGER.lng", "KorvexFRN.lng", "notes.txt"}) {
            Put(name, std::string("content of ") + name);
        }
        Put("Travik", "program");
        // Travik gets the owner execute bit so the copy test can check that it survives the copy.
        fs::permissions(Source("Travik"), fs::perms::owner_all | fs::perms::group_read |
                                              fs::perms::group_exec | fs::perms::others_read |
                                              fs::perms::others_exec);
        // Record Path points somewhere else and ServerPort is unrelated. The copy must rewrite the
        // first and keep the second.
        Put("Setting.ini", "[QXC519s]\nServerPort=8080\nRecord Path=/old/rec\n");
        Put("BMP/login_ok.bmp", "BM1");
        Put("BMP/ch1.bmp", "BM2");
        // A bitmap one folder deeper shows that BMP is copied recursively.
        Put("BMP/extra/panel.bmp", "BM3");
    }
    void Put(const std::string& relative, const std::string& content) {
        // Parent folders are created first so nested names such as BMP/extra/panel.bmp can be
        // written.
        fs::create_directories(fs::path(Source(relative)).parent_path());
        test::WriteFile(Source(relative), content);
    }
    std::string Source(const std::string& relative) const { return source.File(relative); }
    std::string Target(const std::string& relative) const { return target.File(relative); }
    std::string Setting(const std::string& key) const {
        return platform::GetProfileText(Target("Setting.ini"), "QXC519s", key, "<none>");
    }

    test::TempDir source, target;
};

// The order is fixed: address book, settings, sound, FRN before GER, control file, the two
// programs, then the bitmaps sorted by path. notes.txt is absent.
TEST_F(ProgramCopyTest, ManifestInCopyingOrder) {
    EXPECT_EQ(ProgramCopyManifest(source.path()),
              (std::vector<std::string>{"IPRecord.dat", "Setting.ini", "alarm.wav", "KorvexFRN.lng",
                                        "KorvexGER.lng", "CtrlFile.ini", "Travik", "TravikPlayer",
                                        "BMP/ch1.bmp", "BMP/extra/panel.bmp", "BMP/login_ok.bmp"}));
}

TEST_F(ProgramCopyTest, EveryFileArrivesAndTheSettingsPointIntoTheCopy) {
    // A file already in the target shows that existing files are replaced.
    test::WriteFile(Target("Travik"), "an older program");  // overwritten
    std::vector<int> progress;
    const auto result =
        CopyProgram(source.path(), target.path(), {[&](int p) { progress.push_back(p); }, {}});
    EXPECT_EQ(result.status, ProgramCopyResult::Status::Done);
    EXPECT_TRUE(result.failures.empty());
    EXPECT_EQ(result.copied, 11u);
    EXPECT_EQ(result.total, 11u);
    for (const auto& file : ProgramCopyManifest(source.path())) {
        if (file != "Setting.ini") {
            EXPECT_EQ(test::ReadFile(Target(file)), test::ReadFile(Source(file))) << file;
        }
    }
    EXPECT_FALSE(fs::exists(Target("notes.txt")));
    EXPECT_EQ(fs::status(Target("Travik")).permissions() & fs::perms::owner_exec,
              fs::perms::owner_exec);
    ASSERT_EQ(progress.size(), 11u);
    // One value per file gives eleven values. The last is 11 x 100 / 11 = 100, and the sequence
    // never goes down.
    EXPECT_EQ(progress.front(), 9);  // 1 x 100 / 11
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

    // path() ends in a separator. The settings store folders without it, while the alarm sound
    // gets "/alarm.wav" appended.
    const std::string folder = target.path().substr(0, target.path().size() - 1);
    EXPECT_EQ(Setting("Record Path"), folder);
    EXPECT_EQ(Setting("Snapshot Path"), folder);
    EXPECT_EQ(Setting("Alarm Audio New Path III"), folder + "/alarm.wav");
    EXPECT_EQ(Setting("ServerPort"), "8080");  // the rest of the settings come along
}

TEST_F(ProgramCopyTest, AnUnreadableFileIsReportedAndTheCopyIsNotDone) {
    // Removing all permission bits makes the file unreadable, but only for a user that is subject
    // to permissions, hence the unprivileged run below.
    fs::permissions(Source("alarm.wav"), fs::perms::none);
    // The folders must be open to the unprivileged user.
    for (const std::string& dir :
         {source.path(), target.path(), Source("BMP/"), Source("BMP/extra/")}) {
        fs::permissions(dir, fs::perms::all);
    }
    ProgramCopyResult result;
    // The result is computed inside the callback, and every condition is folded into one returned
    // bool.
    const bool asExpected = test::AsUnprivilegedUser([&] {
        result = CopyProgram(source.path(), target.path());
        // A single unreadable file does not stop the copy. The other ten arrive and only alarm.wav
        // is listed, with a non-empty reason.
        return result.status == ProgramCopyResult::Status::Failed && result.failures.size() == 1 &&
               result.failures[0].file == "alarm.wav" && !result.failures[0].reason.empty() &&
               result.copied == 10;
    });
    EXPECT_TRUE(asExpected);
    EXPECT_FALSE(fs::exists(Target("alarm.wav")));
    // The copy is written under a ".copying" name first. A failed file leaves neither that name
    // nor the final one.
    EXPECT_FALSE(fs::exists(Target("alarm.wav.copying")));
    EXPECT_EQ(test::ReadFile(Target("BMP/extra/panel.bmp")), "BM3");  // the rest arrived
    // The settings are still rewritten even though the overall status is Failed.
    EXPECT_EQ(Setting("Snapshot Path"), target.path().substr(0, target.path().size() - 1));
}

TEST_F(ProgramCopyTest, MissingPiecesSameFolderAndCancel) {
    // A missing program file is a failure named after that file.
    fs::remove(Source("TravikPlayer"));
    auto result = CopyProgram(source.path(), target.path());
    EXPECT_EQ(result.status, ProgramCopyResult::Status::Failed);
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].file, "TravikPlayer");

    // With the BMP folder gone too, there are two failures. The folder is reported once under its
    // own name and listed first.
    fs::remove_all(Source("BMP"));
    result = CopyProgram(source.path(), target.path());
    ASSERT_EQ(result.failures.size(), 2u);
    EXPECT_EQ(result.failures[0].file, "BMP");

    const std::string before = test::ReadFile(Source("Travik"));
    // Copying a folder onto itself is refused with SameFolder and nothing in it changes.
    result = CopyProgram(source.path(), source.path());
    EXPECT_EQ(result.status, ProgramCopyResult::Status::SameFolder);
    EXPECT_EQ(test::ReadFile(Source("Travik")), before);

    int asked = 0;
    // The cancel query is asked before each file and answers true on its third call. So
    // IPRecord.dat and Setting.ini are copied, and the copy stops before alarm.wav. The target
    // "later" does not exist yet.
    result = CopyProgram(source.path(), target.File("later"), {{}, [&] { return ++asked == 3; }});
    EXPECT_EQ(result.status, ProgramCopyResult::Status::Cancelled);
    EXPECT_EQ(result.copied, 2u);
    EXPECT_FALSE(fs::exists(target.File("later/alarm.wav")));
}

TEST_F(ProgramCopyTest, ADestinationInsideTheProgramFolderDoesNotCopyItself) {
    // The destination lies inside the source's BMP folder. The manifest still has eleven files,
    // and the backup is not copied into itself.
    const auto result = CopyProgram(source.path(), Source("BMP/backup/"));
    EXPECT_EQ(result.status, ProgramCopyResult::Status::Done);
    EXPECT_EQ(result.copied, 11u);
    EXPECT_TRUE(fs::exists(Source("BMP/backup/BMP/ch1.bmp")));
    EXPECT_FALSE(fs::exists(Source("BMP/backup/BMP/backup")));
}

}  // namespace
}  // namespace travik
