// CApplicationInfoDialog: the program's version on the login dialog's skin,
// with the logo and one OK button.
#pragma once

#include <QDialog>
#include <QImage>

#include "widgets/frameless.h"

namespace travik::dialogs {

// The version the dialog shows.
inline constexpr const char* kApplicationVersion = "1.0.1.6";

class CApplicationInfoDialog : public QDialog {
  public:
    static constexpr int kIdOk = 1;

    explicit CApplicationInfoDialog(QWidget* parent = nullptr);

    QString VersionText() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QImage background_;
    QImage logo_;
    ui::WindowMover mover_;
};

// Runs the dialog modally over `parent` (the login dialog's and the viewer's
// way in).
void RunApplicationInfo(QWidget* parent);

}  // namespace travik::dialogs
