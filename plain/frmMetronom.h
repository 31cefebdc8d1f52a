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
    // A whole tempo of the weight's scale, from the keys, the wheel or a screen reader: the
    // weight moves to it and carries the beat, at rest and while running.
    void SetWeightTempo(int tempo) override;
    // The number the tempo display shows, without its leading zeros.
    QString ShownTempo() const;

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
    // Names, descriptions and reading order for screen readers; Tab follows the reading order.
    void ShowToScreenReaders();
    void Check1MouseUp();
    // Clears the tempo display and prints the tempo with at least three digits.
    void PrintTempo(double tempo);
    // A tempo a person set: printed and announced to screen readers. The tempo the running loop
    // measures beat by beat is only printed.
    void ShowSetTempo(double tempo);

    double measuredTempo_ = 0;
    QString printedTempo_;
};

} // namespace Metronome
