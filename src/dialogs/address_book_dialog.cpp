/*
 * Shows an address book editor's entries as four side-by-side lists, one per field, that move
 * together under one shared scroll bar, with an input row that takes the browse buttons' place
 * while an entry is entered. The constructor builds the widgets from the column table, then calls
 * FillLists and ShowState. Each button, key and list handler passes the request to the editor and
 * hands the outcome to Show, which redraws from the editor's state, shows any message and may
 * close the dialog. The syncing_ flag marks updates made in code, so that the signals they raise
 * are not sent back to the editor. RunAddressBook loads the file, runs the dialog and saves the
 * book afterwards.
 */
#include "dialogs/address_book_dialog.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "core/app_kernel_object.h"
#include "core/messages.h"
#include "core/settings.h"
#include "dialogs/dialog_widgets.h"
#include "resources/string_ids.h"

namespace travik::dialogs {
namespace {

using session::AddressBookMode;
using session::AddressBookScroll;

constexpr QSize kSize{620, 350};
constexpr int kRowHeight = 20;
constexpr int kVisibleRows = 10;  // the eleventh entry needs the scroll bar
constexpr int kListTop = 62;
// Ten rows of 20 pixels plus 2 make 202 pixels, so the input row starts at 62 + 202 + 8 = 272.
constexpr int kListHeight = kVisibleRows * kRowHeight + 2;
constexpr int kInputTop = kListTop + kListHeight + 8;

// One field's list and its input share x and width. The list's object name is its id, and header
// is the text id for both the column label and the input's placeholder.
struct Column {
    int id, editId, x, width;
    std::uint32_t header;
};
// The order here is the index order of lists_ and inputs_. FillLists, OnEdit and OnConfirm pair
// indexes 0 to 3 with user, address, comment and port, so the four entries must stay in this
// order.
constexpr std::array<Column, 4> kColumns = {{
    {CAddressBookDialog::kIdUserList, CAddressBookDialog::kIdUserEdit, 22, 130, msg::kBookUser},
    {CAddressBookDialog::kIdAddressList, CAddressBookDialog::kIdAddressEdit, 154, 130,
     msg::kBookIpAddress},
    {CAddressBookDialog::kIdCommentList, CAddressBookDialog::kIdCommentEdit, 286, 150,
     msg::kBookComment},
    {CAddressBookDialog::kIdPortList, CAddressBookDialog::kIdPortEdit, 438, 56, msg::kBookPort},
}};
// This is two pixels right of the port column's edge (438 + 56 = 494).
constexpr int kScrollX = 496;
constexpr int kSideX = 524;  // the card's button column
constexpr int kSideWidth = 74;
// What the file keeps of a text field.
constexpr int kFieldMax = 127;
constexpr int kPortDigits = 5;

// QString reads the std::string as UTF-8.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

CAddressBookDialog::CAddressBookDialog(session::AddressBookEditor& editor, QWidget* parent)
    : SkinnedDialog(parent, kSize), editor_(editor) {
    SetTitle(LoadText(msg::kBookTitle));
    // The card runs from y 38 to 8 pixels below the input row, so its height is 272 + 25 + 8 − 38
    // = 267.
    AddCard(QRect(12, 38, kSize.width() - 24, kInputTop + 25 + 8 - 38));

    for (std::size_t i = 0; i < kColumns.size(); ++i) {
        const Column& c = kColumns[i];
        MakeCardLabel(this, LoadText(c.header), QRect(c.x + 2, 44, c.width - 2, 16), true);
        auto* list = new QListWidget(this);
        list->setObjectName(QString::number(c.id));
        list->setGeometry(c.x, kListTop, c.width, kListHeight);
        // Each list's own bars stay hidden. ShowState sets every hidden vertical bar to topRow_,
        // which keeps the four lists row-aligned under scroll_.
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Scrolling per item makes the hidden bar's value a row index, which is what topRow_
        // holds.
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        list->setUniformItemSizes(true);
        list->setTextElideMode(Qt::ElideRight);
        StyleCardList(*list);
        // Wheel events on any list go through eventFilter and become editor scrolls, so no single
        // list can scroll out of step with the others.
        list->viewport()->installEventFilter(this);
        // This signal also fires when FillLists or ShowState change rows. OnListRow ignores those
        // calls through syncing_.
        connect(list, &QListWidget::currentRowChanged, this, [this](int row) { OnListRow(row); });
        connect(list, &QListWidget::itemDoubleClicked, this, [this] { OnSelect(); });
        lists_[i] = list;

        auto* input = MakeEdit(this, QRect(c.x, kInputTop, c.width, 25), c.editId);
        input->setPlaceholderText(LoadText(c.header));
        // The port input takes at most five characters; the other inputs take kFieldMax.
        input->setMaxLength(c.id == kIdPortList ? kPortDigits : kFieldMax);
        inputs_[i] = input;
    }
    scroll_ = new QScrollBar(Qt::Vertical, this);
    scroll_->setObjectName(kScrollBarName);
    scroll_->setGeometry(kScrollX, kListTop, 16, kListHeight);
    scroll_->setSingleStep(1);
    scroll_->setPageStep(5);
    StyleCardScrollBar(*scroll_);
    // actionTriggered fires after Qt has moved sliderPosition but before the value is applied.
    // OnScrollAction then sets the editor's position, so the editor decides where the bar stops.
    connect(scroll_, &QScrollBar::actionTriggered, this,
            [this](int action) { OnScrollAction(action); });

    const auto side = [&](int y) { return QRect(kSideX, y, kSideWidth, 25); };
    auto* add =
        MakeButton(this, LoadText(msg::kCaptionAdd), side(kListTop), ButtonFace::Light, kIdAdd);
    auto* edit = MakeButton(this, LoadText(msg::kCaptionEdit), side(kListTop + 32),
                            ButtonFace::Light, kIdEdit);
    auto* remove = MakeButton(this, LoadText(msg::kCaptionDelete), side(kListTop + 64),
                              ButtonFace::Light, kIdDelete);
    confirm_ = MakeButton(this, LoadText(msg::kCaptionConfirm), side(kInputTop),
                          ButtonFace::Primary, kIdConfirm);

    const int bandY = kSize.height() - 36;
    auto* select = MakeButton(this, LoadText(msg::kCaptionSelect), QRect(364, bandY, 74, 25),
                              ButtonFace::Primary, kIdSelect);
    auto* ok = MakeButton(this, LoadText(msg::kCaptionOk), QRect(444, bandY, 74, 25),
                          ButtonFace::Dark, kIdOk);
    auto* cancel = MakeButton(this, LoadText(msg::kCaptionCancel), QRect(524, bandY, 74, 25),
                              ButtonFace::Dark, kIdCancel);
    // These buttons hide in input mode while confirm_ shows. Cancel is not in the set, so it stays
    // visible in every mode.
    browseButtons_ = {add, remove, select, ok, edit};

    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(edit, &QPushButton::clicked, this, [this] { OnEdit(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(confirm_, &QPushButton::clicked, this, [this] { OnConfirm(); });
    connect(select, &QPushButton::clicked, this, [this] { OnSelect(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // FillLists must come first, because ShowState sets the current row on lists that must already
    // be filled.
    FillLists();
    ShowState();
}

void CAddressBookDialog::FillLists() {
    // clear() and new items change the lists' current rows. syncing_ stops OnListRow from passing
    // those changes to the editor.
    syncing_ = true;
    for (QListWidget* list : lists_) {
        list->clear();
    }
    // Each entry gives one row at the same index in all four lists.
    for (const session::AddressBookEntry& e : editor_.entries()) {
        const std::array<QString, 4> texts = {Q(e.user), Q(e.address), Q(e.comment),
                                              QString::number(e.port)};
        for (std::size_t i = 0; i < lists_.size(); ++i) {
            auto* item = new QListWidgetItem(texts[i], lists_[i]);
            // A height of 20 per row lets exactly ten rows fill the 202-pixel list.
            item->setSizeHint(QSize(kColumns[i].width - 2, kRowHeight));
            item->setToolTip(texts[i]);
        }
    }
    for (QListWidget* list : lists_) {
        list->doItemsLayout();  // now, so that the rows can be scrolled to at once
    }
    syncing_ = false;
}

void CAddressBookDialog::ShowState() {
    syncing_ = true;
    // Only Editing disables the lists and the bar. Any other mode besides Browsing still shows the
    // inputs but leaves the lists live.
    const bool editing = editor_.mode() == AddressBookMode::Editing;
    const bool input = editor_.mode() != AddressBookMode::Browsing;
    const int current = editor_.current() ? static_cast<int>(*editor_.current()) : -1;
    // The first row shown: the least move that shows the current line.
    const int count = static_cast<int>(editor_.entries().size());
    // With topRow_ 0 and current 14, the second branch gives 14 − 10 + 1 = 5, which shows rows 5
    // to 14. With current 3 and topRow_ 5, topRow_ becomes 3. A current of -1 matches neither
    // branch.
    if (current >= 0 && current < topRow_) {
        topRow_ = current;
    } else if (current >= topRow_ + kVisibleRows) {
        topRow_ = current - kVisibleRows + 1;
    }
    // Clamping keeps the last page full. With 12 entries topRow_ can be 0 to 2, and with ten or
    // fewer it is 0.
    topRow_ = std::clamp(topRow_, 0, std::max(0, count - kVisibleRows));
    for (QListWidget* list : lists_) {
        list->setEnabled(!editing);
        list->setCurrentRow(current);
        list->verticalScrollBar()->setValue(topRow_);
    }
    // The shared bar's range, value and enabled state come from the editor's own numbers, while
    // topRow_ is worked out here.
    scroll_->setRange(0, editor_.scrollMaximum());
    scroll_->setValue(editor_.scrollPosition());
    scroll_->setEnabled(editor_.scrollBarEnabled() && !editing);

    for (QLineEdit* edit : inputs_) {
        edit->setVisible(input);
    }
    confirm_->setVisible(input);
    for (QPushButton* button : browseButtons_) {
        button->setVisible(!input);
    }
    syncing_ = false;
}

// The state is redrawn before the message box. done() comes last, and its value becomes exec()'s
// result in RunAddressBook.
void CAddressBookDialog::Show(const session::AddressBookOutcome& outcome) {
    ShowState();
    if (outcome.message != 0) {
        ShowMessage(outcome.message);
    }
    if (outcome.closeWith) {
        done(*outcome.closeWith);
    }
}

// A row picked in any one list becomes the editor's current entry, and ShowState then selects it
// in the other three. Row -1, which a list reports when it has no current row, is ignored.
void CAddressBookDialog::OnListRow(int row) {
    if (syncing_ || row < 0) {
        return;
    }
    editor_.SetCurrent(static_cast<std::size_t>(row));
    ShowState();
}

void CAddressBookDialog::OnScrollAction(int action) {
    if (syncing_) {
        return;
    }
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            editor_.Scroll(AddressBookScroll::LineUp);
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            editor_.Scroll(AddressBookScroll::LineDown);
            break;
        case QAbstractSlider::SliderPageStepSub:
            editor_.Scroll(AddressBookScroll::PageUp);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            editor_.Scroll(AddressBookScroll::PageDown);
            break;
        default:  // the thumb, dragged or moved to an end
            // Qt has already moved sliderPosition for this action, so it holds the thumb's
            // requested position.
            editor_.Scroll(AddressBookScroll::Thumb, scroll_->sliderPosition());
            break;
    }
    // The slider takes the editor's position once this returns.
    scroll_->setSliderPosition(editor_.scrollPosition());
    ShowState();
}

// The inputs are cleared and focused after Show has made them visible, whatever the outcome says.
void CAddressBookDialog::OnAdd() {
    Show(editor_.BeginAdd());
    for (QLineEdit* edit : inputs_) {
        edit->clear();
    }
    inputs_[0]->setFocus();
}

void CAddressBookDialog::OnEdit() {
    // The inputs are filled only when BeginEdit answers with no message. The port comes as text
    // from the editor's fields, not as the number the lists show.
    const auto outcome = editor_.BeginEdit();
    if (outcome.message == 0) {
        const session::AddressBookFields& f = editor_.inputFields();
        const std::array<const std::string*, 4> texts = {&f.user, &f.address, &f.comment, &f.port};
        for (std::size_t i = 0; i < inputs_.size(); ++i) {
            inputs_[i]->setText(Q(*texts[i]));
        }
        inputs_[0]->setFocus();
    }
    Show(outcome);
}

void CAddressBookDialog::OnConfirm() {
    // The inputs are read in column order, so index i matches kColumns[i].
    const session::AddressBookFields fields = {
        inputs_[0]->text().toStdString(), inputs_[1]->text().toStdString(),
        inputs_[2]->text().toStdString(), inputs_[3]->text().toStdString()};
    const auto outcome = editor_.Confirm(fields);
    // The lists are rebuilt before Show even when the editor answers with a message. ShowState
    // then sets rows on the editor's current entries.
    FillLists();
    Show(outcome);
}

void CAddressBookDialog::OnDelete() {
    const auto outcome = editor_.Delete();
    FillLists();
    Show(outcome);
}

void CAddressBookDialog::OnSelect() {
    if (editor_.mode() != AddressBookMode::Browsing) {
        return;  // a double click on a disabled list
    }
    Show(editor_.Select());
}

void CAddressBookDialog::keyPressEvent(QKeyEvent* event) {
    // Enter selects while browsing and confirms in input mode. It is consumed here, so
    // SkinnedDialog's own key handling never sees it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (editor_.mode() == AddressBookMode::Browsing) {
            OnSelect();
        } else {
            OnConfirm();
        }
        return;
    }
    SkinnedDialog::keyPressEvent(event);
}

bool CAddressBookDialog::eventFilter(QObject* watched, QEvent* event) {
    // The wheel moves the shared scroll bar, never one list alone.
    if (event->type() == QEvent::Wheel) {
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta != 0 && scroll_->isEnabled()) {
            // A positive y delta is the wheel turned away from the user and maps to LineUp. Each
            // event moves one line, however large the turn.
            editor_.Scroll(delta > 0 ? AddressBookScroll::LineUp : AddressBookScroll::LineDown);
            ShowState();
        }
        // True is returned even when the bar is disabled or the delta is zero, so the list never
        // scrolls on its own.
        return true;
    }
    return SkinnedDialog::eventFilter(watched, event);
}

std::optional<session::AddressBookEntry> RunAddressBook(QWidget* parent) {
    const std::string path = UserFilesDirectory() + session::kAddressBookFileName;
    session::AddressBookEditor editor(path);
    switch (editor.load().status) {
        case session::AddressBookLoad::Status::Loaded:
            break;
        case session::AddressBookLoad::Status::Damaged:
            ShowTextBox(parent,
                        QString::asprintf(qPrintable(LoadText(msg::kBookDamaged)),
                                          static_cast<int>(editor.load().damagedRecord + 1)),
                        msg::kBookDamaged);
            return std::nullopt;
        case session::AddressBookLoad::Status::CannotOpen:
            ShowTextBox(parent,
                        QString::asprintf(LoadText(msg::kBookCannotOpen).toUtf8().constData(),
                                          path.c_str()),
                        msg::kBookCannotOpen);
            return std::nullopt;
    }
    // The dialog works on this same editor. Save therefore writes its changes, and it runs whether
    // the dialog ended by OK, Cancel, select or closing.
    CAddressBookDialog dialog(editor, parent);
    const int result = dialog.exec();
    if (!editor.Save()) {
        ShowTextBox(parent, LoadText(msg::kBookNotSaved), msg::kBookNotSaved);
    }
    if (result == session::kAddressBookChosen) {
        return editor.chosen();
    }
    return std::nullopt;
}

}  // namespace travik::dialogs
