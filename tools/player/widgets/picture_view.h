// The picture of the player: the current picture scaled into the widget with
// its aspect kept, the picture's local date and time drawn on it when asked,
// a hint while nothing is open; record files can be dropped on it.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class QMimeData;

namespace travik::player {

class PictureView : public QWidget {
    Q_OBJECT
  public:
    explicit PictureView(QWidget* parent = nullptr);

    void SetPicture(const QImage& picture, const QString& stamp);
    void SetStampShown(bool shown);
    void SetHint(const QString& hint);
    void Clear();
    const QImage& picture() const { return picture_; }
    // What a drop does: the first local file of `mime` is asked to open.
    bool TakeDrop(const QMimeData& mime);

  signals:
    void fileDropped(const QString& path);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    QImage picture_;
    QString stamp_;
    QString hint_;
    bool stampShown_ = true;
};

}  // namespace travik::player
