#pragma once
// The sidecar store's former spelling, for the browser's files until they name XmpStore.
#include "library/XmpStore.h"

namespace XMPStore = XmpStore;
