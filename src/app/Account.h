#pragma once
#include "platform/BoundedReply.h"
#include <QString>
#include <QUrl>
#include <QtGlobal>
#include <array>
#include <functional>
#include <optional>

// The program's dealings with its website: the base address, sending the feedback form
// and the facts about this installation a report may carry.
// Main thread only: requests run in the background and every outcome reaches its
// completion later, on the main thread. Nothing is thrown; failures come as an `Error`.
// The request body (it holds the user's e-mail address) is never logged.
namespace Account {
enum class FeedbackKind { bug, feature, question };
constexpr std::array<FeedbackKind, 3> allKinds{FeedbackKind::bug, FeedbackKind::feature,
                                               FeedbackKind::question};
QString rawValue(FeedbackKind kind);  // "bug", "feature", "question"

// What went wrong: a transport failure (domain "network") or a reply outside 200 to 299
// (domain "Quillmoor", the HTTP status as the code). `description` is a sentence to show.
struct Error {
    QString domain;
    int code = 0;
    QString description;
};
// The stored report's id (0 when the reply gave none), or the error.
struct SendResult {
    qint64 id = 0;
    std::optional<Error> error;
};

// The website's base address (see siteBaseAddress: https only, or http to loopback).
QUrl site();
// `base` with one more path component.
QUrl appendingPath(const QUrl& base, const QString& component);

// What the website's answer to a report may be: a small JSON object, the whole exchange
// over within 20 seconds. Past either, the report counts as not sent.
inline constexpr BoundedReply::Bounds feedbackReplyBounds{1 << 20, std::chrono::seconds(20)};

void sendFeedback(FeedbackKind kind, const QString& email, const QString& message,
                  bool includeDetails, std::function<void(const SendResult&)> completion,
                  BoundedReply::Bounds bounds = feedbackReplyBounds);

// The installation's identifier: made once (a lower-case UUID), saved at once, never changed.
QString installID();
QString appVersion();
QString systemVersion();
QString machineModel();
}  // namespace Account
