// The skinned button's state machines: each style driven through a sequence
// of mouse events and calls, checked by the state it ends in and by the
// colour it actually paints (every test image is one plain colour).
#include "widgets/vtx_button.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QTest>
#include <string>
#include <vector>

#include "support/fakes.h"

namespace travik::ui {
namespace {

using Image = CVtxButton::Image;

// Each value is one step that Apply turns into synthetic mouse events or a direct call on the
// button, always followed by a repaint.
enum class Ev {
    Enter,
    Leave,
    Press,
    Release,
    DragOutAndRelease,
    SetState2,
    SetState5,
    Next,
    Cycle
};

// One parameter row: the style and image set loaded, the events applied in order, then the
// expected painted image, the state index that image belongs to, the button's own state index and
// its up flag.
struct Case {
    const char* name;
    std::uint16_t style;
    int states;  // 0: the three images; n: n per-state pairs
    std::vector<Ev> events;
    Image shown;
    int shownState;
    int stateIndex;
    bool up;
};

// Plain colours: the three images, then normal/over of states 0..3.
const QColor kFlat(200, 0, 0), kFocus(0, 200, 0), kSelected(0, 0, 200);
// The red channel steps by 50 per state and green separates over (250) from normal (120), so state
// 2 over is (140, 250, 90). For states 0..3 every normal/over colour differs from the others and
// from the three plain images, so one sampled pixel identifies what was drawn.
QColor StateColour(int state, bool over) {
    return QColor(40 + state * 50, over ? 250 : 120, 90);
}

// A BMP file of one colour in `dir`.
QString SolidBmp(const test::TempDir& dir, const std::string& name, const QColor& colour) {
    // 20 x 12 matches the size the test gives the button, so the pixel Painted reads falls inside
    // the image.
    QImage image(20, 12, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = QString::fromStdString(dir.File(name + ".bmp"));
    // EXPECT rather than ASSERT because gtest's fatal assertions cannot be used in a function
    // returning a value. A failed save is recorded but the path is still returned.
    EXPECT_TRUE(image.save(path, "BMP"));
    return path;
}

// Every test gets its own TempDir, and Write puts each image there under a fixed name.
class VtxButtonTest : public ::testing::TestWithParam<Case> {
  protected:
    QString Write(const std::string& name, const QColor& colour) {
        return SolidBmp(dir, name, colour);
    }
    // ASSERT_TRUE here returns only from Load, not from the test, so a failed load is followed by
    // the remaining checks, which then fail as well.
    void Load(CVtxButton& button, std::uint16_t style, int states) {
        if (states == 0) {
            ASSERT_TRUE(button.LoadButtonBitmap(Write("flat", kFlat), Write("focus", kFocus),
                                                Write("selected", kSelected), style));
            return;
        }
        // Names alternate normal and over for each state. With states 3 the list is n0, o0, n1,
        // o1, n2, o2, which gives 2 * states entries.
        QStringList names;
        for (int i = 0; i < states; ++i) {
            names << Write("n" + std::to_string(i), StateColour(i, false))
                  << Write("o" + std::to_string(i), StateColour(i, true));
        }
        // The three images too, for the styles that show them.
        ASSERT_TRUE(button.LoadButtonBitmap(Write("flat", kFlat), Write("focus", kFocus),
                                            Write("selected", kSelected), style));
        // The per-state pairs are loaded after the three images on the same button, so both sets
        // are present for the styles that use either.
        ASSERT_TRUE(button.LoadButtonBitmap(states, names, style));
    }
    // Renders the widget and reads its centre pixel. Since each image is one plain colour, any
    // pixel inside it would give the same result.
    static QColor Painted(CVtxButton& button) { return button.grab().toImage().pixelColor(10, 6); }
    static QColor Expected(Image image, int state) {
        switch (image) {
            case Image::Flat:
                return kFlat;
            case Image::Focus:
                return kFocus;
            case Image::Selected:
                return kSelected;
            case Image::StateNormal:
                return StateColour(state, false);
            case Image::StateOver:
                return StateColour(state, true);
            // An invalid QColor, so an image kind with no colour here cannot match a painted
            // pixel.
            default:
                return {};
        }
    }
    static void Apply(CVtxButton& b, Ev ev) {
        // The same point Painted samples, so presses and moves land on the drawn image.
        const QPoint inside(10, 6);
        switch (ev) {
            case Ev::Enter:
                // Two moves: the pointer may still rest here from the last case.
                QTest::mouseMove(&b, QPoint(2, 2));
                QTest::mouseMove(&b, inside);
                break;
            case Ev::Leave: {
                // Delivered straight to the widget, so the leave does not depend on where the real
                // pointer is.
                QEvent leave(QEvent::Leave);
                QApplication::sendEvent(&b, &leave);
                break;
            }
            case Ev::Press:
                QTest::mousePress(&b, Qt::LeftButton, {}, inside);
                break;
            case Ev::Release:
                QTest::mouseRelease(&b, Qt::LeftButton, {}, inside);
                break;
            // Press inside, move to (60, 40), which lies outside the 20 x 12 button, with the left
            // button still held, paint while held, then release outside.
            case Ev::DragOutAndRelease: {
                QTest::mousePress(&b, Qt::LeftButton, {}, inside);
                // NoButton is the button that changed and LeftButton the buttons held, as a move
                // event carries them.
                QMouseEvent move(QEvent::MouseMove, QPointF(60, 40), b.mapToGlobal(QPointF(60, 40)),
                                 Qt::NoButton, Qt::LeftButton, {});
                QApplication::sendEvent(&b, &move);
                b.grab();  // the system draws the button as it looks now
                QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(60, 40));
                break;
            }
            case Ev::SetState2:
                b.SetState(2);
                break;
            case Ev::SetState5:
                b.SetState(5);
                break;
            case Ev::Next:
                b.NextState();
                break;
            case Ev::Cycle:
                b.CycleState();
                break;
        }
        b.grab();  // paint as the window would, so the item state is seen
    }

    test::TempDir dir;
};

// Each case builds a fresh button and follows the same sequence: size it to the images, load,
// show, paint once, apply the events, then check the shown image, the state index, the up flag and
// the actual painted colour.
TEST_P(VtxButtonTest, EndsInItsStateShowingItsImage) {
    const Case& c = GetParam();
    CVtxButton button;
    button.resize(20, 12);
    Load(button, c.style, c.states);
    button.show();
    button.grab();
    for (Ev ev : c.events) {
        Apply(button, ev);
    }
    // Shown pairs the image kind with its state, so a right kind from the wrong state also fails.
    EXPECT_EQ(button.CurrentImage(), (CVtxButton::Shown{c.shown, c.shownState}));
    EXPECT_EQ(button.StateIndex(), c.stateIndex);
    EXPECT_EQ(button.IsUp(), c.up);
    EXPECT_EQ(Painted(button), Expected(c.shown, c.shownState));
}

// Short names for the style constants used in the case table.
constexpr std::uint16_t kHover = CVtxButton::kStyleHover, kPush = CVtxButton::kStylePush,
                        kIndexed = CVtxButton::kStyleIndexed, kCycle = CVtxButton::kStyleCycle,
                        kAdvance = CVtxButton::kStyleAdvance,
                        kPushHover = CVtxButton::kStylePushHover,
                        kProgram = CVtxButton::kStyleProgram;

using E = Ev;
using I = Image;
// clang-format off
INSTANTIATE_TEST_SUITE_P(Styles, VtxButtonTest, ::testing::Values(
    //   name,
    //   style, image states, events, image shown, its state, state, up
    Case{"HoverShowsFocus",
         kHover, 0, {E::Enter}, I::Focus, 0, 0, true},
    Case{"HoverLeftShowsFlat",
         kHover, 0, {E::Enter, E::Leave}, I::Flat, 0, 0, true},
    Case{"PushIgnoresHover",
         kPush, 0, {E::Enter}, I::Flat, 0, 0, true},
    Case{"PushHeld",
         kPush, 0, {E::Press}, I::Selected, 0, 0, false},
    Case{"PushReleased",
         kPush, 0, {E::Press, E::Release}, I::Flat, 0, 0, true},
    Case{"PushReleasedOutside",
         kPush, 0, {E::DragOutAndRelease}, I::Flat, 0, 0, true},
    Case{"PushHoverOver",
         kPushHover, 0, {E::Enter}, I::Focus, 0, 0, true},
    Case{"PushHoverHeld",
         kPushHover, 0, {E::Enter, E::Press}, I::Selected, 0, 0, false},
    Case{"PushHoverReleased",
         kPushHover, 0, {E::Enter, E::Press, E::Release}, I::Flat, 0, 0, true},
    Case{"CycleFirstPress",
         kCycle, 0, {E::Press}, I::Focus, 0, 1, true},
    Case{"CycleSecondPress",
         kCycle, 0, {E::Press, E::Release, E::Press}, I::Selected, 0, 2, true},
    Case{"CycleWraps",
         kCycle, 0, {E::Cycle, E::Cycle, E::Cycle}, I::Flat, 0, 0, true},
    Case{"IndexedStateTwoShowsFocus",
         kIndexed, 0, {E::Cycle, E::Cycle, E::Press}, I::Focus, 0, 2, true},
    Case{"ProgramSetState",
         kProgram, 3, {E::SetState2}, I::StateNormal, 2, 2, true},
    Case{"ProgramHover",
         kProgram, 3, {E::SetState2, E::Enter}, I::StateOver, 2, 2, true},
    Case{"ProgramLeave",
         kProgram, 3, {E::SetState2, E::Enter, E::Leave}, I::StateNormal, 2, 2, true},
    Case{"ProgramPressChangesNothing",
         kProgram, 3, {E::SetState2, E::Press, E::Release}, I::StateNormal, 2, 2, true},
    Case{"SetStateOutOfRangeKeepsAndRedraws",
         kProgram, 3, {E::SetState2, E::Enter, E::SetState5}, I::StateNormal, 2, 2, true},
    Case{"AdvanceOnPress",
         kAdvance, 3, {E::Press}, I::StateNormal, 1, 1, true},
    Case{"AdvanceWrapsAtLast",
         kAdvance, 3, {E::Next, E::Next, E::Next}, I::StateNormal, 0, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(VtxButton, LoadStopsAtTheFirstMissingFileAndKeepsTheStyle) {
    // Checks that loading stops at the first missing file and leaves the style unchanged.
    test::TempDir dir;
    const QString flat = SolidBmp(dir, "flat", Qt::red);
    CVtxButton button;
    button.resize(4, 4);
    // The second file was never written, so this load fails after reading only the first one.
    EXPECT_FALSE(button.LoadButtonBitmap(flat, QString::fromStdString(dir.File("gone.bmp")), flat,
                                         CVtxButton::kStylePush));
    // The failed load left the style at 0, not push.
    EXPECT_EQ(button.Style(), 0);
    // The image read before the failure stays and is drawn.
    EXPECT_EQ(button.grab().toImage().pixelColor(1, 1), QColor(Qt::red));

    // Placed second in the list, so state 0's over image is the one missing.
    const QString missing = QString::fromStdString(dir.File("missing.bmp"));
    EXPECT_FALSE(
        button.LoadButtonBitmap(2, {flat, missing, flat, flat}, CVtxButton::kStyleProgram));
    EXPECT_EQ(button.Style(), 0);
    // The states exist; the one whose images were not read draws nothing.
    EXPECT_TRUE(button.SetState(1));
    EXPECT_EQ(button.StateIndex(), 1);
}

// Checks that the tooltip text is split into one line per state and follows the current state.
TEST(VtxButton, TwoLineToolTipFollowsTheState) {
    test::TempDir dir;
    const QString file = SolidBmp(dir, "i", Qt::blue);
    CVtxButton button;
    // Four names for two states, each a normal/over pair using the same file.
    ASSERT_TRUE(button.LoadButtonBitmap(2, {file, file, file, file}, CVtxButton::kStyleProgram));
    // Line n of the text becomes the tooltip for state n, so state 0 shows RECORD.
    button.SetToolTipText(QStringLiteral("RECORD\nRECORDING"));
    EXPECT_EQ(button.toolTip(), QStringLiteral("RECORD"));
    button.SetState(1);
    EXPECT_EQ(button.toolTip(), QStringLiteral("RECORDING"));
    // With two states, NextState from state 1 wraps to state 0, and the tooltip goes back to the
    // first line.
    button.NextState();
    EXPECT_EQ(button.toolTip(), QStringLiteral("RECORD"));
}

}  // namespace
}  // namespace travik::ui
