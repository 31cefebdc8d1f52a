/*
 * Writes the wave header field by field, with the sizes worked out beforehand, then a sine that
 * fades by a factor of e every 200 frames.
 */
#include "TestWave.h"

#include <QDataStream>
#include <QFile>

#include <cmath>

bool WriteTestClick(const QString& path, int frames) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    // Two bytes a frame: 2205 frames give 4410 bytes, and 4446 as the RIFF size.
    const quint32 dataBytes = static_cast<quint32>(frames) * 2;
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(44100) << quint32(88200) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (int i = 0; i < frames; ++i)
        out << static_cast<qint16>(20000 * std::exp(-i / 200.0) * std::sin(i * 0.3));
    return out.status() == QDataStream::Ok;
}
