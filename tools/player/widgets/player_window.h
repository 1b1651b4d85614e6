// TravikPlayer's window: the picture, the timeline, the transport controls,
// what the file holds (recorder, channel, resolution, quality), and the
// list of record files of the folder. It only shows what the player model
// says and passes the user's actions on to it.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>
#include <thread>

#include "model/player_session.h"

class QCheckBox;
class QComboBox;
class QDockWidget;
class QLabel;
class QToolButton;

namespace travik::player {

class PictureView;
class RecordList;
class TimelineBar;

class PlayerWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit PlayerWindow(QWidget* parent = nullptr);
    ~PlayerWindow() override;

    // Opens `path` and shows its first picture at once; the rest of the file
    // is indexed on a thread of its own and the controls follow when it is
    // done. A file that can't be played leaves the open one and says why in
    // the window.
    bool OpenFile(const QString& path);
    void TogglePlay();
    void Step(int direction);
    void SetBackwards(bool backwards);
    void SetSpeed(int index);
    void SeekTo(std::size_t frame);
    void OpenNeighbour(int direction);
    bool SaveSnapshot(const QString& path);

    // For tests and the status line.
    PlayerSession& session() { return session_; }
    PictureView* view() const { return view_; }
    TimelineBar* timeline() const { return timeline_; }
    QString bannerText() const;
    QString detailsText() const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void BuildControls();
    void FinishIndex(const capture::IndexResult& result);
    void JoinIndexer();
    void ShowCurrent();
    void Schedule();
    void OnTick();
    void UpdateControls();
    void ShowBanner(const QString& text, const char* kind);
    void ChooseFile();
    void ChooseSnapshot();
    std::int64_t Now() const { return clock_.elapsed(); }

    PlayerSession session_;
    std::thread indexer_;
    std::uint64_t openGeneration_ = 0;  // results of an older open are dropped
    QString path_;
    QElapsedTimer clock_;
    QTimer frameTimer_;

    PictureView* view_ = nullptr;
    TimelineBar* timeline_ = nullptr;
    QLabel* banner_ = nullptr;
    QLabel* details_ = nullptr;
    QLabel* clockLabel_ = nullptr;
    QToolButton* playButton_ = nullptr;
    QToolButton* reverseButton_ = nullptr;
    QToolButton* stepBack_ = nullptr;
    QToolButton* stepForward_ = nullptr;
    QToolButton* previousFile_ = nullptr;
    QToolButton* nextFile_ = nullptr;
    QToolButton* snapshot_ = nullptr;
    QComboBox* speed_ = nullptr;
    QCheckBox* stamp_ = nullptr;
    QDockWidget* listDock_ = nullptr;
    RecordList* list_ = nullptr;
};

}  // namespace travik::player
