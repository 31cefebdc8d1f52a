#include "Program.h"

#include <QCoreApplication>
#include <QThread>

namespace {
std::function<void()>& Handler() {
    static std::function<void()> handler;
    return handler;
}

// Carries the end of the program from deep inside the start-up code out to main.
struct ProgramEnd {};
} // namespace

void EndProgram() {
    if (Handler()) {
        Handler()();
        return;
    }
    if (QThread::currentThread()->loopLevel() > 0) {
        QCoreApplication::exit(0);
        return;
    }
    throw ProgramEnd();
}

bool StartProgram(const std::function<void()>& start) {
    try {
        start();
    } catch (const ProgramEnd&) {
        return false;
    }
    return true;
}

void SetEndProgramHandler(std::function<void()> handler) {
    Handler() = std::move(handler);
}
