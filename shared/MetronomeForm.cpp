#include "MetronomeForm.h"

#include "Accessibility.h"
#include "BitBlt.h"
#include "Clock.h"
#include "Commands.h"
#include "FrameTicker.h"
#include "Program.h"
#include "SystemMove.h"
#include "audio/AudioOutput.h"
#include "audio/OfflineDevice.h"
#include "audio/SampleCache.h"

#include <QCloseEvent>
#include <QLocale>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {
constexpr double Pi = 3.14159265358979;
constexpr int WeightSize = 32;
// For measuring that the beats do not depend on the window: the window thread stalls this
// many milliseconds once a second while running.
const int StallMilliseconds = qEnvironmentVariableIntValue("METRONOME_STALL_MS");
// Boxes the pendulum line is repainted in.
constexpr int LineBands = 8;
// Pixels beyond the line's middle that its width and rounding can reach.
constexpr double LineReach = 4;

// Whole pixels for rectangle copies and widget positions: nearest, halves to even.
int N32(double x) {
    return static_cast<int>(std::nearbyint(x));
}

QPointF Point(double x, double y) {
    return {static_cast<float>(x), static_cast<float>(y)};
}

// START and TAP show their words letter-spaced ("S T A R T"); a screen reader says the word.
QString CaptionWord(const QAbstractButton* button) {
    QString word = button->text();
    word.remove(QLatin1Char(' '));
    return word;
}
} // namespace

MetronomeForm::MetronomeForm(QSize clientSize, double weightLowestTop)
    : PicMet(new Surface(this)), PicSlider(new Surface(PicMet)), Picture5(new Surface(PicMet)),
      Picture3(new Surface(this)), PicInitSlider(new Surface(this)), PicSwingSlider(new Surface(this)),
      PicSwingBack(new Surface(this)), PicSwingMask(new Surface(this)), dummy(new QPushButton(this)),
      File1(new FileListBox(this)), Text2(new QLineEdit(this)), List1(new QListWidget(this)),
      Label1(new QLabel(this)), Label2(new QLabel(this)), Label3(new QLabel(this)),
      Tap(new CheckBoxButton(this)), Check1(new CheckBoxButton(this)), Check2(new QCheckBox(this)),
      Combo1(new QComboBox(this)),
      keysAndWheel_(new KeysAndWheel(this, Check1, Tap, [this](int step) { StepTempo(step); })),
      announcer_(new Announcer(this)), beats_([this](const Cue& cue) { return DecideBeat(cue); },
                                              [this](const BeatMark& mark) { RewindBar(mark); }),
      silentDevice_(OfflineDevice::FollowingTheClock(1000)), frames_(new FrameTicker(this)),
      weightLowestTop_(weightLowestTop) {
    setFixedSize(clientSize);
    ShowSharedControlsToScreenReaders();
    // The helpers out of sight take no focus; the weight, a slider of the tempo, takes it by Tab.
    for (QWidget* helper : std::initializer_list<QWidget*>{dummy, File1, Text2, List1})
        helper->setFocusPolicy(Qt::NoFocus);
    setAccessibleDescription(QStringLiteral(
        "Metronom mit Pendel. Das Gewicht am Pendel stellt das Tempo ein. Leertaste: Start und Stopp, "
        "T: Tap, Pfeiltasten und Bild auf, Bild ab: Tempo."));
    // At start the focus rests on dummy, as after a click: no control shows it.
    dummy->setFocus();
    keysAndWheel_->AddSlider(PicSlider);
    connect(frames_, &FrameTicker::Frame, this, &MetronomeForm::Frame);
    // A large sample decoded in the background is heard from the next beat that can have it.
    connect(&SampleCache::Instance(), &SampleCache::Ready, this, &MetronomeForm::BeatSettingsChanged);

    connect(PicSlider, &Surface::MouseDown, this, &MetronomeForm::SliderMouseDown);
    connect(PicSlider, &Surface::MouseMove, this, &MetronomeForm::SliderMouseMove);
    connect(PicMet, &Surface::MouseDown, this, &MetronomeForm::PicMetMouseDown);
    connect(PicMet, &Surface::MouseMove, this, &MetronomeForm::PicMetMouseMove);
    connect(PicMet, &Surface::MouseUp, this, [this] { movingWindow_ = false; });
    connect(Tap, &CheckBoxButton::MouseDown, this, &MetronomeForm::TapMouseDown);
    connect(Tap, &CheckBoxButton::MouseUp, this, &MetronomeForm::TapMouseUp);
    connect(Check2, &QCheckBox::clicked, this, &MetronomeForm::StayOnTopClick);
}

