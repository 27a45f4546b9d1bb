/*
 * Titles are worked out for a whole list of cards at once, so a single source gets its title by
 * its position in that list.
 */
#include "import/CardTitles.h"
#include <QDir>
#include <algorithm>

namespace CardTitles {
std::vector<QString> of(const std::vector<ImportSource>& cards, const VolumeTitles::Capacity& size) {
    std::vector<VolumeTitles::Volume> volumes;
    for (const ImportSource& card : cards) volumes.push_back({card.name, QDir::cleanPath(card.root)});
    std::vector<QString> titles;
    for (const VolumeTitles::Title& title : VolumeTitles::distinct(volumes, size)) titles.push_back(title.text());
    return titles;
}

QString of(const ImportSource& source, const std::vector<ImportSource>& mounted, const VolumeTitles::Capacity& size) {
    if (!source.isCard) return source.name;
    std::vector<ImportSource> cards = mounted;
    const QString root = QDir::cleanPath(source.root);
    auto at = std::find_if(cards.begin(), cards.end(),
                           [&](const ImportSource& card) { return QDir::cleanPath(card.root) == root; });
    // Inserting may move the elements, so `at` is taken anew from the result: with two cards
    // mounted and the source not among them, the index below is 2.
    if (at == cards.end()) at = cards.insert(cards.end(), source);
    return of(cards, size)[size_t(at - cards.begin())];
}
}  // namespace CardTitles
