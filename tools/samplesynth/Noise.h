#pragma once

#include <cstdint>

// White noise from a fixed seed, so that every run of the generator makes the same samples.
class Noise {
public:
    explicit Noise(std::uint32_t seed);

    // The next value, evenly spread over -1 to 1.
    float Next();

private:
    std::uint32_t state_;
};
