/*
 * Turns hundredths of a decibel into linear gains; a voice's volume gain multiplies both of its
 * pan gains.
 */
#include "audio/Decibels.h"

#include <cmath>

namespace {
// The end of the scale is silence, not -100 dB.
float Attenuation(long hundredths) {
    if (hundredths <= -10000)
        return 0.0f;
    // 100 hundredths times the 20 of amplitude decibels make 2000: -600 gives 10^-0.3, about 0.5.
    return static_cast<float>(std::pow(10.0, static_cast<double>(hundredths) / 2000.0));
}
} // namespace

float Decibels::VolumeGain(long volume) {
    return Attenuation(volume);
}

Decibels::ChannelGains Decibels::PanGains(long pan) {
    if (pan < 0)
        return {1.0f, Attenuation(pan)};
    return {Attenuation(-pan), 1.0f};
}

Decibels::ChannelGains Decibels::VoiceGains(long volume, long pan) {
    const float gain = VolumeGain(volume);
    const ChannelGains channels = PanGains(pan);
    return {gain * channels.left, gain * channels.right};
}
