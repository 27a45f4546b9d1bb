#pragma once
#include "platform/update/UpdateItem.h"
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>
#include <vector>

// The update feed: a JSON object with a list of the builds on offer,
//   {"items": [{"version": "1.2", "build": "1.2.0", "url": "quillmoor-1.2.0",
//               "length": 31457280, "sha256": "<64 hex digits>",
//               "signature": "<base64 of 64 bytes>"}]}
// A relative "url" is taken from the feed's own address. Pure functions, any thread.
namespace UpdateFeed {
struct Parsed {
    std::vector<UpdateItem> items;
    QString error;  // a sentence when the feed cannot be read; then `items` is empty
};

// Strict: one entry that cannot be read makes the whole feed unreadable, so a mistake in
// what was published is reported rather than passed over.
Parsed parse(const QByteArray& json, const QUrl& feedAddress);

// The newest entry whose build is newer than `currentBuild`; none when nothing is newer.
// An older or equal build is never offered.
std::optional<UpdateItem> newestAfter(const std::vector<UpdateItem>& items, const QString& currentBuild);
}  // namespace UpdateFeed
