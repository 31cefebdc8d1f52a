#pragma once

#include <string>
#include <vector>

// Finishing and storing of library samples: mono, 16-bit wave files.
namespace SampleFile {
// `sound` with everything before its onset and after its last audible sample cut away (both
// found at 1 % of its peak), a raised-cosine fade over its last `fadeMs`, and its peak set
// to `peakDb` dBFS.
std::vector<float> Finished(std::vector<float> sound, double rate, double peakDb, double fadeMs);

// Reads a mono wave file; false when it cannot be read or is not mono.
bool Read(const std::string& path, std::vector<float>& sound, double& rate);

// Writes `sound` as a 16-bit mono wave file; false when it cannot be written.
bool Write(const std::string& path, const std::vector<float>& sound, double rate);
} // namespace SampleFile
