// The frame shared by the dialogs of the login dialog's family: a borderless
// window with the skin's rounded corners, a dark title band with the lens
// mark and the title, light cards for the content and the dark body below,
// moved by a press anywhere on its body.
#pragma once

#include <QDialog>
#include <QRect>
#include <QString>
#include <vector>

#include "widgets/frameless.h"

namespace travik::dialogs {

class SkinnedDialog : public QDialog {
  public:
    static constexpr int kTitleHeight = 31;
    static constexpr int kCorner = 10;

    SkinnedDialog(QWidget* parent, QSize size);

    // The text in the title band (also the window's title).
    void SetTitle(const QString& title);
    QString Title() const { return title_; }

    // A light card drawn behind the controls inside `rect`.
    void AddCard(const QRect& rect);
    void SetCards(std::vector<QRect> cards);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QString title_;
    std::vector<QRect> cards_;
    ui::WindowMover mover_;
};

}  // namespace travik::dialogs
