// The program's start: the splash first, the main window from its timer.
#pragma once

#include <functional>

class QWidget;

namespace tvk58 {

// True while the splash may run its timer; the splash clears it when it hands over.
extern bool SplashActive;

// Shows the splash, not modal, and returns. makeMain builds the main window at the hand-over; the
// program then runs on window and timer events and ends when its last window has closed.
void Main(std::function<QWidget*()> makeMain);

} // namespace tvk58
