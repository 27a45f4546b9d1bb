// Colour tags and the tag filter.
#include "browser/BrowserViewController.h"
#include "browser/FullView.h"
#include "controls/GridCollectionView.h"
#include "browser/TagSaver.h"
#include "browser/ThumbCell.h"
#include "controls/FlatButton.h"
#include "controls/ToastView.h"
#include "import/Cards.h"
#include "library/Prefs.h"
#include "library/XmpStore.h"
#include <array>
#include <map>

namespace {
const QString cardRefusal = QStringLiteral("Photos on a card stay as they are. Import them, then tag them.");
}  // namespace

void BrowserViewController::applyTag(int n) {
    const std::vector<int> targets = state->tagTargets();
    if (targets.empty()) return;
    const auto& visible = state->visible();

    if (state->folder() && Cards::isOnCard(*state->folder())) {
        toast->showMessage(cardRefusal);
        layoutOverlays();
        return;
    }

    bool allHave = true;
    for (int i : targets) allHave = allHave && visible[size_t(i)]->tag == n;
    const int v = (n == 0 || allHave) ? 0 : n;
    const QString colourName = Prefs::shared().tagName(v);
    const std::optional<QString> label = colourName.isEmpty() ? std::nullopt : std::optional<QString>(colourName);

    // A RAW and its JPEG share one sidecar, so both halves carry the tag at once.
    std::map<QString, std::vector<PhotoRef>> bySidecar;
    for (const auto& item : state->all()) bySidecar[XmpStore::sidecarPath(item->path)].push_back(item);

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
    tagSaver->save(toWrite, v, label);

    // Photos that no longer match the filter leave the view; otherwise only colours change.
    if (!state->filter().empty())
        state->relist(BrowserState::Keep::currentPhoto);
    else
        state->notePhotosEdited();
}

void BrowserViewController::editColours() {
    // The Settings window, where the colours are chosen, belongs to the application.
    if (onEditColours) onEditColours();
}

void BrowserViewController::refreshVisibleTags() {
    const auto& visible = state->visible();
    for (int item : grid->visibleItems()) {
        if (!state->validIndex(item)) continue;
        if (auto cell = std::dynamic_pointer_cast<ThumbCell>(grid->cellForItem(item)))
            cell->setTag(Prefs::shared().tagColour(visible[size_t(item)]->tag));
    }
    if (!full) return;
    const auto& film = state->film();
    for (int position : full->filmstrip->visibleItems()) {
        if (position < 0 || position >= int(film.size())) continue;
        const int i = film[size_t(position)];
        if (!state->validIndex(i)) continue;
        if (auto cell = std::dynamic_pointer_cast<FilmCell>(full->filmstrip->cellForItem(position)))
            cell->setTag(Prefs::shared().tagColour(visible[size_t(i)]->tag));
    }
}
