/*
 * Builds each drum sound from decaying sine partials, filtered noise or both, computed sample by
 * sample from the time since the attack. A method sizes its buffer with Frames, lets AddPartials
 * lay down the tonal part where there is one, then runs noise through filters and shapes it with
 * Decay. Noise sources and filters are local to each call, so a sound comes out the same however
 * often and in whatever order the methods are called. The object itself holds nothing but the
 * sample rate.
 */
#include "DrumKit.h"

#include "Biquad.h"
#include "Noise.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double twoPi = 2.0 * std::numbers::pi;

// `t` is in seconds but the time constant in milliseconds. The level is 1 at the start and falls
// to about 0.37 after one time constant: t = 0.009 with 9 ms gives exp(-1).
double Decay(double t, double timeConstantMs) {
    return std::exp(-t * 1000.0 / timeConstantMs);
}
} // namespace

DrumKit::DrumKit(double rate) : rate_(rate) {}

// Rounds to the nearest frame: 0.06 s at 44100 Hz are 2646 frames.
std::size_t DrumKit::Frames(double seconds) const {
    return static_cast<std::size_t>(std::lround(seconds * rate_));
}

// Adds to what `sound` already holds and never changes its length, so the buffer must have its
// final size before. The braced lists passed in follow the field order of Partial: frequency,
// amplitude, decay in ms, phase in radians.
void DrumKit::AddPartials(std::vector<float>& sound, const std::vector<Partial>& partials) const {
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const double t = static_cast<double>(i) / rate_;
        double sum = 0.0;
        for (const Partial& p : partials) {
            // The start phase lets a partial begin away from zero, which gives the sound its
            // attack in the very first sample.
            sum += p.amplitude * Decay(t, p.decayMs) * std::sin(twoPi * p.frequency * t + p.phase);
        }
        sound[i] += static_cast<float>(sum);
    }
}

std::vector<float> DrumKit::Klack() const {
    std::vector<float> sound(Frames(0.06));
    // The wooden body rings in a few stiff modes that die within milliseconds.
    AddPartials(sound, {{1480.0, 1.0, 9.0, 0.9},
                        {2330.0, 0.75, 6.5, 2.1},
                        {3910.0, 0.5, 4.0, 0.4},
                        {6150.0, 0.3, 2.2, 1.3}});
    // The knock itself: a burst of bright noise well under a millisecond long.
    Noise noise(0x4b4c41u);
    Biquad highPass = Biquad::HighPass(rate_, 2500.0, 0.7);
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const double t = static_cast<double>(i) / rate_;
        // The envelope is applied after the filter. The filter thus sees noise of steady strength,
        // and its own ringing cannot stretch the burst. With 0.35 ms the noise is down to 37 %
        // after some 15 samples at 44100 Hz.
        sound[i] += static_cast<float>(0.9 * Decay(t, 0.35)) * highPass.Process(noise.Next());
    }
    return sound;
}

std::vector<float> DrumKit::Bassdrum() const {
    std::vector<float> sound(Frames(0.45));
    Noise noise(0x42445255u);
    Biquad beaterTone = Biquad::BandPass(rate_, 3200.0, 0.8);
    double phase = 0.0;
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const double t = static_cast<double>(i) / rate_;
        // The head's pitch falls from 150 Hz to 50 Hz as its tension relaxes.
        const double frequency = 50.0 + 100.0 * Decay(t, 45.0);
        // The pitch changes all the time, so the phase is summed up step by step. Computing it as
        // frequency times `t` would apply the current pitch to all the time gone by and bend the
        // sweep.
        phase += twoPi * frequency / rate_;
        // tanh flattens the loud start and leaves the quiet end nearly a pure sine. Dividing by
        // tanh(1.6), about 0.92, brings a full swing at the start back to 1. The offset of 0.5
        // makes the first sample about 0.72 instead of almost nothing.
        const double body = std::tanh(1.6 * Decay(t, 170.0) * std::sin(phase + 0.5)) / std::tanh(1.6);
        // The band-pass lets only part of the noise's energy through, and the factor 3 raises what
        // is left.
        const double beater = 0.55 * Decay(t, 2.5) * beaterTone.Process(noise.Next() * 3.0f);
        sound[i] = static_cast<float>(body + beater);
    }
    return sound;
}

std::vector<float> DrumKit::Snare() const {
    std::vector<float> sound(Frames(0.4));
    AddPartials(sound, {{185.0, 0.65, 55.0, 0.6}, {332.0, 0.4, 35.0, 1.7}, {510.0, 0.15, 20.0, 0.2}});
    Noise noise(0x534e52u);
    Biquad highPass = Biquad::HighPass(rate_, 1400.0, 0.7);
    Biquad lowPass = Biquad::LowPass(rate_, 9000.0, 0.7);
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const double t = static_cast<double>(i) / rate_;
        // The wires buzz a little longer than the head sounds.
        const double wires = 0.8 * Decay(t, 95.0) + 0.5 * Decay(t, 8.0);
        // The two filters in a row keep roughly the band from 1400 to 9000 Hz.
        sound[i] += static_cast<float>(wires) * lowPass.Process(highPass.Process(noise.Next()));
    }
    return sound;
}

