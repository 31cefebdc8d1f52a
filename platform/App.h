#pragma once

#include <QString>

// What the running program knows about itself.
namespace App {
// Keeps the whole command line for Command. The toolkit itself is given only the program's
// name, so that its own options cannot change the program.
void SetArguments(int argc, char** argv);
// The folder that holds the program file, without a trailing separator.
QString Path();
// The program file's name without folder and extension.
QString EXEName();
// The command-line arguments after the program name, joined by spaces.
QString Command();
// True when another instance of this program already runs; that instance has then been asked
// to restore and raise its window. The first call takes a lock in InstanceFolder that this
// instance then holds until the event loop ends, and from then on answers later starts by
// raising its own windows. When no lock can be made, or what is in its place cannot be
// trusted, the program runs unguarded and says why on stderr.
bool PrevInstance();
// The user's home folder: HOME, or without it the one the password database gives; empty
// when neither names one.
QString HomeFolder();
// The folder of the single-instance lock: the user's runtime folder where it is the user's own
// and no one else may write in it, or else a folder of the program's own in the user's cache
// folder, made open to the user alone when missing. No folder's mode is ever changed, and
// nothing is made outside a folder of the user's own. Empty, with the reason in `problem`,
// when there is no such folder.
QString InstanceFolder(QString& problem);
// Chooses the window system before the toolkit starts. In a Wayland session a window that is
// to stay on top goes to the X11 server beside it (XWayland), where a window can be kept above
// the others and placed by the program; without that server it stays on Wayland. A platform that
// the user chose (QT_QPA_PLATFORM) is left alone.
void ChooseWindowSystem(bool staysOnTop);
// Before the toolkit starts: on an X11 server the pictures go over the connection rather than
// through shared memory, unless the user chose (QT_XCB_NO_MITSHM). A running metronome hands
// the server a few small boxes a frame; through shared memory each frame first waits for the
// server to finish reading the last one, and the server answers each with an event: two
// wake-ups a frame that cost more than copying the boxes.
void ChooseDrawingTransport();
} // namespace App
