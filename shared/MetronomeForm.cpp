#include "MetronomeForm.h"

#include "BitBlt.h"
#include "Clock.h"
#include "Commands.h"
#include "Events.h"
#include "Program.h"
#include "audio/Mixer.h"

#include <QCloseEvent>
#include <QLocale>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {
constexpr double Pi = 3.14159265358979;
constexpr int WeightSize = 32;
// Milliseconds between frames without a crossing. The beat's timing does not depend on it;
// the picture needs no more than the screen shows.
constexpr double FrameWait = 4;

// Whole pixels for rectangle copies and widget positions: nearest, halves to even.
int N32(double x) { return static_cast<int>(std::nearbyint(x)); }

int Sign(double x) { return (x > 0) - (x < 0); }

QPointF Point(double x, double y) { return {static_cast<float>(x), static_cast<float>(y)}; }
} // namespace

MetronomeForm::MetronomeForm(QSize clientSize, double weightLowestTop)
    : PicMet(new Surface(this)), PicSlider(new Surface(PicMet)), Picture5(new Surface(PicMet)),
      Picture3(new Surface(this)), PicInitSlider(new Surface(this)), PicSwingSlider(new Surface(this)),
      PicSwingBack(new Surface(this)), PicSwingMask(new Surface(this)), dummy(new QPushButton(this)),
      File1(new FileListBox(this)), Text2(new QLineEdit(this)), List1(new QListWidget(this)),
      Label1(new QLabel(this)), Label2(new QLabel(this)), Label3(new QLabel(this)), Tap(new CheckBoxButton(this)),
      Check1(new CheckBoxButton(this)), Check2(new QCheckBox(this)), Combo1(new QComboBox(this)),
      weightLowestTop_(weightLowestTop) {
    setFixedSize(clientSize);

    connect(PicSlider, &Surface::MouseDown, this, &MetronomeForm::SliderMouseDown);
    connect(PicSlider, &Surface::MouseMove, this, &MetronomeForm::SliderMouseMove);
    connect(PicMet, &Surface::MouseDown, this, &MetronomeForm::PicMetMouseDown);
    connect(PicMet, &Surface::MouseMove, this, &MetronomeForm::PicMetMouseMove);
    connect(PicMet, &Surface::MouseUp, this, [this] { movingWindow_ = false; });
    connect(Tap, &CheckBoxButton::MouseDown, this, &MetronomeForm::TapMouseDown);
    connect(Tap, &CheckBoxButton::MouseUp, this, &MetronomeForm::TapMouseUp);
    connect(Check2, &QCheckBox::clicked, this, &MetronomeForm::StayOnTopClick);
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

    SliderLeft = PivotX - PicSlider->width() / 2.0;
    SliderTop = 131;
    FollowWeight();
    PicSlider->move(N32(SliderLeft), N32(SliderTop));

    BpmPerPixel = 0.9166;
    BpmOffset = -0.05;
}

void MetronomeForm::ShowPendulumAtRest() {
    Stopped = FlagTrue;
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
    PhaseRate = SliderTop / 750000;
}

void MetronomeForm::GetSldrTop(double BPM) {
    // One row for every whole tempo of the scale: the top is tempo x 12 / 11, rounded.
    if (BPM >= LowestTempo && BPM <= HighestTempo && BPM == std::floor(BPM))
        SliderTop = std::nearbyint(BPM * 12 / 11);
    PicSlider->move(PicSlider->x(), N32(SliderTop));
    FollowWeight();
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
    ShowWeightTempo();
    PrintSliderTop();
    FollowWeight();
}

void MetronomeForm::PicMetMouseDown(int, int, double x, double y) {
    DragStartY = y;
    DragStartX = x;
    // A press that a control on the picture leaves unhandled (a right button on START) reaches
    // the picture too; only a press on the picture itself, or on a mere label on it, grabs the
    // window.
    const QWidget* pressed = PicMet->childAt(QPointF(x, y).toPoint() + PicMet->contentsRect().topLeft());
    movingWindow_ = pressed == nullptr || qobject_cast<const QLabel*>(pressed) != nullptr;
    grabOffset_ = PicMet->MouseGlobalPosition() - QPointF(pos());
}

void MetronomeForm::PicMetMouseMove(int button, int, double, double) {
    // Moves that a pressed control leaves unhandled reach the picture as well: they move
    // nothing unless the press grabbed the window.
    if (button == 0)
        movingWindow_ = false;
    if (!movingWindow_)
        return;
    // The grabbed point follows the pointer on the screen: the window's own notion of where
    // it is lags behind a move until the window system confirms it, the pointer does not.
    move((PicMet->MouseGlobalPosition() - grabOffset_).toPoint());
}

