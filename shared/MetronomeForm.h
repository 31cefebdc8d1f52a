#pragma once

#include "Announcer.h"
#include "BeatScheduler.h"
#include "CheckBoxButton.h"
#include "FileListBox.h"
#include "Flag.h"
#include "FrameTicker.h"
#include "KeysAndWheel.h"
#include "Surface.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>
#include <map>
#include <memory>

// What both metronome windows share: the pendulum and its weight, the rest pose, the
// weight's tempo scale, the tap, the running metronome's frames, moving the window by its
// picture and keeping it on top. Each window derives from it, lays out the controls and
// decides what a beat sounds like and how a tempo is shown.
class MetronomeForm : public QWidget {
    Q_OBJECT

public:
    // The pendulum: a line from the pivot up to its free end, drawn in exclusive-or mode.
    double PendEndX = 0;
    double PendEndY = 0;
    double PivotX = 0;
    double PivotY = 0;
    double PendAmplitude = 0;
    double PendLength = 0;
    double MaxAngle = 0;
    QColor LineColor{Qt::black};
    // The weight: its top carries the tempo.
    double SliderLeft = 0;
    double SliderTop = 0;
    double SliderDownY = 0;
    double WeightRadius = 0;
    double WeightAmplitude = 0;
    double BpmPerPixel = 0;
    double BpmOffset = 0;
    // The swing.
    double SwingPhase = 0;
    double PhaseRate = 0;
    double SwingFactor = 0;
    // Moving the window.
    double DragStartY = 0;
    double DragStartX = 0;
    // True while at rest; False while a run plays its beats and its frames swing the pendulum.
    Flag Stopped = FlagFalse;
    // The tap series.
    Flag TapStarted = FlagFalse;
    qint32 TapLastTime = 0;

    Surface* PicMet;
    Surface* PicSlider;
    Surface* Picture5;
    Surface* Picture3;
    Surface* PicInitSlider;
    Surface* PicSwingSlider;
    Surface* PicSwingBack;
    Surface* PicSwingMask;
    QPushButton* dummy;
    FileListBox* File1;
    QLineEdit* Text2;
    QListWidget* List1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    CheckBoxButton* Tap;
    CheckBoxButton* Check1;
    QCheckBox* Check2;
    QComboBox* Combo1;

    // Places the weight for a whole tempo from 22 to 275; any other tempo leaves it where
    // it is. Either way the weight is put at SliderTop and the swing values follow it.
    void GetSldrTop(double BPM);
    // The tempo the weight's setting stands for, unrounded; also while it swings.
    double WeightTempo() const;
    // The whole tempo the weight shows for its setting.
    int WholeWeightTempo() const;
    // Sets a whole tempo of the weight's scale: the weight moves to it, at rest and while running,
    // and whatever shows the tempo follows. Every tempo control of the window sets it so.
    virtual void SetWeightTempo(int tempo) = 0;
    // Milliseconds from beat to beat: exactly a minute over the whole tempo the weight shows.
    double BeatInterval() const;
    // The number rounded to two decimals, halves to even; also left in the argument.
    static double Round2(double& Number);

    // Lowest and highest tempo the weight's scale can show.
    static constexpr int LowestTempo = 22;
    static constexpr int HighestTempo = 275;

    // The tempo a tempo button or key makes of `tempo`: `step` (-10, -1, +1 or +10) added,
    // within the weight's scale, never against the step's direction.
    static int SteppedTempo(int tempo, int step);

    // What the pendulum line covers on its way from `from` to `to` (its free end) about
    // `pivot`: the boxes a frame hands to the screen.
    static QRegion LineBand(QPointF pivot, QPointF from, QPointF to);

protected:
    // clientSize: the fixed inside of the window; weightLowestTop: the largest top a drag
    // of the weight accepts.
    MetronomeForm(QSize clientSize, double weightLowestTop);
    // A window deleted while it runs ends the run first: nothing it queued sounds on.
    ~MetronomeForm() override;

    // Sets the pendulum and the weight up for top 131 (tempo 120), as both first runs do.
    void SetUpPendulum();
    // Hangs the pendulum straight and puts the weight back on it at its setting; ends the run
    // if one plays.
    void ShowPendulumAtRest();
    // Writes the weight's top into the hidden Picture3.
    void PrintSliderTop();
    // Sets a run up and returns: its beats are queued ahead on the sound device and its frames
    // swing the pendulum and show the beats heard, until the run ends (STOP, the rest pose,
    // closing or deleting the window).
    void RunBeat();
    // What the beats should sound like changed: on the run's next frame the beats not
    // yet on their way are decided again.
    void BeatSettingsChanged();
    // Forgets the tap series and hides its display.
    void ResetTap();
    // After a click the focus goes to dummy, so that no focus frame stays on the control clicked;
    // a screen reader is told that the user stays on the control clicked, and Tab goes on from
    // there. A control reached with Tab keeps the focus: its user goes on from there with the
    // keyboard, and a screen reader tells what the press did where the user is. Only the weight
    // gives it up, for it hides while the pendulum swings: START, which it started, takes it.
    void HandFocusToDummy();
    // The controls a screen reader finds in `view` (the window, or a picture holding controls), in
    // reading order; Tab follows the same order.
    void SetReadingOrder(QWidget* view, const QList<QWidget*>& controls);
    // Tells a screen reader that the metronome now runs or stands still, as `Stopped` says: START's
    // state, and the same words whatever pressed it.
    void AnnounceRun();
    // Tells a screen reader the whole tempo a person set: its number, unless the tempo slider with
    // the focus says it as its value, and `word` (empty for none) when it differs from the last.
    void AnnounceTempo(int tempo, const QString& word);
    // The tempo word shown as the window is set up, which a screen reader reads there.
    void SetTempoWordHeard(const QString& word);

