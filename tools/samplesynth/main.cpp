// samplesynth: makes the percussion samples of the library and finishes recorded ones.
//   samplesynth drums FOLDER                       writes the eight percussion samples
//   samplesynth finish IN.wav OUT.wav PEAK_DB MAX_MS
//                                                  trims, fades and normalises a mono take;
//                                                  fails when it stays longer than MAX_MS

#include "DrumKit.h"
#include "SampleFile.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {
// Holds for the synthesised drums only; a finished take keeps the rate of its own file.
constexpr double rate = 44100.0;
constexpr double peakDb = -1.0;

struct Instrument {
    const char* name;
    // Holds a pointer to a const method of DrumKit and is called with the kit as its argument.
    std::function<std::vector<float>(const DrumKit&)> make;
    double fadeMs;
};

// Makes the sounds one by one and stops with 1 at the first that cannot be written; those written
// before it stay on disk. The folder must exist already.
int MakeDrums(const std::string& folder) {
    const DrumKit kit(rate);
    const Instrument instruments[] = {
        {"Klack", &DrumKit::Klack, 15.0},          {"Bassdrum", &DrumKit::Bassdrum, 120.0},
        {"Snare", &DrumKit::Snare, 120.0},         {"HiHat", &DrumKit::HiHat, 50.0},
        {"HandClaps", &DrumKit::HandClaps, 100.0}, {"Crash", &DrumKit::Crash, 600.0},
        {"Sticks", &DrumKit::Sticks, 15.0},        {"Triangel", &DrumKit::Triangel, 150.0},
    };
    for (const Instrument& instrument : instruments) {
        const std::string path = folder + "/" + instrument.name + ".wav";
        const std::vector<float> sound =
            SampleFile::Finished(instrument.make(kit), rate, peakDb, instrument.fadeMs);
        if (!SampleFile::Write(path, sound, rate)) {
            std::fprintf(stderr, "samplesynth: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s: %.0f ms\n", path.c_str(), static_cast<double>(sound.size()) * 1000.0 / rate);
    }
    return 0;
}

// Trims first and measures afterwards, so silence around the hit does not count towards `maxMs`.
// `out` is not touched when the take cannot be read or is too long.
int Finish(const std::string& in, const std::string& out, double targetDb, double maxMs) {
    std::vector<float> sound;
    double inRate = 0.0;
    if (!SampleFile::Read(in, sound, inRate)) {
        std::fprintf(stderr, "samplesynth: cannot read %s as a mono wave file\n", in.c_str());
        return 1;
    }
    // Recorded takes get a short fade of 20 ms, whatever their length.
    sound = SampleFile::Finished(sound, inRate, targetDb, 20.0);
    // Uses the rate of the file read: 2205 samples at 44100 Hz are 50 ms.
    const double lengthMs = static_cast<double>(sound.size()) * 1000.0 / inRate;
    if (lengthMs > maxMs) {
        std::fprintf(stderr, "samplesynth: %s lasts %.0f ms, more than %.0f ms\n", in.c_str(), lengthMs,
                     maxMs);
        return 1;
    }
    if (!SampleFile::Write(out, sound, inRate)) {
        std::fprintf(stderr, "samplesynth: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s: %.0f ms\n", out.c_str(), lengthMs);
    return 0;
}
} // namespace

// Chooses the job by the first argument and the exact number of arguments, the command word
// included: two for `drums`, five for `finish`. Everything else prints the usage and exits with 2,
// while a job that fails exits with 1.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "drums") {
        return MakeDrums(args[1]);
    }
    if (args.size() == 5 && args[0] == "finish") {
        return Finish(args[1], args[2], std::atof(args[3].c_str()), std::atof(args[4].c_str()));
    }
    std::fprintf(stderr, "usage: samplesynth drums FOLDER\n"
                         "       samplesynth finish IN.wav OUT.wav PEAK_DB MAX_MS\n");
    return 2;
}