void MetronomeForm::StayOnTopClick() {
    Commands::SetTopmost(this, Check2->isChecked() ? FlagTrue : FlagFalse);
    if (stayOnTopFocusesDummy_)
        dummy->setFocus();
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

void MetronomeForm::TapMouseUp() { dummy->setFocus(); }

void MetronomeForm::DrawWeightOnPicMet() {
    const int left = N32(SliderLeft);
    const int top = N32(SliderTop);
    BitBlt(PicMet->hDC(), left, top, WeightSize, WeightSize, PicSwingMask->hDC(), 0, 0, SRCAND);
    BitBlt(PicMet->hDC(), left, top, WeightSize, WeightSize, PicSwingSlider->hDC(), 0, 0, SRCPAINT);
}

void MetronomeForm::RunBeat() {
    Clock& clock = PlatformClock::Current();
    Stopped = FlagFalse;
    SwingPhase = 0;
    int previousSign = 1;
    int crossings = 0;
    double lastBeatTime = clock.Now();
    double lastFrameTime = clock.Now();
    const double runStart = lastFrameTime;
    ResetMeasuredTempo();

    PicSlider->hide();
    // What changed on the picture since it last reached the screen.
    QRect changed;
    auto drawLine = [&] {
        PicMet->Line(Point(PivotX, PivotY), Point(PendEndX, PendEndY), LineColor);
        changed |= QRectF(Point(PivotX, PivotY), Point(PendEndX, PendEndY)).normalized().toAlignedRect().adjusted(-3, -3, 3, 3);
    };
    auto weightSquare = [&] { return QRect(N32(SliderLeft), N32(SliderTop), WeightSize, WeightSize); };
    drawLine();
    QImage* picture = PicMet->hDC();
    BitBlt(PicSwingBack->hDC(), 0, 0, WeightSize, WeightSize, picture, N32(SliderLeft), N32(SliderTop), SRCCOPY);
    PicSwingBack->Refresh();
    drawLine();
    DrawWeightOnPicMet();
    PicMet->Refresh();

    double previousPosition = std::sin(SwingPhase * SwingFactor);
    double previousTimeSinceBeat = 0;
    const double presentEvery = 1000.0 / std::max(30.0, screen() ? screen()->refreshRate() : 60.0);
    double lastPresented = clock.Now();

    for (;;) {
        drawLine();
        const double position = std::sin(SwingPhase * SwingFactor);
        if (Sign(position) != previousSign) {
            crossings = std::min(crossings + 1, 3);
            previousSign = Sign(position);
            // Each position is paired with the moment its phase stands for, the frame time,
            // so the interpolated crossing is exact however long the frame took to draw and
            // to let events run.
            const double timeSinceBeat = lastFrameTime - lastBeatTime;
            lastBeatTime = lastFrameTime;
            if (timeSinceBeat != 0) {
                const double slope = position == previousPosition ? 0
                                                                  : (timeSinceBeat - previousTimeSinceBeat) /
                                                                        (position - previousPosition);
                const double interval = timeSinceBeat - position * slope;
                // Every crossing is placed where the pendulum passed the vertical, also the
                // one as it leaves at START: the first beat's interval is then measured from
                // START itself, not from the frame that saw the pendulum leave.
                lastBeatTime -= timeSinceBeat - interval;
                if (crossings > 2)
                    Beat(interval, lastBeatTime);
            }
        } else {
            previousTimeSinceBeat = lastFrameTime - lastBeatTime;
            previousPosition = position;
            // The wait lets events run: a STOP handled there ends the loop at once, before
            // this frame draws over the pendulum put at rest.
            clock.WaitUntil(clock.Now() + FrameWait);
            if (Stopped != FlagFalse)
                return;
            ShowMeasuredTempo();
        }

        // The picture shows the pendulum where it was one output latency ago, so that it
        // passes the vertical just as its beat sounds; until then it stands upright.
        const double shownSince = lastFrameTime - runStart - Mixer::OutputLatency;
        const double shown = shownSince < 0 ? 0 : std::sin((SwingPhase - PhaseRate * Mixer::OutputLatency) * SwingFactor);
        PendEndX = shown * PendAmplitude + PivotX;
        PendEndY = PivotY - std::sqrt(PendLength * PendLength - (PendEndX - PivotX) * (PendEndX - PivotX));
        BitBlt(picture, N32(SliderLeft), N32(SliderTop), WeightSize, WeightSize, PicSwingBack->hDC(), 0, 0, SRCCOPY);
        changed |= weightSquare();
        const double centreX = shown * WeightAmplitude + PivotX;
        SliderLeft = centreX - PicSlider->width() / 2.0;
        const double centreY = PivotY - std::sqrt(WeightRadius * WeightRadius - (centreX - PivotX) * (centreX - PivotX));
        SliderTop = centreY - PicSlider->height() / 2.0;
        BitBlt(PicSwingBack->hDC(), 0, 0, WeightSize, WeightSize, picture, N32(SliderLeft), N32(SliderTop), SRCCOPY);
        drawLine();
        DrawWeightOnPicMet();
        changed |= weightSquare();

        const double now = clock.Now();
        const double elapsed = now - lastFrameTime;
        lastFrameTime = now;
        SwingPhase += PhaseRate * elapsed;
        if (SwingPhase > 2 * Pi)
            SwingPhase -= 2 * Pi;

        // The picture reaches the screen at the screen's pace, not after every frame.
        if (now - lastPresented >= presentEvery) {
            PicMet->Refresh(changed);
            changed = QRect();
            lastPresented = now;
        }
        DoEvents();
        if (Stopped != FlagFalse)
            return;
    }
}

void MetronomeForm::closeEvent(QCloseEvent* event) {
    Stopped = FlagTrue;
    event->accept();
    EndProgram();
}
