/*
 * A Qt widget that stands in as the main window. The constructor builds a heading from the global
 * server, port, user and firmware, plus a status label. Run shows the widget and spins a private
 * event loop that closeEvent quits. The status line joins a primary text and a secondary text.
 * Only kMsgStatusCode with codes 0, 1, 2, 3 or 7 changes the primary text from a message; the
 * button, alarm, layout and picture callbacks ignore their input.
 */
#include "ui/interim_main_window.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>

#include "core/app_kernel_object.h"
#include "core/globals.h"

namespace travik::ui {

InterimMainWindow::InterimMainWindow(QWidget* parent) : QWidget(parent) {
    const std::string server = g_Globals.serverName.Get();
    setWindowTitle(QString::fromStdString("Travik :" + server));
    setMinimumSize(460, 120);

    heading_ = new QLabel(this);
    // The kernel pointer may be null; then the firmware part of the heading is empty.
    const AppKernelObject* k = g_lpAppKernelObject;
    heading_->setText(QStringLiteral("Logged in to %1 port %2 as %3%4")
                          .arg(QString::fromStdString(server))
                          .arg(g_Globals.serverPort.load())
                          .arg(QString::fromStdString(g_Globals.userName.Get()))
                          .arg(k ? QStringLiteral(", firmware %1")
                                       .arg(QString::fromStdString(k->s_FirmwareVersion.Get()))
                                 : QString()));
    heading_->setStyleSheet(QStringLiteral("font-size: 13px;"));

    // The status line, on the skin's pale strip colours.
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setMinimumHeight(22);
    status_->setStyleSheet(QStringLiteral(
        "QLabel { color: #000000; background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
        " stop:0 #c9d4c5, stop:1 #b7c3b2); border: 1px solid #0e1013; padding: 1px 5px;"
        " font-size: 12px; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 14);
    layout->addWidget(heading_);
    layout->addStretch();
    layout->addWidget(status_);

    // Printing is on only when the variable is set to something other than "0".
    const char* print = std::getenv("TRAVIK_PRINT_STATUS");
    printStatus_ = print != nullptr && std::string(print) != "0";
}

void InterimMainWindow::Run() {
    show();
    QEventLoop loop;
    // loop_ points at a local loop only while exec runs, so a close after Run returns quits
    // nothing.
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
}

QString InterimMainWindow::StatusText() const {
    return status_->text();
}

void InterimMainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    if (loop_) {
        loop_->quit();
    }
}

void InterimMainWindow::ShowStatus(bool primaryChanged) {
    // The secondary text follows after three spaces; with no secondary text the line is the
    // primary alone.
    const QString line = secondary_.isEmpty() ? primary_ : primary_ + "   " + secondary_;
    status_->setText(line);
    // One printed line per status text; the secondary field changes with
    // every picture.
    if (printStatus_ && primaryChanged && !line.isEmpty()) {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    }
}

void InterimMainWindow::OnWindowMessage(std::uint32_t id, std::uint32_t code, std::uint32_t value) {
    if (id != kMsgStatusCode) {
        return;
    }
    switch (code) {
        case 0:
            // Example: 3725 seconds give 62 minutes and 5 seconds, "ESCAPED TIME:62:05". Minutes
            // wrap at 100, so 6000 seconds show "00:00".
            primary_ = QStringLiteral("ESCAPED TIME:%1:%2")
                           .arg(value / 60 % 100, 2, 10, QChar('0'))
                           .arg(value % 60, 2, 10, QChar('0'));
            break;
        case 1:
            primary_ = QStringLiteral("Start login");
            break;
        case 2:
            primary_ = QStringLiteral("Server is too busy!! Try later !!");
            break;
        case 3:
            primary_ = QStringLiteral("Login process is failed,wait a moment !!");
            break;
        case 7:
            primary_ = QStringLiteral(
                "System relogin too many times.Wait for 40 sec!! Application will try again.");
            break;
        // Codes 5, 6, 8 and any others change nothing and do not redraw.
        default:
            return;
    }
    ShowStatus(true);
}

void InterimMainWindow::OnStatusText(const std::string& text) {
    primary_ = QString::fromStdString(text);
    ShowStatus(true);
}

void InterimMainWindow::OnSecondaryStatusText(const std::string& text) {
    secondary_ = QString::fromStdString(text);
    ShowStatus(false);
}

void InterimMainWindow::OnButtonState(WindowButton, int, const std::optional<std::string>&) {}

void InterimMainWindow::OnAlarmNumber(std::uint8_t) {}

void InterimMainWindow::OnRefreshLayout() {}

void InterimMainWindow::PresentPicture(const PresentedPicture&) {
    // The pictures are the viewer window's; this window shows their rates.
}

}  // namespace travik::ui
