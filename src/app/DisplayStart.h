#pragma once
#include <QApplication>
#include <memory>

// Starts Qt's application object on the display the environment names. Where there is
// none to start on (no DISPLAY or WAYLAND_DISPLAY, a display that does not answer, a
// platform Qt cannot load), Qt would abort the process with a page about reinstalling;
// instead the start says so in one line on standard error ("quillmoor: no display …") and
// ends the process with status 1. Called before anything is written: no setting, no
// runtime file. Qt's own messages while it starts are held back and passed on once it has.
namespace DisplayStart {
std::unique_ptr<QApplication> open(int& argc, char** argv);
}
