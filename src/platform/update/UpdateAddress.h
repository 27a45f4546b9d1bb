#pragma once
#include <QString>
#include <QUrl>
#include <optional>

class SettingsStore;

// Which addresses the updater reads from, and where its feed is. Pure functions, any thread.
namespace UpdateAddress {
// Why the updater refuses to read from an address, as a sentence; empty when it may. Only
// https is used, so that the certificate is checked; plain http is allowed only to a
// literal loopback address (127.0.0.0/8 or ::1), where tests serve their feeds.
QString refusal(const QUrl& url);

struct Feed {
    std::optional<QUrl> url;  // none when no feed is set
    QString problem;          // why there is none, when the setting holds something unusable
};
// The setting "updateFeedURL" when it holds text, else the website's "updates.json". An
// empty text turns the feed off.
Feed configured(const SettingsStore& settings);
}  // namespace UpdateAddress
