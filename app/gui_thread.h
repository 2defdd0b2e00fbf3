// Binds the platform's GUI-thread services to the Qt event loop: work that
// other threads hand to the GUI thread (an animation painter's paint steps)
// is run from the event loop as soon as it is queued, and the platform's
// message pump processes Qt's pending events.
#pragma once

// Call once on the GUI thread after the QApplication exists.
void InstallGuiThreadHooks();
