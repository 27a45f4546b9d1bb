#pragma once
#include "import/ImportModel.h"
#include "library/VolumeTitles.h"
#include <QString>
#include <vector>

// The titles of camera cards in the import window, in its source menu and on its source
// card alike: a card's name, told apart from the other cards of that name by its size or
// where it is mounted (VolumeTitles). The card's own name stays its name everywhere else
// (the receipt, the remembered folder name).
namespace CardTitles {
// One title per card, in order.
std::vector<QString> of(const std::vector<ImportSource>& cards,
                        const VolumeTitles::Capacity& size = VolumeTitles::capacity);
// The title of a source among the cards mounted now: a card's as the source menu shows it
// (told apart from them also when it is no longer among them); a folder's name.
QString of(const ImportSource& source, const std::vector<ImportSource>& mounted,
           const VolumeTitles::Capacity& size = VolumeTitles::capacity);
}  // namespace CardTitles
