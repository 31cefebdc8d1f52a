/*
 * Records the end in one flag, which StartProgram clears, and also leaves the event loop when one
 * is running.
 */
#include "Program.h"

#include <QCoreApplication>
#include <QThread>

namespace {
bool ended = false;
} // namespace

void EndProgram() {
    ended = true;
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

bool ProgramEnded() {
    return ended;
}

bool StartProgram(const std::function<void()>& start) {
    ended = false;
    start();
    return !ended;
}
