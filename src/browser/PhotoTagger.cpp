#include "browser/PhotoTagger.h"
#include "browser/BrowserState.h"
#include "browser/TagSaver.h"
#include "import/Cards.h"
#include "library/Prefs.h"
#include "library/XmpStore.h"
#include <map>
#include <set>

namespace {
const QString cardRefusal = QStringLiteral("Photos on a card stay as they are. Import them, then tag them.");
}  // namespace

PhotoTagger::PhotoTagger(BrowserState& state, QObject* parent)
    : QObject(parent), state_(state), saver_(new TagSaver(&state, this)) {
    saver_->onKeptOldTags = [this](const QString& text) { Q_EMIT message(text); };
}

void PhotoTagger::apply(int n) {
    const std::vector<int> targets = state_.tagTargets();
    if (targets.empty()) return;
    const auto& visible = state_.visible();

    if (state_.folder() && Cards::isOnCard(*state_.folder())) {
        Q_EMIT message(cardRefusal);
        return;
    }

    bool allHave = true;
    for (int i : targets) allHave = allHave && visible[size_t(i)]->tag == n;
    const int v = (n == 0 || allHave) ? 0 : n;
    const QString colourName = Prefs::shared().tagName(v);
    const std::optional<QString> label = colourName.isEmpty() ? std::nullopt : std::optional<QString>(colourName);

    // A RAW and its JPEG share one sidecar, so both halves carry the tag at once.
    std::map<QString, std::vector<PhotoRef>> bySidecar;
    for (const auto& item : state_.all()) bySidecar[XmpStore::sidecarPath(item->path)].push_back(item);

    // One write per sidecar; one whose sidecar refuses it takes its photos back to the tag
    // on disk, and the user hears of it once for the whole tagging.
    std::set<QString> written;
    std::vector<PhotoRef> toWrite;
    for (int i : targets) {
        const PhotoRef& photo = visible[size_t(i)];
        if (photo->tag == v) continue;
        const QString sidecar = XmpStore::sidecarPath(photo->path);
        for (const auto& partner : bySidecar[sidecar]) partner->tag = v;
        photo->tag = v;
        if (written.insert(sidecar).second) toWrite.push_back(photo);
    }
    saver_->save(toWrite, v, label);

    // Photos that no longer match the filter leave the view; otherwise only colours change.
    if (!state_.filter().empty())
        state_.relist(BrowserState::Keep::currentPhoto);
    else
        state_.notePhotosEdited();
}
