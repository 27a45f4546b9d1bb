#pragma once
#include <QString>

// The folder of one cache below the application's cache root, made on demand.
// Never fails: when it cannot be made, the caller's reads and writes simply miss.
QString appCacheDirectory(const QString& name);

// 64-bit FNV-1a of the text's UTF-8 bytes, in lower-case hex without leading zeros.
QString fnv1a(const QString& text);

namespace Migration {
// Copies the settings the user had in the earlier product, once per user.
void fromWisp();
// Removes a cache folder named by an application identifier, never following a link.
// Refuses an empty identifier and one holding "/" or "..".
bool removeCacheFolder(const QString& cachesRoot, const QString& identifier);
}  // namespace Migration