MetronomeForm::~MetronomeForm() {
    EndRun();
}

void MetronomeForm::ShowSharedControlsToScreenReaders() {
    ShowAsView(this, QAccessible::Window, [this] { return ReadingOrder(this); });
    PicSlider->setAccessibleName(QStringLiteral("Tempo"));
    PicSlider->setAccessibleDescription(QStringLiteral("Gewicht am Pendel, Schläge pro Minute"));
    // While the pendulum swings the weight is drawn into the picture instead: it still shows.
    ShowAsSlider(PicSlider,
                 {[this] { return WholeWeightTempo(); }, [this](int tempo) { SetWeightTempo(tempo); },
                  LowestTempo, [] { return HighestTempo; }, [this] { return PicMet->isVisible(); }});
    // START/STOP is a toggle that is on while the metronome runs.
    ShowAsButton(Check1, {[this] { return CaptionWord(Check1); }, [this] { return Stopped == FlagFalse; },
                          [this] { KeysAndWheel::PressLater(Check1); }});
    ShowAsButton(Tap, {[this] { return CaptionWord(Tap); }, {}, [this] { KeysAndWheel::PressLater(Tap); }});
}

void MetronomeForm::SetUpPendulum() {
    LineColor = QColor(120, 120, 120);
    PivotX = PicMet->width() / 2.0;
    PivotY = 350;
    PendEndX = PivotX;
    PendEndY = 20;
    PendLength = PivotY - PendEndY;
    SwingFactor = 36;
    MaxAngle = Pi / 7;
    PendAmplitude = std::sin(MaxAngle) * PendLength;

    BpmPerPixel = 0.9166;
    BpmOffset = -0.05;
    SliderLeft = PivotX - PicSlider->width() / 2.0;
    SliderTop = 131;
    FollowWeight();
    PicSlider->move(N32(SliderLeft), N32(SliderTop));
}

void MetronomeForm::ShowPendulumAtRest() {
    Stopped = FlagTrue;
    EndRun();
    PendEndX = PivotX;
    PendEndY = 20;
    PicMet->Cls();
    PicMet->SetDrawMode(Surface::DrawMode::XorPen);
    PicMet->SetDrawWidth(5);
    PicMet->Line(Point(PivotX, PivotY), Point(PendEndX, PendEndY), LineColor);
    SliderLeft = PivotX - PicSlider->width() / 2.0;
    SliderTop = PivotY - WeightRadius - PicSlider->height() / 2.0;
    PicSlider->show();
    PicSlider->move(N32(SliderLeft), N32(SliderTop));
    PrintSliderTop();
    PicMet->Refresh();
}

void MetronomeForm::PrintSliderTop() {
    Picture3->Cls();
    Picture3->Print(QLatin1Char(' ') + QString::number(SliderTop, 'g', 15) + QStringLiteral(" SliderTop"));
    Picture3->Refresh();
}

void MetronomeForm::FollowWeight() {
    WeightRadius = PivotY - (SliderTop + PicSlider->height() / 2.0);
    WeightAmplitude = std::sin(MaxAngle) * WeightRadius;
    // The pendulum passes the vertical every SwingFactor-th of a half turn of the phase.
    PhaseRate = Pi / (SwingFactor * BeatInterval());
    if (const int tempo = WholeWeightTempo(); tempo != announcedWeightTempo_) {
        announcedWeightTempo_ = tempo;
        announcer_->ValueChanged(PicSlider);
    }
}

