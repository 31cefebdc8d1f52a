#pragma once

// DirectSound's level scales, in hundredths of a decibel. The functions are pure: any thread.
namespace Decibels {
constexpr long VolumeMin = -10000;
constexpr long VolumeMax = 0;
constexpr long PanLeft = -10000;
constexpr long PanRight = 10000;

// Gain of a volume from VolumeMin to VolumeMax: 10^(volume / 2000); VolumeMin is silence.
float VolumeGain(long volume);

struct ChannelGains {
    float left;
    float right;
};

// A pan lowers the opposite channel by |pan| hundredths of a decibel: PanLeft silences the
// right channel, PanRight the left one, 0 leaves both at full level.
ChannelGains PanGains(long pan);

// Both: the channel gains of a voice at this volume and pan.
ChannelGains VoiceGains(long volume, long pan);
} // namespace Decibels
