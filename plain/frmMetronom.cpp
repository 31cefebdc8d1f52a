/*
 * Lays out the plain metronome's window and keeps its display, lamps and START button in step with
 * the beat, which reaches it through the overridden methods of MetronomeForm. A beat comes in two
 * parts: DecideBeat hands out its sound ahead of time, and ShowBeat swaps the lamps and prints the
 * tempo measured from the interval. Tempos a person sets come through ApplyTapAverage and
 * SetWeightTempo, which move the weight as well as the display. Both ways end in PrintTempo, where
 * the digits are drawn and remembered for screen readers.
 */
#include "frmMetronom.h"

#include "Accessibility.h"
#include "AppModul.h"
#include "Artwork.h"
#include "Commands.h"
#include "ControlLook.h"

#include <algorithm>
#include <cmath>

namespace Metronome {

namespace {
void SetColors(QWidget* widget, const QColor& background, const QColor& text) {
    SetBackground(widget, background);
    SetTextColor(widget, text);
}

void SetUpTapLabel(QLabel* label, QRect geometry, const QString& caption, Qt::Alignment alignment,
                   double points) {
    label->setGeometry(geometry);
    label->setText(caption);
    label->setAlignment(alignment | Qt::AlignTop);
    label->setFont(PixelFont(points, true));
    SetTextColor(label, QColor(0, 0, 64));
    label->hide();
}

// The tempo with at least three digits: "022", "120".
QString ThreeDigits(double tempo) {
    // The width of 3 is a minimum and the rounding comes first: 21.7 gives "022", 119.6 gives
    // "120".
    return QStringLiteral("%1").arg(static_cast<long long>(std::round(tempo)), 3, 10, QLatin1Char('0'));
}
} // namespace

frmMetronom::frmMetronom()
    : MetronomeForm(QSize(308, 508), 300), picBPM(new Surface(PicMet)), Image1(new Image(PicMet)),
      Image2(new Image(PicMet)), PicBlue(new Image(this)), PicRed(new Image(this)) {
    Layout();
    connect(Check1, &CheckBoxButton::MouseUp, this, &frmMetronom::Check1MouseUp);
    // The sound of a beat is decided ahead; a new one is heard from the next beat that can
    // still have it.
    connect(Combo1, &QComboBox::editTextChanged, this, &frmMetronom::BeatSettingsChanged);
    keysAndWheel_->AddWheelArea(picBPM);
    Commands::SetTopmost(this, FlagTrue);
}

void frmMetronom::Layout() {
    setWindowTitle(QStringLiteral("Tiktavo Metronom"));
    // A tool window has no taskbar button.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowIcon(Artwork::PlainProgramIconSet());

    PicMet->setGeometry(0, 0, 308, 508);
    PicMet->SetPicture(Artwork::PlainBody());
    // A change of parent moves a widget to the new parent's corner, so this has to come before the
    // geometry below. PicMet starts at the window's corner, so the coordinates count from there
    // for both.
    for (QWidget* control :
         std::initializer_list<QWidget*>{Combo1, Check2, Label1, Label2, Label3, Check1, Tap})
        control->setParent(PicMet);

    Combo1->setGeometry(215, 7, 85, 23);
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setFont(PixelFont(9, true));
    SetColors(Combo1, Qt::black, QColor(192, 255, 192));
    // The same name is the fallback in DecideBeat when the field is empty; change the two
    // together.
    Combo1->setEditText(QStringLiteral("Klack"));
    Check2->setGeometry(250, 42, 13, 14);
    Check2->setChecked(true);
    Check2->setToolTip(QStringLiteral("Immer im Vordergrund"));
    SetIndicatorFace(Check2);
    PicSlider->setGeometry(136, 133, 32, 32);
    PicSlider->SetPicture(Artwork::Weight());
    Picture5->setGeometry(108, 342, 84, 22);
    Picture5->SetBackColor(QColor(128, 64, 0));
    Picture5->SetPicture(Artwork::PlainPivotPlate());
    picBPM->setGeometry(132, 368, 47, 32);
    picBPM->SetSunkenBorder(true);
    picBPM->SetBackColor(Qt::black);
    picBPM->SetForeColor(QColor(0, 255, 0));
    picBPM->SetFont(PixelFont(18, true));
    // Left lamp from Lamp(false), right lamp from Lamp(true): this is the state that BeatLight's
    // starting value FlagFalse stands for.
    Image1->setGeometry(92, 375, 20, 20);
    Image1->SetPicture(Artwork::Lamp(false));
    Image2->setGeometry(200, 375, 20, 20);
    Image2->SetPicture(Artwork::Lamp(true));
    SetUpTapLabel(Label2, {170, 421, 13, 17}, QStringLiteral("<"), Qt::AlignRight, 11.25);
    SetUpTapLabel(Label1, {182, 421, 49, 17}, QStringLiteral("120"), Qt::AlignHCenter, 9.75);
    SetUpTapLabel(Label3, {230, 420, 13, 17}, QStringLiteral(">"), Qt::AlignLeft, 11.25);
    Check1->setGeometry(68, 439, 77, 26);
    Check1->setText(QStringLiteral("START"));
    Check1->setFont(PixelFont(14.25));
    SetColors(Check1, Qt::black, QColor(255, 255, 0));
    Check1->setToolTip(QStringLiteral("Leertaste = Start / Stop"));
    Tap->setGeometry(168, 439, 77, 26);
    Tap->setText(QStringLiteral("TAP"));
    Tap->setToolTip(QStringLiteral("Rechtsklick = Reset\nTaste T = Tap"));
    Tap->setFont(PixelFont(14.25));
    SetColors(Tap, Qt::black, QColor(0, 255, 255));
    SetDisabledTextColor(Tap, QColor(96, 96, 96));

    // Helpers beyond the right edge.
    Picture3->setGeometry(327, 303, 83, 25);
    Picture3->SetSunkenBorder(true);
    Picture3->SetBackColor(palette().color(QPalette::Button));
    PicInitSlider->setGeometry(332, 124, 32, 32);
    PicInitSlider->SetPicture(Artwork::Weight());
    PicSwingSlider->setGeometry(332, 164, 32, 32);
    PicSwingSlider->SetPicture(Artwork::SwingWeight());
    PicSwingMask->setGeometry(332, 206, 32, 32);
    PicSwingMask->SetPicture(Artwork::SwingWeightMask());
    PicSwingBack->setGeometry(331, 247, 32, 32);
    dummy->setGeometry(377, 16, 13, 13);
    File1->setGeometry(423, 20, 108, 110);
    File1->SetPattern(QStringLiteral("*.wav"));
    Text2->setGeometry(466, 227, 57, 19);
    Text2->setText(QStringLiteral("0"));
    List1->setGeometry(463, 249, 65, 212);
    // PicBlue and PicRed stay hidden and serve as stores: ShowBeat and Check1MouseUp copy their
    // pictures into the two visible lamps.
    PicBlue->setGeometry(467, 204, 20, 20);
    PicBlue->SetPicture(Artwork::Lamp(false));
    PicBlue->hide();
    PicRed->setGeometry(499, 204, 20, 20);
    PicRed->SetPicture(Artwork::Lamp(true));
    PicRed->hide();

    ShowToScreenReaders();
}

void frmMetronom::ShowToScreenReaders() {
    PicMet->setAccessibleName(QStringLiteral("Metronom"));
    Combo1->setAccessibleDescription(QStringLiteral("Klang"));
    Check2->setAccessibleName(QStringLiteral("immer im Vordergrund"));
    // The tempo display's digits are printed into a picture: it reads as the tempo.
    ShowAsText(picBPM, [this] { return ShownTempo(); });
    picBPM->setAccessibleDescription(QStringLiteral("Schläge pro Minute"));
    // The lamps are pictures of their own drawing.
    ShowAsGraphic(Image1);
    ShowAsGraphic(Image2);
    Image1->setAccessibleName(QStringLiteral("Schlaglampe links"));
    Image2->setAccessibleName(QStringLiteral("Schlaglampe rechts"));
    SetReadingOrder(this, {PicMet});
    SetReadingOrder(PicMet,
                    {Combo1, Check2, PicSlider, Image1, picBPM, Image2, Label2, Label1, Label3, Check1, Tap});
}

QString frmMetronom::ShownTempo() const {
    // Going through a number drops the leading zeros: "022" reads as 22. Before the first print
    // the text is empty and this gives 0.
    return QString::number(printedTempo_.toInt());
}

void frmMetronom::FirstRun() {
    SetBackground(this, Qt::black);
    SetUpPendulum();
    // Printed without ShowSetTempo, so the tempo at start-up is not announced as if a person had
    // set it.
    PrintTempo(WeightTempo());
    ShowPendulumAtRest();
}

void frmMetronom::PrintTempo(double tempo) {
    // The running loop shows the tempo on every frame; printing the same digits again
    // would only cost a repaint.
    const QString digits = ThreeDigits(tempo);
    // While running, 119.6 and 120.4 both give "120", and the second returns here. With Stopped at
    // FlagTrue the display is drawn again even for equal digits.
    if (digits == printedTempo_ && Stopped != FlagTrue)
        return;
    printedTempo_ = digits;
    picBPM->Cls();
    picBPM->Print(printedTempo_);
    picBPM->Refresh();
}

void frmMetronom::ShowSetTempo(double tempo) {
    // Printing comes first because it sets printedTempo_, from which ShownTempo answers a screen
    // reader; announced earlier, the display would still read as the old tempo.
    PrintTempo(tempo);
    AnnounceName(picBPM);
    AnnounceTempo(static_cast<int>(std::lround(tempo)), QString());
}

void frmMetronom::Check1MouseUp() {
    HandFocusToDummy();
    // The caption is the button's state: START means at rest. The text set in Layout and in the
    // two branches must therefore match this comparison to the letter, or the button stops
    // toggling.
    if (Check1->text() == QStringLiteral("START")) {
        SetColors(Check1, QColor(255, 0, 0), Qt::white);
        Check1->setText(QStringLiteral("STOP"));
        Tap->setEnabled(false);
        ResetTap();
        RunBeat();
    } else {
        SetColors(Check1, Qt::black, QColor(255, 255, 0));
        Check1->setText(QStringLiteral("START"));
        Tap->setEnabled(true);
        // Lamps and BeatLight go back to their starting state together, so the next run's first
        // beat again turns the left lamp red. Resetting one without the other would make that beat
        // show no change.
        Image1->SetPicture(PicBlue->Picture());
        Image2->SetPicture(PicRed->Picture());
        BeatLight = FlagFalse;
        Stopped = FlagTrue;
        ShowPendulumAtRest();
    }
    AnnounceRun();
}

BeatMark frmMetronom::DecideBeat(const Cue& cue) {
    // The field is read anew for each beat, so typed names count as well as listed ones. A name
    // without a wave file in the sound folder leaves the beat silent, while the lamps still
    // change.
    const QString text = Combo1->currentText();
    AppModul::PlayWave(text.isEmpty() ? QStringLiteral("Klack") : text, cue);
    // The mark stays empty because ShowBeat needs nothing from it: the lamps alternate by
    // BeatLight alone.
    return {};
}

void frmMetronom::ShowBeat(const BeatMark&, double interval) {
    if (BeatLight == FlagFalse) {
        Image1->SetPicture(PicRed->Picture());
        Image2->SetPicture(PicBlue->Picture());
        BeatLight = FlagTrue;
    } else {
        Image1->SetPicture(PicBlue->Picture());
        Image2->SetPicture(PicRed->Picture());
        BeatLight = FlagFalse;
    }
    // The interval is in milliseconds and must be above zero: 500 gives 60000 / 500 = 120 beats a
    // minute.
    measuredTempo_ = 60000 / interval;
    PrintTempo(measuredTempo_);
}

void frmMetronom::ShowMeasuredTempo() {
    // Prints the last value kept, so between beats the digits stay equal and PrintTempo skips the
    // repaint.
    PrintTempo(measuredTempo_);
}

void frmMetronom::ResetMeasuredTempo() {
    // Zero stands for nothing measured yet; printed, it would show as "000". ShowBeat, or
    // SetWeightTempo during a run, replaces it.
    measuredTempo_ = 0;
}

void frmMetronom::ShowWeightTempo() {
    ShowSetTempo(WeightTempo());
}

void frmMetronom::ShowNewestTap(const QListWidgetItem* newest) {
    // Without a newest tap the label keeps its last text.
    if (newest)
        Label1->setText(newest->text());
}

void frmMetronom::ApplyTapAverage(double average) {
    // The weight's scale ends at 22 and 275: a tempo beyond it is taken to the nearest end,
    // which is what the metronome will then play.
    const double tempo = std::clamp(std::round(Round2(average)), double(LowestTempo), double(HighestTempo));
    ShowSetTempo(tempo);
    GetSldrTop(tempo);
}

// Steps count from the weight's tempo and not from the display, which during a run shows a
// measured tempo that may differ from the one set.
void frmMetronom::StepTempo(int step) {
    // At rest the weight's top is whole and shows a whole tempo of the scale.
    SetWeightTempo(SteppedTempo(WholeWeightTempo(), step));
}

void frmMetronom::SetWeightTempo(int tempo) {
    // The weight carries the beat, at rest and while running alike.
    GetSldrTop(tempo);
    // During a run ShowMeasuredTempo prints this value again; left at the old tempo, it would
    // overwrite the new digits until the next beat is measured.
    if (Stopped != FlagTrue)
        measuredTempo_ = tempo;
    ShowSetTempo(tempo);
}

} // namespace Metronome
