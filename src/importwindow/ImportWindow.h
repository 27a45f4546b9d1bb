#pragma once
#include <QCloseEvent>
#include <QWidget>
#include <functional>

// The import window itself: a plain top-level window whose closing asks its controller
// first (the close guard). Main thread; kept, not deleted, when closed.
class ImportWindow : public QWidget {
    Q_OBJECT
public:
    std::function<bool()> shouldClose;

protected:
    void closeEvent(QCloseEvent* event) override {
        if (shouldClose && !shouldClose()) event->ignore();
        else event->accept();
    }
};
