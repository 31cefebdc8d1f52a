#pragma once

#include "StdPicture.h"

#include <QIcon>
#include <QImage>

// The pictures of both windows, compiled into the programs. The window pictures come at any
// device pixel ratio (StdPicture::At), in QImage::Format_RGB32, opaque, black where nothing is
// drawn, with the size given here in logical pixels times the ratio, rounded up. They are drawn at
// the ratios 1, 1.5 and 2; another ratio takes the drawing of the nearest ratio above it (2 above
// 2), smoothly scaled.
namespace Artwork {

// Sonteva, the extended window.

// The open wooden frame on its base, 308 x 506; the pivot is at (154, 350).
StdPicture MetronomeFrame();
// The weight at rest, 32 x 32, over the grey (120, 120, 120) rod: the rod covers the device
// pixels that the window's 5-pixel pendulum line through x = 154 covers when the weight rests at
// x = 138 (DeviceLayer::XorLine), at 1x the columns 14 to 18.
StdPicture Weight();
// The swinging weight, 32 x 32: pure black wherever SwingWeightMask() is white, at every ratio.
StdPicture SwingWeight();
// The swinging weight's silhouette, 32 x 32: pure black on pure white, at every ratio.
StdPicture SwingWeightMask();
// The pivot plate, 84 x 22, laid over the frame at (108, 342).
StdPicture PivotPlate();
// The maker's lettering, 240 x 60.
StdPicture Logo();
// A bar editor tile, 23 x 30, for the beats 1 to 8; a null picture for any other beat.
StdPicture BeatTile(int n, bool on);
// Sonteva's icon on black, size x size; drawn at 16, 32, 48, 64, 128 and 256, scaled from the
// next larger drawing for other sizes; a null image for a size below 1.
QImage ProgramIcon(int size);
// Sonteva's icon at every drawn size, with its transparent corners, for the window.
QIcon ProgramIconSet();

// Metronome, the plain window.

// The closed wooden body on its blue ground, 308 x 506; the pivot is at (154, 350).
StdPicture PlainBody();
// The pivot plate, 84 x 22, laid over the body at (108, 342).
StdPicture PlainPivotPlate();
// A beat lamp, 20 x 20: red or blue; either fits at (92, 375) and at (200, 375).
StdPicture Lamp(bool red);
// Metronome's icon on black, with the sizes as ProgramIcon().
QImage PlainProgramIcon(int size);
// Metronome's icon at every drawn size, with its transparent corners, for the window.
QIcon PlainProgramIconSet();

} // namespace Artwork
