#pragma once

#include <cstddef>
#include <vector>

// Synthesises the percussion samples of the library, each starting with its attack at the
// first sample. Values are not yet normalised.
class DrumKit {
public:
    explicit DrumKit(double rate);

    // The metronome's own click: a crisp knock on a small wooden box.
    std::vector<float> Klack() const;
    // A pitch sweep from about 150 Hz down to 50 Hz under a beater click.
    std::vector<float> Bassdrum() const;
    // A drum head tone with the rattle of the snare wires.
    std::vector<float> Snare() const;
    // A closed hi-hat: metallic partials and bright noise, short.
    std::vector<float> HiHat() const;
    // Several hands clapping a little apart, with a short room tail.
    std::vector<float> HandClaps() const;
    // A long metallic wash of a crash cymbal.
    std::vector<float> Crash() const;
    // Two drumsticks struck together: higher and drier than the click.
    std::vector<float> Sticks() const;
    // A struck triangle: many inharmonic high partials ringing.
    std::vector<float> Triangel() const;

private:
    // A decaying partial: amplitude, frequency, decay time and start phase.
    struct Partial {
        double frequency;
        double amplitude;
        double decayMs;
        double phase;
    };

    std::size_t Frames(double seconds) const;
    void AddPartials(std::vector<float>& sound, const std::vector<Partial>& partials) const;

    double rate_;
};
