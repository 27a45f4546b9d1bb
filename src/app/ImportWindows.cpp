#include "app/ImportWindows.h"
#include "import/Cards.h"
#include "importwindow/ImportWindowController.h"
#include "library/Prefs.h"
#include "platform/MountWatcher.h"
#include "platform/Volumes.h"
#include <QPointer>
#include <QWidget>

ImportWindows::ImportWindows(Links links) : links_(std::move(links)) {}

ImportWindows::~ImportWindows() = default;

bool ImportWindows::visible() const { return window_ && window_->window()->isVisible(); }

bool ImportWindows::importing() const {
    return window_ && window_->phase() == ImportWindowController::Phase::importing;
}

void ImportWindows::adopt(std::unique_ptr<ImportWindowController> window) {
    // The old window may still be delivering an event of its own: let it go afterwards.
    if (window_) window_.release()->deleteLater();
    window_ = std::move(window);
    if (window_ && links_.offerCommands) links_.offerCommands(window_->window());
}

void ImportWindows::show(std::optional<ImportSource> source) {
    // A window that is showing, or one that imports (which is never replaced), is
    // brought forward; it takes the new source only while idle.
    if (visible() || importing()) {
        if (!importing() && source && !(window_->source() == *source)) window_->setSource(std::move(source));
        window_->showWindow();
        return;
    }
    auto made = std::make_unique<ImportWindowController>(std::move(source), std::nullopt);
    QPointer<ImportWindows> self(this);
    made->onOpenFolder = [self](const QString& folder) {
        if (self && self->links_.openFolder) self->links_.openFolder(folder);
    };
    made->onReleaseCard = [self](const QString& card) {
        if (self && self->links_.releaseCard) self->links_.releaseCard(card);
    };
    adopt(std::move(made));
    window_->showWindow();
}

void ImportWindows::showFirstCard() { show(Cards::firstMounted()); }

std::optional<ImportSource> ImportWindows::cardHolding(const QString& folder) {
    const auto volume = Volumes::holding(folder);
    return volume ? Cards::source(volume->root) : std::nullopt;
}

void ImportWindows::watchCards() {
    if (watching_) return;
    watching_ = true;
    MountWatcher& watch = MountWatcher::shared();
    connect(&watch, &MountWatcher::mounted, this, &ImportWindows::volumeMounted);
    connect(&watch, &MountWatcher::unmounted, this, [this](const QString& root) { volumeUnmounted(root); });
}

void ImportWindows::volumeMounted(const QString& root) {
    Cards::forgetAll();
    auto card = Cards::source(root);
    if (!card) return;
    if (visible()) {
        // Also the card it shows already: put in again, it is read again.
        if (!importing()) {
            window_->setSource(std::move(card));
            window_->showWindow();
        }
        return;
    }
    if (Prefs::shared().importOnCardInsert()) show(std::move(card));
}

void ImportWindows::volumeUnmounted(const std::optional<QString>& root) {
    Cards::forgetAll();
    if (window_) window_->cardsChanged(root);
}
