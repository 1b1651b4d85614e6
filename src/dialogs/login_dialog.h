// RDlgLgoin: the skinned login dialog (user name, password, server address,
// web port) with its search, address book, copy program and play buttons.
#pragma once

#include <QDialog>
#include <QImage>
#include <functional>

#include "core/ports.h"
#include "widgets/frameless.h"

class QLineEdit;

namespace travik::ui {
class CVtxButton;
}

namespace travik::dialogs {

class RDlgLgoin : public QDialog {
  public:
    // Control identifiers (also the controls' object names).
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;
    static constexpr int kIdSearch = 1033;
    static constexpr int kIdAddressBook = 1240;
    static constexpr int kIdCopyProgram = 1068;
    static constexpr int kIdPlayLastRecord = 1069;
    static constexpr int kIdWebPort = 1027;
    static constexpr int kIdUserName = 1037;
    static constexpr int kIdPassword = 1038;
    static constexpr int kIdServerAddress = 1039;

    explicit RDlgLgoin(QWidget* parent = nullptr);
    ~RDlgLgoin() override;

    // Before the dialog runs: the fields it opens with.
    void SetFields(const LoginFields& fields);
    // After OK: the fields as the user left them.
    const LoginFields& Fields() const { return fields_; }

    // Runs once the dialog has first been painted, skin and all (scripts and
    // the start-up benchmark wait for that).
    void SetFirstPaintHook(std::function<void()> hook) { firstPaint_ = std::move(hook); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    ui::CVtxButton* AddButton(int id, int x, int y, int w, int h, std::uint32_t firstBitmap);
    QLineEdit* AddEdit(int id, int x, int y, int w);
    void OnPortChanged();
    void OnOk();
    void OnSearch();
    void OnAddressBook();
    void OnCopyProgram();

    LoginFields fields_;
    QImage background_;
    QLineEdit* userName_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* serverAddress_ = nullptr;
    QLineEdit* webPort_ = nullptr;
    bool checkingPort_ = false;
    std::function<void()> firstPaint_;
    ui::WindowMover mover_;
};

}  // namespace travik::dialogs
