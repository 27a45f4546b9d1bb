#pragma once
#include "browser/FullView.h"

class QObject;

// What a browser's full view asks of the shared image pipeline and the metadata reader.
// The pipeline's answers go to `view`: none arrives once it has gone. Main thread only.
FullViewServices pipelineServices(QObject* view);
