// TravikPlayer's window: the picture, the timeline, the transport controls,
// what the file holds (recorder, channel, resolution, quality), and the
// list of record files of the folder. It only shows what the player model
// says and passes the user's actions on to it.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "model/player_session.h"

class QAction;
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

    // Opens `path` on a thread of its own and shows its first picture as soon
    // as it is read; the rest of the file is indexed on that thread too and
    // the controls follow when it is done. Reading a file before is stopped
    // at once. A file that can't be played leaves the open one and says why
    // in the window.
    // `at`: the picture to show once the file is indexed (from 0).
    void OpenFile(const QString& path, std::optional<std::size_t> at = std::nullopt);
    // The alarm list; a chosen alarm plays in this window.
    void ShowAlarms();
    void TogglePlay();
    void Step(int direction);
    void SetBackwards(bool backwards);
    // The reverse button and R: plays backwards (or forwards again), and
    // starts playing when paused.
    void PlayBackwards(bool backwards);
    void SetSpeed(int index);
    void SeekTo(std::size_t frame);
    void OpenNeighbour(int direction);
    bool SaveSnapshot(const QString& path);
    // Opens the export dialog on the open file (paused at the picture on show).
    void ChooseExport();

    // For tests and the status line.
    PlayerSession& session() { return session_; }
    // Whether a file is being opened or indexed.
    bool Reading() const { return reading_; }
    // The indexer the window runs on its thread (tests hold it on a latch).
    void SetIndexFunction(PlayerSession::IndexFunction index) { indexFunction_ = std::move(index); }
    PictureView* view() const { return view_; }
    TimelineBar* timeline() const { return timeline_; }
    QString bannerText() const;
    QString detailsText() const;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    struct Worker {
        std::jthread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void BuildControls();
    void BuildShortcuts();
    QAction* Shortcut(const QKeySequence& key, std::function<void()> run);
    // Runs `job` on a new worker, after stopping the one before.
    void RunWorker(std::function<void(std::stop_token)> job);
    void StopWorker();
    // Opens `from`, or its folder's next (+1) or previous (-1) file.
    void StartOpen(const std::string& from, int direction);
    void TakeFirst(const QString& path, capture::RecordFile& file,
                   const capture::IndexResult& first);
    // Nothing else was opened: the open file stays, its indexing resumed.
    void GoOnWithOpenFile();
    void StartIndexing();
    void FinishIndex(const capture::IndexResult& result);
    void FitToPicture();
    void ShowCurrent();
    void Schedule();
    void OnTick();
    // Sets every control from the session and its playback.
    void UpdateControls();
    void ShowBanner(const QString& text, const char* kind);
    void ChooseFile();
    void ChooseSnapshot();
    std::int64_t Now() const { return clock_.elapsed(); }

    PlayerSession session_;
    PlayerSession::IndexFunction indexFunction_;
    Worker worker_;
    std::vector<Worker> stopping_;      // asked to stop, not yet ended
    std::uint64_t openGeneration_ = 0;  // results of an older open are dropped
    bool reading_ = false;
    bool fitted_ = false;  // the window was sized for the first picture of this run
    QString path_;         // the open file
    QString target_;       // the file last asked for (being opened, or path_)
    std::optional<std::size_t> startFrame_;  // where OpenFile's file starts once indexed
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
    QToolButton* export_ = nullptr;
    QComboBox* speed_ = nullptr;
    QCheckBox* stamp_ = nullptr;
    QDockWidget* listDock_ = nullptr;
    RecordList* list_ = nullptr;
    // Shortcuts that need the whole index, and those that need an open file.
    std::vector<QAction*> playActions_;
    std::vector<QAction*> fileActions_;
};

}  // namespace travik::player
