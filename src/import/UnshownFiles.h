#pragma once
#include "import/ImportModel.h"
#include <QStringList>

// The new files of a plan that the browser will not list once they are copied: neither a
// photo or video format it shows (the browser's own format table) nor a sidecar it reads.
// They are copied and checked like every other file; the ready screen names them so that
// no file seems lost afterwards.
namespace UnshownFiles {
struct Summary {
    int count = 0;
    QStringList extensions;  // upper-case, sorted, each once; a name without one adds none
};
Summary of(const ImportPlan& plan);
}  // namespace UnshownFiles
