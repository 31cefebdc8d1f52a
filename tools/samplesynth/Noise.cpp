#include "Noise.h"

Noise::Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}

float Noise::Next() {
    // xorshift32: small, fast and the same on every platform.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(static_cast<double>(state_) / 2147483647.5 - 1.0);
}
