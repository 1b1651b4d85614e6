/*
 * Paints the current picture scaled with its aspect kept and centred on a dark fill, with an
 * optional time stamp box in its lower left corner, or a centred word-wrapped hint when no picture
 * is set. Each setter stores its value and calls update(), so the actual drawing happens later in
 * paintEvent. Drops of local files become the fileDropped signal.
 */
#include "picture_view.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

namespace travik::player {

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
    setAcceptDrops(true);
    // Allowed because paintEvent fills the whole rect before anything else, so Qt need not erase
    // the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(352, 240);
}

void PictureView::SetPicture(const QImage& picture, const QString& stamp) {
    picture_ = picture;
    stamp_ = stamp;
    update();
}

void PictureView::SetStampShown(bool shown) {
    stampShown_ = shown;
    update();
}

void PictureView::SetHint(const QString& hint) {
    hint_ = hint;
    update();
}

void PictureView::Clear() {
    picture_ = QImage();
    stamp_.clear();
    update();
}

void PictureView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor("#0E1013"));
    // Clear() keeps hint_, so the last hint shows again once the picture is gone.
    if (picture_.isNull()) {
        painter.setPen(QColor("#AEB4BB"));
        QFont font = painter.font();
        font.setPointSizeF(font.pointSizeF() * 1.2);
        painter.setFont(font);
        painter.drawText(rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap,
                         hint_);
        return;
    }
    // E.g. a 704×576 picture in a 1000×600 widget scales to 733×600 and is placed 133 pixels in
    // from the left.
    const QSize scaled = picture_.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2),
                       scaled);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture_);
    if (stampShown_ && !stamp_.isEmpty()) {
        QFont font("DejaVu Sans Mono");
        // The stamp grows with the shown picture: its height over 28 pixels, never below 12; a
        // 600-pixel picture gives 21.
        font.setPixelSize(std::max(12, target.height() / 28));
        font.setBold(true);
        painter.setFont(font);
        // The box is the text's bounds widened by 8 pixels left and right and 4 top and bottom,
        // set 10 pixels in from the picture's lower-left corner.
        const QRect text = painter.fontMetrics().boundingRect(stamp_).adjusted(-8, -4, 8, 4);
        const QRect box(target.left() + 10, target.bottom() - 10 - text.height(), text.width(),
                        text.height());
        painter.fillRect(box, QColor(0, 0, 0, 150));
        painter.setPen(QColor("#E6E8EB"));
        painter.drawText(box, Qt::AlignCenter, stamp_);
    }
}

void PictureView::dragEnterEvent(QDragEnterEvent* event) {
    // The same first-URL test as TakeDrop, so a drag is accepted exactly when its drop would open
    // something.
    if (event->mimeData()->hasUrls() && !event->mimeData()->urls().isEmpty() &&
        event->mimeData()->urls().first().isLocalFile()) {
        event->acceptProposedAction();
    }
}

void PictureView::dropEvent(QDropEvent* event) {
    if (TakeDrop(*event->mimeData())) {
        event->acceptProposedAction();
    }
}

bool PictureView::TakeDrop(const QMimeData& mime) {
    const auto urls = mime.urls();
    if (urls.isEmpty() || !urls.first().isLocalFile()) {
        return false;
    }
    emit fileDropped(urls.first().toLocalFile());
    return true;
}

}  // namespace travik::player
