/*
 * Derives the name and upper-cased extension once, at construction; path must stay declared before
 * name, and name before ext.
 */
#include "library/PhotoItem.h"

PhotoItem::PhotoItem(QString path_, MediaKind kind_, std::int64_t fileSize_, double modified_)
    : path(std::move(path_)),
      name(FileNames::lastComponent(path)),
      ext(FileNames::extension(name).toUpper()),
      kind(kind_),
      fileSize(fileSize_),
      modified(modified_) {}

QString PhotoItem::baseName() const { return FileNames::baseName(name); }
