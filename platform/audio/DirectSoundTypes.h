#pragma once

// The records and constants of the DirectSound calls that the program makes.

// Buffer capabilities.
constexpr long DSBCAPS_STATIC = 2;
constexpr long DSBCAPS_CTRLFREQUENCY = 32;
constexpr long DSBCAPS_CTRLPAN = 64;
constexpr long DSBCAPS_CTRLVOLUME = 128;

// Cooperative levels.
constexpr long DSSCL_NORMAL = 1;
constexpr long DSSCL_PRIORITY = 2;
constexpr long DSSCL_EXCLUSIVE = 3;
constexpr long DSSCL_WRITEPRIMARY = 4;

// Play flags: 0 plays once from the start.
constexpr long DSBPLAY_LOOPING = 1;

constexpr int WAVE_FORMAT_PCM = 1;

struct WAVEFORMATEX {
    int nFormatTag = 0;
    int nChannels = 0;
    long lSamplesPerSec = 0;
    int nBitsPerSample = 0;
    int nBlockAlign = 0;
    long lAvgBytesPerSec = 0;
};

struct DSBUFFERDESC {
    long lFlags = 0;
    long lBufferBytes = 0;
    WAVEFORMATEX fxFormat;
};