double MetronomeForm::WeightTempo() const {
    const double top = PivotY - WeightRadius - PicSlider->height() / 2.0;
    return BpmOffset + top * BpmPerPixel;
}

int MetronomeForm::WholeWeightTempo() const {
    return static_cast<int>(std::nearbyint(WeightTempo()));
}

double MetronomeForm::BeatInterval() const {
    return 60000.0 / WholeWeightTempo();
}

void MetronomeForm::GetSldrTop(double BPM) {
    // One row for every whole tempo of the scale: the top is tempo x 12 / 11, rounded.
    if (BPM >= LowestTempo && BPM <= HighestTempo && BPM == std::floor(BPM))
        SliderTop = std::nearbyint(BPM * 12 / 11);
    PicSlider->move(PicSlider->x(), N32(SliderTop));
    FollowWeight();
}

int MetronomeForm::SteppedTempo(int tempo, int step) {
    int stepped = tempo + step;
    // Ten up from the lowest tempo lands on the tens: 1, 10, 20, 30 ...
    if (step == 10 && stepped == 11)
        stepped = 10;
    // The weight's scale holds the tempo, so at its ends a step leaves the tempo where it
    // is; and no step goes against its direction, not even from a tempo beyond the scale.
    stepped = std::clamp(stepped, LowestTempo, HighestTempo);
    return step > 0 ? std::max(stepped, tempo) : std::min(stepped, tempo);
}

QList<QWidget*> MetronomeForm::ReadingOrder(const QWidget* view) const {
    const auto order = readingOrder_.find(view);
    return order != readingOrder_.end() ? order->second : QList<QWidget*>();
}

void MetronomeForm::SetReadingOrder(QWidget* view, const QList<QWidget*>& controls) {
    readingOrder_[view] = controls;
    if (view != this)
        ShowAsView(view, QAccessible::Pane, [this, view] { return ReadingOrder(view); });
}

void MetronomeForm::AnnounceRun() {
    AnnounceChecked(Check1);
    announcer_->Say(Stopped == FlagTrue ? QStringLiteral("Metronom steht")
                                        : QStringLiteral("Metronom läuft"));
}

void MetronomeForm::SetTempoWordHeard(const QString& word) {
    announcedWord_ = word;
}

void MetronomeForm::AnnounceTempo(int tempo, const QString& word) {
    // The word is compared with the one heard last when the tempo is said, not with the one of the
    // step before: a burst that changes the word says it.
    announcer_->Say([this, tempo, word, numberHeard = keysAndWheel_->FocusOnTempoSlider()] {
        QStringList said;
        if (!numberHeard)
            said.append(QString::number(tempo));
        if (word != std::exchange(announcedWord_, word))
            said.append(word);
        return said.join(QStringLiteral(", "));
    });
}