    // Decides what the next beat of the bar sounds like, plays it at `cue` and tells what to
    // show for it when it is heard.
    virtual BeatMark DecideBeat(const Cue& cue) = 0;
    // The beats from `mark` on are decided again: the bar goes back to that beat.
    virtual void RewindBar(const BeatMark& mark) = 0;
    // A beat is heard as the pendulum passes the vertical, `interval` milliseconds after the
    // beat before.
    virtual void ShowBeat(const BeatMark& mark, double interval) = 0;
    // Shows the measured tempo again (every frame).
    virtual void ShowMeasuredTempo() = 0;
    // Forgets the measured tempo as a run starts.
    virtual void ResetMeasuredTempo() = 0;
    // Shows the tempo of the weight after a drag.
    virtual void ShowWeightTempo() = 0;
    // Shows the newest tap tempo in Label1 (nullptr: the series has no entry).
    virtual void ShowNewestTap(const QListWidgetItem* newest) = 0;
    // Takes the average of the tap series as the tempo.
    virtual void ApplyTapAverage(double average) = 0;
    // Changes the tempo by `step` with the rules of the tempo buttons (keys and wheel).
    virtual void StepTempo(int step) = 0;
    // Whether a click on the stay-on-top box hands the focus to dummy.
    bool stayOnTopFocusesDummy_ = false;
    // The keys and the wheel; each window adds the displays the wheel acts over.
    KeysAndWheel* keysAndWheel_;
    // What the window says to a screen reader by itself.
    Announcer* announcer_;

    void closeEvent(QCloseEvent* event) override;
    // Tab and Shift+Tab go through the controls that take the focus, in reading order, round.
    bool focusNextPrevChild(bool next) override;

private:
    // The window, the weight, START and TAP as a screen reader finds them.
    void ShowSharedControlsToScreenReaders();
    void SliderMouseDown(int button, int shift, double x, double y);
    void SliderMouseMove(int button, int shift, double x, double y);
    void PicMetMouseDown(int button, int shift, double x, double y);
    void PicMetMouseMove(int button, int shift, double x, double y);
    void TapMouseDown(int button, int shift, double x, double y);
    void TapMouseUp();
    void StayOnTopClick();
    // Recomputes the weight's distance from the pivot, its reach and the phase rate.
    void FollowWeight();
    // What a screen reader finds in `view` (the window, or a picture holding controls), in
    // reading order; empty for any other control.
    QList<QWidget*> ReadingOrder(const QWidget* view) const;
    // The controls Tab stops at, in reading order: those that take the focus, shown and enabled.
    void AppendTabStops(const QWidget* view, QList<QWidget*>& stops) const;
    // One frame of the running metronome at clock time `now`: the beats decided ahead and
    // shown as they are heard, and, when the window is `seen`, the pendulum drawn.
    void Frame(double now, bool seen);
    // The run ends: no more frames, and the beats not yet rendered are taken back.
    void EndRun();
    // The pendulum line in exclusive-or mode, and the swinging weight.
    void DrawSwingLine();
    void DrawSwingWeight();

    BeatScheduler beats_;
    // Set by BeatSettingsChanged, taken by the run's next frame.
    bool beatSettingsChanged_ = false;
    // Counts the beats on the clock when there is no sound device.
    std::shared_ptr<AudioDevice> silentDevice_;
    FrameTicker* frames_;
    // The beat interval the run plays.
    double runInterval_ = 0;
    // Where the swinging weight is drawn.
    QRect swingWeight_;
    // When the window thread next stalls for measuring (METRONOME_STALL_MS).
    double nextStall_ = 0;
    const double weightLowestTop_;
    QPointF grabOffset_;
    bool movingWindow_ = false;
    // Whether this drag has asked the window system to move the window: once per drag, as the
    // answer does not change while it lasts.
    bool systemMoveAsked_ = false;
    std::map<const QWidget*, QList<QWidget*>> readingOrder_;
    // The tempo a screen reader last heard of from the weight.
    int announcedWeightTempo_ = 0;
    // The tempo word a screen reader last heard.
    QString announcedWord_;
};
