#pragma once
#include <QString>

// The user's runtime folder ($XDG_RUNTIME_DIR, else the private one Qt makes), for files
// that live as long as a run: the single-instance socket, the window-number files. The
// temporary folder when neither can be had.
QString runtimeFolder();
