// Colour tags and the tag filter.
// PLACEHOLDER: the grid work replaces this file. Until then the chips show the colours of
// the settings and tagging and filtering do nothing.
#include "browser/BrowserViewController.h"
#include "controls/FlatButton.h"
#include "library/Prefs.h"

void BrowserViewController::applyTag(int) {}
void BrowserViewController::tagKeyClicked(int tag) { applyTag(tag); }
void BrowserViewController::chipClicked(int) {}
void BrowserViewController::showAll() {}
void BrowserViewController::editColours() {}

void BrowserViewController::refreshChipColours() {
    for (FlatButton* chip : chips) {
        const auto colour = Prefs::shared().colour(chip->tag());
        chip->setLabel(colour ? colour->name : QString());
        chip->setDot(colour ? std::optional<QColor>(colour->color()) : std::nullopt);
    }
}

void BrowserViewController::refreshTagKeys() {
    for (FlatButton* key : tagKeys) {
        const auto colour = Prefs::shared().colour(key->tag());
        key->setDot(colour ? std::optional<QColor>(colour->color()) : std::nullopt);
    }
    updateFullBar();
}

void BrowserViewController::updateChips() {}
void BrowserViewController::refreshVisibleTags() {}