bool MetronomeForm::focusNextPrevChild(bool next) {
    QList<QWidget*> stops;
    AppendTabStops(this, stops);
    if (stops.isEmpty())
        return QWidget::focusNextPrevChild(next);
    // The control clicked since the focus last moved by Tab, else the control that holds the focus,
    // or holds the part of it that has it (a combo box's text).
    QWidget* holder = keysAndWheel_->Clicked() != nullptr ? keysAndWheel_->Clicked() : focusWidget();
    while (holder != nullptr && !stops.contains(holder))
        holder = holder->parentWidget();
    // From nowhere, Tab starts at the first control and Shift+Tab at the last.
    const qsizetype at = holder != nullptr ? stops.indexOf(holder) : (next ? -1 : stops.size());
    const qsizetype to = (at + (next ? 1 : -1) + stops.size()) % stops.size();
    stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void MetronomeForm::AppendTabStops(const QWidget* view, QList<QWidget*>& stops) const {
    for (QWidget* control : ReadingOrder(view)) {
        if ((control->focusPolicy() & Qt::TabFocus) && control->isVisible() && control->isEnabled())
            stops.append(control);
        AppendTabStops(control, stops);
    }
}

void MetronomeForm::HandFocusToDummy() {
    if (keysAndWheel_->FocusFromKeyboard()) {
        if (focusWidget() == PicSlider)
            Check1->setFocus(Qt::TabFocusReason);
        return;
    }
    const bool moved = !dummy->hasFocus();
    dummy->setFocus();
    if (QWidget* clicked = keysAndWheel_->Clicked(); moved && clicked != nullptr)
        AnnounceFocus(clicked);
}

double MetronomeForm::Round2(double& Number) {
    Number = std::nearbyint(Number * 100) / 100;
    return Number;
}

void MetronomeForm::SliderMouseDown(int, int, double, double y) {
    if (Stopped == FlagTrue)
        SliderDownY = y;
}

void MetronomeForm::SliderMouseMove(int button, int, double, double y) {
    if (button != 1 || Stopped != FlagTrue)
        return;
    const double candidate = SliderTop + (y - SliderDownY);
    if (candidate < 24 || candidate > weightLowestTop_)
        return;
    SliderTop = candidate;
    PicSlider->move(PicSlider->x(), N32(SliderTop));
    FollowWeight();
    ShowWeightTempo();
    PrintSliderTop();
}

void MetronomeForm::PicMetMouseDown(int, int, double x, double y) {
    DragStartY = y;
    DragStartX = x;
    // A press that a control on the picture leaves unhandled (a right button on START) reaches
    // the picture too; only a press on the picture itself, or on a mere label on it, grabs the
    // window.
    const QWidget* pressed = PicMet->childAt(QPointF(x, y).toPoint() + PicMet->contentsRect().topLeft());
    movingWindow_ = pressed == nullptr || qobject_cast<const QLabel*>(pressed) != nullptr;
    systemMoveAsked_ = false;
    grabOffset_ = PicMet->MouseGlobalPosition() - QPointF(pos());
}

void MetronomeForm::PicMetMouseMove(int button, int, double, double) {
    // Moves that a pressed control leaves unhandled reach the picture as well: they move
    // nothing unless the press grabbed the window. A drag the window system took over ends
    // with a release the window never hears of.
    if (button == 0 || (systemMoveAsked_ && !ButtonStillHeld(button)))
        movingWindow_ = false;
    if (!movingWindow_)
        return;
    // The grabbed point follows the pointer on the screen: the window's own notion of where
    // it is lags behind a move until the window system confirms it, the pointer does not.
    const QPointF pointer = PicMet->MouseGlobalPosition();
    move((pointer - grabOffset_).toPoint());
    // Where the window system moves windows for the program (on Wayland the program cannot
    // place its window at all), it takes the drag over from here until the button is released,
    // and no more moves arrive. It is asked from where the pointer is now, with the window
    // already there: a window manager that anchors the drag at the point it is given, or at
    // where the pointer is when the request arrives, then moves the window by the whole
    // travel. One that refuses the held button leaves the moves coming, and the window goes on
    // following them here.
    if (!std::exchange(systemMoveAsked_, true))
        StartSystemMove(this, pointer, button);
}

void MetronomeForm::StayOnTopClick() {
    Commands::SetTopmost(this, Check2->isChecked() ? FlagTrue : FlagFalse);
    if (stayOnTopFocusesDummy_)
        HandFocusToDummy();
}

void MetronomeForm::ResetTap() {
    TapLastTime = 0;
    List1->clear();
    Text2->setText(QStringLiteral("0"));
    TapStarted = FlagFalse;
    Label1->hide();
    Label2->hide();
    Label3->hide();
}

void MetronomeForm::TapMouseDown(int button, int, double, double) {
    if (button == 2) {
        ResetTap();
        return;
    }
    Label1->show();
    Label2->show();
    Label3->show();
    if (TapStarted != FlagTrue) {
        TapLastTime = static_cast<qint32>(GetTickCount());
        TapStarted = FlagTrue;
        return;
    }
    const QLocale locale;
    const auto interval = static_cast<qint32>(GetTickCount() - static_cast<quint32>(TapLastTime));
    if (interval != 0) {
        double tempo = 60000.0 / interval;
        Round2(tempo);
        if (tempo < 1000)
            List1->addItem(locale.toString(tempo));
    }
    const int count = List1->count();
    auto entry = [&](int index) { return locale.toDouble(List1->item(index)->text()); };
    if (count >= 2) {
        Label3->setVisible(entry(count - 1) >= entry(count - 2));
        Label2->setVisible(entry(count - 1) <= entry(count - 2));
    } else {
        Label3->show();
        Label2->hide();
    }
    ShowNewestTap(count > 0 ? List1->item(count - 1) : nullptr);
    TapLastTime = static_cast<qint32>(GetTickCount());
    if (count > 0) {
        double sum = 0;
        for (int i = 0; i < count; ++i)
            sum += entry(i);
        ApplyTapAverage(sum / count);
    }
    Text2->setText(QStringLiteral("0"));
}

void MetronomeForm::TapMouseUp() {
    HandFocusToDummy();
}

void MetronomeForm::RunBeat() {
    Clock& clock = PlatformClock::Current();
    Stopped = FlagFalse;
    SwingPhase = 0;
    ResetMeasuredTempo();
    std::shared_ptr<AudioDevice> device = AudioOutput::DeviceForRun();
    if (!device)
        device = silentDevice_;
    runInterval_ = BeatInterval();
    beats_.Start(std::move(device), clock.Now(), runInterval_);
    beats_.DecideAhead(clock.Now());
    beatSettingsChanged_ = false;

    PicSlider->hide();
    swingWeight_ = QRect(N32(SliderLeft), N32(SliderTop), WeightSize, WeightSize);
    DrawSwingLine();
    BitBlt(PicSwingBack->hDC(), 0, 0, WeightSize, WeightSize, PicMet->hDC(), swingWeight_.x(),
           swingWeight_.y(), SRCCOPY);
    PicSwingBack->Refresh();
    DrawSwingLine();
    DrawSwingWeight();
    PicMet->Refresh();

    nextStall_ = clock.Now() + 1000;
    frames_->Start();
}

void MetronomeForm::EndRun() {
    frames_->Stop();
    beats_.Stop();
}

void MetronomeForm::DrawSwingLine() {
    PicMet->Line(Point(PivotX, PivotY), Point(PendEndX, PendEndY), LineColor);
}

void MetronomeForm::DrawSwingWeight() {
    const QRect& w = swingWeight_;
    BitBlt(PicMet->hDC(), w.x(), w.y(), WeightSize, WeightSize, PicSwingMask->hDC(), 0, 0, SRCAND);
    BitBlt(PicMet->hDC(), w.x(), w.y(), WeightSize, WeightSize, PicSwingSlider->hDC(), 0, 0, SRCPAINT);
}

QRegion MetronomeForm::LineBand(QPointF pivot, QPointF from, QPointF to) {
    // Stacked boxes that do not overlap, each as wide as both lines within its rows: few boxes
    // to hand to the screen, and little beside the lines in them.
    const double top = std::min(from.y(), to.y()) - LineReach;
    const double bottom = pivot.y() + LineReach;
    // Where a line from the pivot to `end` is at height y, held within the line.
    auto xAt = [&](QPointF end, double y) {
        const double rise = pivot.y() - end.y();
        const double along = rise > 0 ? std::clamp((pivot.y() - y) / rise, 0.0, 1.0) : 1.0;
        return pivot.x() + (end.x() - pivot.x()) * along;
    };
    QRegion band;
    for (int i = 0; i < LineBands; ++i) {
        const double y0 = top + (bottom - top) * i / LineBands;
        const double y1 = top + (bottom - top) * (i + 1) / LineBands;
        const double xs[] = {xAt(from, y0), xAt(from, y1), xAt(to, y0), xAt(to, y1)};
        const auto [left, right] = std::minmax_element(std::begin(xs), std::end(xs));
        const int rowTop = static_cast<int>(std::floor(y0));
        const int rowBottom = static_cast<int>(std::floor(y1));
        if (i == LineBands - 1 || rowBottom > rowTop)
            band += QRect(QPoint(static_cast<int>(std::floor(*left - LineReach)), rowTop),
                          QPoint(static_cast<int>(std::ceil(*right + LineReach)),
                                 i == LineBands - 1 ? static_cast<int>(std::ceil(y1)) : rowBottom - 1));
    }
    return band;
}

void MetronomeForm::Frame(double now, bool seen) {
    if (Stopped != FlagFalse) {
        EndRun();
        return;
    }
    // Whatever sets the tempo moves the weight; the beats follow the weight.
    const double weightInterval = BeatInterval();
    if (weightInterval != runInterval_) {
        runInterval_ = weightInterval;
        beats_.SetInterval(runInterval_, now);
    }
    // However many settings changed since the last frame, the beats are decided again once.
    if (std::exchange(beatSettingsChanged_, false))
        beats_.DecideAgain(now);
    beats_.DecideAhead(now);
    // What a beat shows appears in the first frame seen after it is heard.
    for (const BeatScheduler::Beat& beat : beats_.Heard(now))
        ShowBeat(beat.mark, beat.interval);
    ShowMeasuredTempo();
    if (!seen)
        return;

    // The pendulum is drawn where the sound is: upright in the frame that shows a beat.
    const double swing = beats_.Swing(now);
    SwingPhase = std::fmod(Pi * swing / SwingFactor, 2 * Pi);
    const double position = std::sin(Pi * swing);
    QImage* picture = PicMet->hDC();
    DrawSwingLine();
    const QPointF lineWas = Point(PendEndX, PendEndY);
    PendEndX = position * PendAmplitude + PivotX;
    PendEndY = PivotY - std::sqrt(PendLength * PendLength - (PendEndX - PivotX) * (PendEndX - PivotX));
    QRect& w = swingWeight_;
    BitBlt(picture, w.x(), w.y(), WeightSize, WeightSize, PicSwingBack->hDC(), 0, 0, SRCCOPY);
    QRegion changed = LineBand(Point(PivotX, PivotY), lineWas, Point(PendEndX, PendEndY)) | w;
    const double centreX = position * WeightAmplitude + PivotX;
    SliderLeft = centreX - PicSlider->width() / 2.0;
    const double centreY =
        PivotY - std::sqrt(WeightRadius * WeightRadius - (centreX - PivotX) * (centreX - PivotX));
    SliderTop = centreY - PicSlider->height() / 2.0;
    // Where the weight is drawn: a tempo change while running moves SliderTop, not this.
    w.moveTo(N32(SliderLeft), N32(SliderTop));
    BitBlt(PicSwingBack->hDC(), 0, 0, WeightSize, WeightSize, picture, w.x(), w.y(), SRCCOPY);
    DrawSwingLine();
    DrawSwingWeight();
    PicMet->Refresh(changed | w);

    if (StallMilliseconds > 0 && now >= nextStall_) {
        QThread::msleep(static_cast<unsigned long>(StallMilliseconds));
        nextStall_ = now + 1000;
    }
}

void MetronomeForm::BeatSettingsChanged() {
    beatSettingsChanged_ = true;
}

void MetronomeForm::closeEvent(QCloseEvent* event) {
    Stopped = FlagTrue;
    EndRun();
    event->accept();
    EndProgram();
}
