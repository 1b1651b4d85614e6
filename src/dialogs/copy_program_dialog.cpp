/*
 * Shows a program copy job that runs on a worker: a status text, a progress bar, a percent label,
 * and on failure a list of the files that failed. The constructor starts the job at once, and the
 * job's progress and finish calls reach the dialog as queued calls. When the job ends,
 * `OnFinished` sets the final text, `Arrange` grows the dialog to fit, and CANCEL gives way to OK.
 * Closing the dialog by `done` and destroying it both cancel the job.
 */
#include "dialogs/copy_program_dialog.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <algorithm>

#include "core/app_kernel_object.h"
#include "dialogs/dialog_widgets.h"
#include "resources/string_ids.h"
#include "widgets/skin.h"
#include "widgets/vtx_button.h"

namespace travik::dialogs {
namespace {

// An installed program keeps the settings and address book in the user's
// folder, apart from the program: the copy takes them from there.
std::string UserFilesApart() {
    // Empty when there is no kernel object, no user folder, or the user folder is the program's
    // own folder; the job then gets an empty string.
    const AppKernelObject* k = g_lpAppKernelObject;
    if (k == nullptr || k->s_UserDirectory.empty() || k->s_UserDirectory == k->s_ModuleDirectory) {
        return {};
    }
    return k->s_UserDirectory;
}

// Minimum dialog size. `Arrange` can make it taller.
constexpr int kWidth = 400;
constexpr int kHeight = 160;
constexpr int kFailureListHeight = 160;
constexpr int kStatusTop = 44;
// The status text's height for one or two lines; `Arrange` uses it as the lower bound.
constexpr int kStatusMinHeight = 34;

// "%3d%%" as the dialog has always shown it.
QString PercentText(int percent) {
    // Right-aligned to three digits: 7 gives "  7%", 100 gives "100%".
    return QString::asprintf("%3d%%", percent);
}

// The table text is the format string and the folder is passed to it as one UTF-8 C string.
QString Format(std::uint32_t id, const QString& folder) {
    return QString::asprintf(LoadText(id).toUtf8().constData(), folder.toUtf8().constData());
}

// The ids `firstBitmap`, +1 and +2 name the normal, hover and pressed images, in that order.
ui::CVtxButton* SkinButton(QWidget* parent, int id, std::uint32_t firstBitmap, QRect rect) {
    auto* button = new ui::CVtxButton(parent);
    button->setObjectName(QString::number(id));
    button->setGeometry(rect);
    const auto file = [&](std::uint32_t i) {
        return ui::SkinFile(LoadText(firstBitmap + i).toStdString());
    };
    button->LoadButtonBitmap(file(0), file(1), file(2), ui::CVtxButton::kStylePush);
    return button;
}

}  // namespace

CCopyProgramDialog::CCopyProgramDialog(std::string sourceDirectory, std::string destination,
                                       QWidget* parent)
    : SkinnedDialog(parent, QSize(kWidth, kHeight)), destination_(std::move(destination)) {
    SetTitle(LoadText(msg::kCopyTitle));
    // Card height 160 - 38 - 46 = 76; `Arrange` redraws it when the dialog grows.
    AddCard(QRect(12, 38, kWidth - 24, kHeight - 38 - 46));

    status_ = new QLabel(this);
    status_->setObjectName(kStatusName);
    status_->setGeometry(22, kStatusTop, kWidth - 44, kStatusMinHeight);
    status_->setWordWrap(true);
    status_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    status_->setStyleSheet(QStringLiteral("color: #000000; background: transparent;"));
    QFont font = status_->font();
    font.setFamily(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    status_->setFont(font);
    status_->setText(Format(msg::kCopyRunning, Folder()));

    progress_ = new QProgressBar(this);
    progress_->setObjectName(kProgressName);
    // The bar sits 6 pixels below the status text at y = 84, and is 304 wide so the percent label
    // fits at its right.
    progress_->setGeometry(22, kStatusTop + kStatusMinHeight + 6, kWidth - 44 - 52, 14);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    progress_->setStyleSheet(QStringLiteral(
        "QProgressBar { background: #ffffff; border: 1px solid #9aa4af; border-radius: 3px; }"
        "QProgressBar::chunk { border-radius: 2px; margin: 1px; background:"
        " qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4caeff, stop:1 #1f6fc0); }"));

    percent_ = new QLabel(PercentText(0), this);
    percent_->setObjectName(kPercentName);
    // Percent label at x = 400 - 22 - 46 = 332, 3 pixels above the bar so the two are centred
    // together.
    percent_->setGeometry(kWidth - 22 - 46, kStatusTop + kStatusMinHeight + 3, 46, 20);
    percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    percent_->setStyleSheet(QStringLiteral("color: #000000; background: transparent;"));
    QFont digits = font;
    digits.setFamily(QStringLiteral("DejaVu Sans Mono"));
    digits.setBold(true);
    percent_->setFont(digits);

    failures_ = new QListWidget(this);
    failures_->setObjectName(kFailuresName);
    // Placed 11 pixels below the bar and hidden until a copy fails.
    failures_->setGeometry(22, progress_->geometry().bottom() + 11, kWidth - 44,
                           kFailureListHeight);
    failures_->setTextElideMode(Qt::ElideMiddle);
    StyleCardList(*failures_);
    failures_->hide();

    // The login dialog's own OK and CANCEL images.
    const int bandY = kHeight - 36;
    // OK at x = 352 and CANCEL at x = 326 share the bottom band. CANCEL uses the three images
    // after OK's.
    ok_ = SkinButton(this, kIdOk, msg::kLoginButtonBitmapsFirst,
                     QRect(kWidth - 12 - 36, bandY, 36, 25));
    cancel_ = SkinButton(this, kIdCancel, msg::kLoginButtonBitmapsFirst + 3,
                         QRect(kWidth - 12 - 62, bandY, 62, 25));
    // OK stays hidden and disabled until the job finishes.
    ok_->setEnabled(false);
    ok_->hide();
    connect(ok_, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QAbstractButton::clicked, this, &QDialog::reject);

    // The worker's calls reach the window queued; they are dropped with the
    // dialog, which stops the worker before it goes.
    job_.Start(
        std::move(sourceDirectory), destination_,
        [this](int percent) {
            QMetaObject::invokeMethod(
                this, [this, percent] { OnProgress(percent); }, Qt::QueuedConnection);
        },
        [this](const ProgramCopyResult& result) {
            QMetaObject::invokeMethod(
                this, [this, result] { OnFinished(result); }, Qt::QueuedConnection);
        },
        UserFilesApart());
}

// Stops the worker if the dialog is destroyed without going through `done`.
CCopyProgramDialog::~CCopyProgramDialog() {
    job_.Cancel();
}

// Both OK and CANCEL reach `done`, which cancels the job before the dialog closes.
void CCopyProgramDialog::done(int result) {
    job_.Cancel();
    SkinnedDialog::done(result);
}

// A trailing slash is dropped unless the whole path is one character: "/data/copy/" gives
// "/data/copy", and "/" stays "/".
QString CCopyProgramDialog::Folder() const {
    QString folder = QString::fromStdString(destination_);
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    return folder;
}

// Example: a status needing 50 pixels puts the bar at 44 + 50 + 6 = 100, the percent label at 97
// and the list at 124. With the list hidden the content ends at 114, so the height is max(160, 114
// + 58) = 172 and the card is 172 - 84 = 88 tall.
void CCopyProgramDialog::Arrange() {
    // The final text may take more lines than the running one (long folder
    // names, longer languages): everything below it moves down.
    const int statusHeight = std::max(kStatusMinHeight, status_->heightForWidth(status_->width()));
    status_->resize(status_->width(), statusHeight);
    const int progressTop = kStatusTop + statusHeight + 6;
    progress_->move(progress_->x(), progressTop);
    percent_->move(percent_->x(), progressTop - 3);
    failures_->move(failures_->x(), progressTop + 14 + 10);
    const int contentBottom =
        !failures_->isHidden() ? failures_->geometry().bottom() + 1 : progressTop + 14;
    const int height = std::max(kHeight, contentBottom + 12 + 46);
    setFixedSize(kWidth, height);
    SetCards({QRect(12, 38, kWidth - 24, height - 38 - 46)});
}

void CCopyProgramDialog::OnProgress(int percent) {
    progress_->setValue(percent);
    percent_->setText(PercentText(percent));
}

// Keeps the result, sets the text for its status, and for a failure fills the list with one "file:
// reason" line per failure and shows it.
void CCopyProgramDialog::OnFinished(const ProgramCopyResult& result) {
    using Status = ProgramCopyResult::Status;
    result_ = result;
    switch (result.status) {
        case Status::Done:
            status_->setText(Format(msg::kCopyDone, Folder()));
            break;
        case Status::Failed:
            status_->setText(Format(msg::kCopyFailed, Folder()));
            for (const CopyFailure& failure : result.failures) {
                const QString line = QString::fromStdString(failure.file + ": " + failure.reason);
                new QListWidgetItem(line, failures_);
            }
            failures_->show();
            break;
        case Status::Cancelled:
            status_->setText(Format(msg::kCopyCancelled, Folder()));
            break;
        case Status::SameFolder:
            status_->setText(Format(msg::kCopySameFolder, Folder()));
            break;
    }
    // Must run before the buttons are placed, because it may change the dialog's height.
    Arrange();
    // The band is measured from the new height, so OK sits 36 pixels above the bottom of the
    // dialog however tall it has grown.
    const int bandY = height() - 36;
    cancel_->hide();
    // OK moves to the bottom-right corner of the grown dialog in place of the hidden CANCEL, and
    // is the only button from then on.
    ok_->move(width() - 12 - ok_->width(), bandY);
    ok_->setEnabled(true);
    ok_->show();
}

}  // namespace travik::dialogs
