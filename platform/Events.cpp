/*
 * Processes the calling thread's pending events, whose handlers run before it returns.
 */
#include "Events.h"

#include <QCoreApplication>

void DoEvents() { QCoreApplication::processEvents(); }
