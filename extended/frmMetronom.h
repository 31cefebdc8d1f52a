#pragma once

#include "Fader.h"
#include "Image.h"
#include "MetronomeForm.h"

#include <array>

namespace Sonteva {

// The extended metronome's window: the pendulum on the left, tempo and bar controls in the
// middle, the beat number with TAP and START on the right.
class frmMetronom : public MetronomeForm {
    Q_OBJECT

public:
    // Builds every control at its place and runs the load handler: topmost, black, centred.
    frmMetronom();

    // Starts the sound, fills the presets, sets the start pattern of the bar and puts the
    // pendulum at rest with the weight at tempo 120; returns at once when starting the sound
    // ended the program.
    void FirstRun();
    // The Italian tempo word for a tempo; empty for 0 and below.
    static QString Tempowort(const qint16& iTempo);
    // The weight carries the beat rate, so a tempo set anywhere moves the weight: the display
    // and the beat always agree, at rest and while running.
    void SetWeightTempo(int tempo) override;

    qint16 Tempo = 0;
    qint16 BeatsPerBar = 0;
    std::array<Flag, 17> BeatCells{};
    std::array<Flag, 17> SnareCells{};
    qint16 BarPos = 0;

    Surface* Picture1;
    QLabel* Label5 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* lblTempo = nullptr;
    std::array<QPushButton*, 4> cmdTempo{};
    Surface* picBPM;
    QLabel* lblBPM = nullptr;
    Fader* Fader1;
    QLabel* lblBt = nullptr;
    QLabel* lblBeats = nullptr;
    Fader* Fader2;
    QCheckBox* chkAccent;
    QLabel* Label7 = nullptr;
    QComboBox* cboPresets;
    std::array<Image*, 8> imgBeat{};
    QFrame* shpBeat;
    std::array<Image*, 8> imgSnare{};
    QLabel* Label6 = nullptr;
    QLabel* Label9 = nullptr;
    QComboBox* Combo2;
    QComboBox* Combo3;
    Surface* picBeat;
    QLabel* lblBeat = nullptr;
    std::array<Image*, 8> imgBeatOff{};
    std::array<Image*, 8> imgBeatOn{};

protected:
    BeatMark DecideBeat(const Cue& cue) override;
    void RewindBar(const BeatMark& mark) override;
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
    void LoadHandler();
    void Check1MouseDown();
    void cmdTempoClick(int index);
    void Fader1Scrolling();
    void Fader2Scrolling();
    void cboPresetsClick();
    void ToggleCell(std::array<Flag, 17>& cells, std::array<Image*, 8>& row, int index);
    // Shows a tempo in the number, the word and the fader.
    void ShowTempo(int tempo);

    qint16 measuredTempo_ = 0;
};

} // namespace Sonteva
