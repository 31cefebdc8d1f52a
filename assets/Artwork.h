#pragma once

#include <QIcon>
#include <QImage>

// The pictures of both windows, compiled into the programs. Every function returns a new image
// in QImage::Format_RGB32; the window pictures are opaque, black where nothing is drawn.
namespace Artwork {

// Sonteva, the extended window.

// The open wooden frame on its base, 308 x 506; the pivot is at (154, 350).
QImage MetronomeFrame();
// The weight at rest, 32 x 32, with the grey (120, 120, 120) rod in the columns 14 to 18.
QImage Weight();
// The swinging weight, 32 x 32: pure black wherever SwingWeightMask() is white.
QImage SwingWeight();
// The swinging weight's silhouette, 32 x 32: pure black on pure white.
QImage SwingWeightMask();
// The pivot plate, 84 x 22, laid over the frame at (108, 342).
QImage PivotPlate();
// The maker's lettering, 240 x 60.
QImage Logo();
// A bar editor tile, 23 x 30, for the beats 1 to 8; a null image for any other beat.
QImage BeatTile(int n, bool on);
// Sonteva's icon on black, size x size; drawn at 16, 32, 48, 64, 128 and 256, scaled from the
// next larger drawing for other sizes; a null image for a size below 1.
QImage ProgramIcon(int size);
// Sonteva's icon at every drawn size, with its transparent corners, for the window.
QIcon ProgramIconSet();

// Metronome, the plain window.

// The closed wooden body on its blue ground, 308 x 506; the pivot is at (154, 350).
QImage PlainBody();
// The pivot plate, 84 x 22, laid over the body at (108, 342).
QImage PlainPivotPlate();
// A beat lamp, 20 x 20: red or blue; either fits at (92, 375) and at (200, 375).
QImage Lamp(bool red);
// Metronome's icon on black, with the sizes as ProgramIcon().
QImage PlainProgramIcon(int size);
// Metronome's icon at every drawn size, with its transparent corners, for the window.
QIcon PlainProgramIconSet();

} // namespace Artwork
