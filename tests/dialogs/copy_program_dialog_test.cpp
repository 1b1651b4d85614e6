// "Copy Program": a copy that missed files lists them and is not called done;
// from the login dialog the program is copied into a chosen folder, and the
// copy starts from there.
#include "dialogs/copy_program_dialog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "dialogs/folder_browser_dialog.h"
#include "dialogs/login_dialog.h"
#include "platform/profile.h"
#include "support/process_state.h"
#include "ui/support/ui_fixture.h"
#include "widgets/vtx_button.h"

extern char** environ;

namespace travik::dialogs {
namespace {

namespace fs = std::filesystem;
using test::WaitUntil;
using Status = ProgramCopyResult::Status;

class CopyProgramDialogTest : public test::UiKernelTest {
  protected:
    template <typename T>
    static T* Child(QWidget& w, const char* name) {
        return w.findChild<T*>(QString::fromLatin1(name));
    }
    static ui::CVtxButton* Button(QWidget& w, int id) {
        return w.findChild<ui::CVtxButton*>(QString::number(id));
    }
    test::TempDir target;
};

TEST_F(CopyProgramDialogTest, AFailedCopyListsItsFilesAndIsNotCalledDone) {
    test::TempDir source;
    for (const char* name : {"IPRecord.dat", "Setting.ini", "CtrlFile.ini", "Travik"}) {
        test::WriteFile(source.File(name), name);
    }
    fs::create_directory(source.File("alarm.wav"));  // can't be read as a file
    fs::create_directories(source.File("BMP"));
    test::WriteFile(source.File("BMP/login_ok.bmp"), "BM");
    // "TravikPlayer" is missing.

    CCopyProgramDialog dialog(source.path(), target.path());
    dialog.show();
    ASSERT_TRUE(WaitUntil([&] { return dialog.Result().has_value(); }, 5000));
    EXPECT_EQ(dialog.Result()->status, Status::Failed);

    auto* failures = Child<QListWidget>(dialog, CCopyProgramDialog::kFailuresName);
    ASSERT_TRUE(failures->isVisible());
    ASSERT_EQ(failures->count(), 2);
    EXPECT_TRUE(failures->item(0)->text().startsWith("alarm.wav: "));
    EXPECT_TRUE(failures->item(1)->text().startsWith("TravikPlayer: "));
    const QString status = Child<QLabel>(dialog, CCopyProgramDialog::kStatusName)->text();
    EXPECT_TRUE(status.contains("incomplete")) << status.toStdString();
    EXPECT_FALSE(status.contains("has been copied"));
    // The files that could be copied are there all the same.
    EXPECT_EQ(test::ReadFile(target.File("BMP/login_ok.bmp")), "BM");

    // Only OK is left, and it closes the dialog.
    EXPECT_FALSE(Button(dialog, CCopyProgramDialog::kIdCancel)->isVisible());
    QTest::mouseClick(Button(dialog, CCopyProgramDialog::kIdOk), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Runs `program` with the login dialog closing itself as soon as it shows;
// its output, or nothing when it did not end with status 0 within 30 s.
std::optional<std::string> RunUntilLoginShows(const std::string& program,
                                              const std::string& output) {
    const test::ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
    const test::ScopedEnv report("TRAVIK_REPORT_LOGIN_SHOWN", "exit");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return std::nullopt;
    }
    int status = 0;
    for (int i = 0; i < 1500 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) {
        ::usleep(20'000);
        status = -1;
    }
    if (status == -1) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return test::ReadFile(output);
}

TEST_F(CopyProgramDialogTest, TheLoginDialogCopiesTheProgramAndTheCopyStarts) {
    const std::string program = test::BinaryDirectory();
    for (const char* name : {"Travik", "TravikPlayer"}) {
        ASSERT_TRUE(fs::exists(program + "/" + name)) << name << " is built beside the tests";
    }
    // A fresh build gets its settings and address book at the program's first start.
    if (!fs::exists(program + "/Setting.ini") || !fs::exists(program + "/IPRecord.dat")) {
        ASSERT_TRUE(RunUntilLoginShows(program + "/Travik", target.File("first.log")));
        fs::remove(target.File("first.log"));
    }
    RDlgLgoin login;
    login.show();

    std::optional<ProgramCopyResult> result;
    QTimer::singleShot(0, [&] {
        // The user picks the folder in the browser ...
        ASSERT_TRUE(WaitUntil([] { return test::VisibleTopLevel<CDlgGetPath>(); }, 3000));
        auto* browser = test::VisibleTopLevel<CDlgGetPath>();
        browser->SetPath(target.path());
        // ... and closes the copy dialog once it has ended (it opens when
        // the browser's own loop has returned).
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(
                WaitUntil([] { return test::VisibleTopLevel<CCopyProgramDialog>(); }, 3000));
            auto* copy = test::VisibleTopLevel<CCopyProgramDialog>();
            ASSERT_TRUE(WaitUntil([&] { return copy->Result().has_value(); }, 20000));
            result = copy->Result();
            QTest::mouseClick(Button(*copy, CCopyProgramDialog::kIdOk), Qt::LeftButton);
        });
        QTest::mouseClick(Button(*browser, CDlgGetPath::kIdOk), Qt::LeftButton);
    });
    QTest::mouseClick(Button(login, RDlgLgoin::kIdCopyProgram), Qt::LeftButton);
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->status, Status::Done)
        << (result->failures.empty() ? "" : result->failures.front().file);
    EXPECT_EQ(result->copied, result->total);

    // The whole skin and every translation came along.
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(program + "/BMP")) {
        const std::string relative = fs::relative(e.path(), program).string();
        EXPECT_TRUE(fs::exists(target.File(relative))) << relative;
    }
    for (const char* lng : {"KorvexFRN.lng", "KorvexGER.lng", "KorvexJPN.lng"}) {
        EXPECT_TRUE(fs::exists(target.File(lng))) << lng;
    }
    const std::string folder = target.path().substr(0, target.path().size() - 1);
    EXPECT_EQ(platform::GetProfileText(target.File("Setting.ini"), "QXC519s", "Record Path", ""),
              folder);

    const auto output = RunUntilLoginShows(target.File("Travik"), target.File("run.log"));
    ASSERT_TRUE(output.has_value()) << "the copied program did not start and end";
    EXPECT_NE(output->find("login-dialog-shown"), std::string::npos);
}

}  // namespace
}  // namespace travik::dialogs
