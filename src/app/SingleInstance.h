#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QLocalServer;

// One copy of the program per user. The first plain launch listens on a socket in the
// user's runtime folder; a later plain launch hands over to it and exits: the running copy
// raises its window, or opens the card or folder the later launch was given.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // What a later launch hands over: a card or folder, or none (raise the window).
    using Handler = std::function<void(const std::optional<QString>& cardOrFolder)>;

    // The socket of this user's running copy.
    static QString socketPath();
    // True when a running copy answered and was handed `cardOrFolder` (or asked to raise
    // its window without one).
    static bool handOver(const std::optional<QString>& cardOrFolder, const QString& path = socketPath());
    // Listens for later launches; `onHandOver` runs on the main thread for each.
    bool listen(Handler onHandOver, const QString& path = socketPath());

private:
    QLocalServer* server_ = nullptr;
};
