#pragma once

#include "Image.h"
#include "MetronomeForm.h"

namespace Metronome {

// The plain metronome's window: the whole window is the instrument, with the tempo display,
// two beat lamps, START and TAP on its body.
class frmMetronom : public MetronomeForm {
    Q_OBJECT

public:
    // Builds every control at its place and runs the load handler: topmost.
    frmMetronom();

    // Puts the pendulum at rest with the weight at tempo 120.
    void FirstRun();

    // False: left lamp blue, right lamp red; True: the other way round.
    Flag BeatLight = FlagFalse;

    Surface* picBPM;
    Image* Image1;
    Image* Image2;
    Image* PicBlue;
    Image* PicRed;

protected:
    BeatMark DecideBeat(const Cue& cue) override;
    void RewindBar(const BeatMark&) override {}
    void ShowBeat(const BeatMark& mark, double interval) override;
    void ShowMeasuredTempo() override;
    void ResetMeasuredTempo() override;
    void ShowWeightTempo() override;
    void ShowNewestTap(const QListWidgetItem* newest) override;
    void ApplyTapAverage(double average) override;
    void StepTempo(int step) override;

private:
    void Layout();
    void Check1MouseUp();
    // Clears the tempo display and prints the tempo with at least three digits.
    void PrintTempo(double tempo);
    // A whole tempo of the weight's scale from the keys or the wheel: the weight moves to it,
    // at rest and while running, and the beat follows.
    void SetTempo(int tempo);

    double measuredTempo_ = 0;
    QString printedTempo_;
};

} // namespace Metronome
