// CVtxButton: the skinned push button of every window. It shows one of its
// bitmaps 1:1 over its whole area, a hover image while the mouse is over it,
// a held image while pressed, and supports one-shot, two-state, three-state
// and n-state buttons. Tool tips belong to the owning window; the button only
// keeps the two texts of a two-state tool tip in step with its state.
#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace travik::ui {

class CVtxButton : public QAbstractButton {
  public:
    // Style bits.
    static constexpr std::uint16_t kStyleHover = 1;       // hover image
    static constexpr std::uint16_t kStylePush = 2;        // held image while down, no hover
    static constexpr std::uint16_t kStyleIndexed = 4;     // state 1, 2, 3: the three images
    static constexpr std::uint16_t kStyleCycle = 8;       // each press runs CycleState
    static constexpr std::uint16_t kStyleAdvance = 16;    // each press advances the state
    static constexpr std::uint16_t kStylePushHover = 32;  // as push, with hover
    static constexpr std::uint16_t kStyleProgram = 64;    // states set by the program only

    // Which image the button shows.
    enum class Image { None, Flat, Focus, Selected, StateNormal, StateOver };
    struct Shown {
        Image image = Image::None;
        int state = 0;  // for the per-state images
        bool operator==(const Shown&) const = default;
    };

    explicit CVtxButton(QWidget* parent = nullptr);

    // Loads the normal, mouse-over and third (held) image; at the first file
    // that cannot be read, stops and returns false (images read before it
    // stay, the style is unchanged).
    bool LoadButtonBitmap(const QString& flat, const QString& focus, const QString& selected,
                          std::uint16_t style);
    // Per-state images: names[2i] normal and names[2i+1] mouse-over of state
    // i, for `count` states. Same failure rule.
    bool LoadButtonBitmap(int count, const QStringList& names, std::uint16_t style);

    // Makes `index` the state when it is below the state count, then shows
    // the state's normal image; true when per-state images exist.
    bool SetState(int index);
    void NextState();
    // Up (released, off) <-> held (on): the normal or the third image.
    void Toggle();
    // Style 8: 0 -> mouse-over image, 1 -> third image, 2 -> normal image.
    void CycleState();

    // A tool tip; "first\nsecond" follows the state (state 0 the first text).
    void SetToolTipText(const QString& text);

    // Busy: the button's action is under way. It takes no click and shows
    // its image faded, with the busy cursor, until it is made not busy.
    void SetBusy(bool busy);
    bool busy() const { return busy_; }

    int StateIndex() const { return stateIndex_; }
    int StateCount() const { return static_cast<int>(stateNormal_.size()); }
    bool IsUp() const { return up_; }
    std::uint16_t Style() const { return style_; }
    Shown CurrentImage() const { return shown_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    // The states the system draws a button in.
    struct ItemState {
        bool selected = false;
        bool focus = false;
        bool disabled = false;
        bool operator==(const ItemState&) const = default;
    };

    bool HasStyle(std::uint16_t bits) const { return (style_ & bits) != 0; }
    bool TracksHover() const;
    void Show(Shown shown);
    Shown ChooseForItemState() const;
    const QImage* ImageOf(Shown shown) const;
    void UpdateToolTip();

    QImage flat_, focus_, selected_;
    std::vector<QImage> stateNormal_, stateOver_;
    std::uint16_t style_ = 0;
    bool up_ = true;
    int stateIndex_ = 0;
    bool mouseInside_ = false;
    bool redraw_ = true;
    bool busy_ = false;
    ItemState lastItemState_;
    Shown shown_;
    QStringList toolTips_;
};

}  // namespace travik::ui