std::vector<float> DrumKit::HiHat() const {
    std::vector<float> sound(Frames(0.15));
    // Square waves at clashing frequencies give the metallic colour of two cymbals.
    const double squares[] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    Noise noise(0x484854u);
    Biquad bandPass = Biquad::BandPass(rate_, 10000.0, 0.9);
    Biquad highPass = Biquad::HighPass(rate_, 7000.0, 0.7);
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const double t = static_cast<double>(i) / rate_;
        double metal = 0.0;
        for (const double f : squares) {
            // The factor 1.7 shifts all six tones up together, so 800 becomes 1360 Hz. Zero counts
            // as positive, so at t = 0 all six waves stand at +1 and the sound starts at full
            // strength.
            metal += std::sin(twoPi * 1.7 * f * t) >= 0.0 ? 1.0 : -1.0;
        }
        // The 6 is the number of entries in `squares` and must change with it to keep the tonal
        // part within -1 to 1.
        const float source = static_cast<float>(metal / 6.0) + 0.8f * noise.Next();
        sound[i] = static_cast<float>(Decay(t, 22.0)) * highPass.Process(bandPass.Process(source));
    }
    return sound;
}

std::vector<float> DrumKit::HandClaps() const {
    std::vector<float> sound(Frames(0.35));
    Noise noise(0x434c50u);
    Biquad bandPass = Biquad::BandPass(rate_, 1150.0, 1.3);
    Biquad highPass = Biquad::HighPass(rate_, 600.0, 0.7);
    // The hands of a few people meet within a couple of hundredths of a second.
    const double claps[] = {0.0, 0.0095, 0.0185, 0.0265};
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const double t = static_cast<double>(i) / rate_;
        double envelope = 0.0;
        for (const double start : claps) {
            if (t >= start) {
                // The loudest clap counts rather than the sum, so the envelope never exceeds 1.
                // When the second clap starts at 9.5 ms the first has sunk to about 0.09, which
                // keeps the two apart to the ear.
                envelope = std::max(envelope, Decay(t - start, 4.0));
            }
        }
        // The tail hangs on the last entry of `claps`, which must stay the latest one. It starts
        // at 0.55, under the clap, and takes over about 2.6 ms later, when the faster decay has
        // dropped below it.
        if (t >= claps[3]) {
            envelope = std::max(envelope, 0.55 * Decay(t - claps[3], 55.0));
        }
        sound[i] = static_cast<float>(envelope) * bandPass.Process(highPass.Process(noise.Next()));
    }
    return sound;
}

std::vector<float> DrumKit::Crash() const {
    std::vector<float> sound(Frames(2.2));
    // Many inharmonic partials spread over the upper range, each with its own decay.
    Noise choice(0x435253u);
    std::vector<Partial> partials;
    for (int k = 0; k < 180; ++k) {
        // Brings the noise value from -1 to 1 into the range 0 to 1. Each partial takes three
        // values from `choice`, so another draw in this loop would change all partials after it.
        const double position = (choice.Next() + 1.0) / 2.0;
        // Spreads the partials evenly by pitch rather than by hertz: 0 gives 600 Hz, 0.5 about
        // 2683 Hz and 1 gives 12000 Hz.
        const double frequency = 600.0 * std::pow(20.0, position);
        // Amplitudes lie between 0.015 and 0.045. Decay times run from 1000 ms for the lowest
        // partial to 300 ms for the highest. A braced list is evaluated from left to right, so the
        // amplitude is drawn before the phase with every compiler.
        partials.push_back({frequency, 0.015 + 0.015 * (choice.Next() + 1.0),
                            300.0 + 700.0 * (1.0 - position), twoPi * (choice.Next() + 1.0)});
    }
    // By far the most work in the kit: 180 partials over 97020 frames at 44100 Hz are about 17
    // million sines.
    AddPartials(sound, partials);
    Noise noise(0x575348u);
    Biquad highPass = Biquad::HighPass(rate_, 2500.0, 0.6);
    Biquad lowPass = Biquad::LowPass(rate_, 13000.0, 0.7);
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const double t = static_cast<double>(i) / rate_;
        // The stick's hit flares up bright, then the wash rings on.
        const double wash = 1.4 * Decay(t, 25.0) + 0.9 * Decay(t, 600.0);
        sound[i] += static_cast<float>(wash) * lowPass.Process(highPass.Process(noise.Next()));
    }
    return sound;
}

std::vector<float> DrumKit::Sticks() const {
    std::vector<float> sound(Frames(0.05));
    AddPartials(sound, {{2470.0, 1.0, 5.5, 1.1},
                        {3690.0, 0.8, 3.8, 2.5},
                        {5230.0, 0.55, 2.6, 0.3},
                        {7840.0, 0.35, 1.6, 1.9}});
    Noise noise(0x53544bu);
    Biquad highPass = Biquad::HighPass(rate_, 4000.0, 0.7);
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const double t = static_cast<double>(i) / rate_;
        sound[i] += static_cast<float>(1.1 * Decay(t, 0.3)) * highPass.Process(noise.Next());
    }
    return sound;
}

std::vector<float> DrumKit::Triangel() const {
    // The slowest partial is still at about 16 % of its start level when the buffer ends, so the
    // sound needs a fade-out afterwards.
    std::vector<float> sound(Frames(0.48));
    // A bent steel rod rings in partials far from a harmonic series; the high ones fade first.
    AddPartials(sound, {{1210.0, 0.55, 260.0, 0.3},
                        {1785.0, 0.35, 230.0, 1.9},
                        {3340.0, 0.5, 210.0, 0.8},
                        {4470.0, 0.3, 180.0, 2.6},
                        {6530.0, 0.4, 150.0, 1.4},
                        {8860.0, 0.25, 120.0, 0.1},
                        {11470.0, 0.18, 90.0, 2.2},
                        {14150.0, 0.1, 60.0, 0.7}});
    Noise noise(0x545249u);
    Biquad highPass = Biquad::HighPass(rate_, 5000.0, 0.7);
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const double t = static_cast<double>(i) / rate_;
        sound[i] += static_cast<float>(0.8 * Decay(t, 0.6)) * highPass.Process(noise.Next());
    }
    return sound;
}
