#pragma once
#include "library/XmpStore.h"
#include <QString>
#include <vector>

// The toast of a tagging some of whose photos kept their old tag, accounting for every one
// of them in a few words: "12 photos kept their old tag: 4 sidecars are read-only, 3 have
// other names (hard links), IMG_0009.xmp is a link to another file". Sidecars refused for
// one reason are counted together (named when there is one); past what a toast holds, the
// rest are counted: "…, and 5 more for other reasons".
namespace KeptTagsMessage {
// `photos` kept their old tag because each sidecar of `refused` (one per sidecar) refused it.
QString text(int photos, const std::vector<XmpStore::Refusal>& refused);
}
