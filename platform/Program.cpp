#include "Program.h"

#include <cstdlib>

namespace {
std::function<void()>& Handler() {
    static std::function<void()> handler;
    return handler;
}
} // namespace

void EndProgram() {
    if (Handler()) {
        Handler()();
        return;
    }
    std::exit(0);
}

void SetEndProgramHandler(std::function<void()> handler) { Handler() = std::move(handler); }
