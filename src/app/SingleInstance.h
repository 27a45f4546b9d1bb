#pragma once
#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

// One copy of the program per user. The first plain launch listens on a socket in the
// user's runtime folder; a later plain launch asks it to raise its window and exits.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The socket of this user's running copy.
    static QString socketPath();
    // True when a running copy answered and was asked to raise its window.
    static bool raiseRunning(const QString& path = socketPath());
    // Listens for later launches; `onRaise` runs on the main thread for each.
    bool listen(std::function<void()> onRaise, const QString& path = socketPath());

private:
    QLocalServer* server_ = nullptr;
};
