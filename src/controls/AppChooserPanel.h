#pragma once
#include <QDialog>
#include <optional>

class QLineEdit;
class QListWidget;
class QPushButton;

// The panel in which the user picks an application: every application the desktop shows
// in its menus (the user's own applications folder included), by the names their desktop
// entries give in the user's language, with their icons, sorted by name; never this
// program. Typing narrows the list. Main thread only.
class AppChooserPanel : public QDialog {
    Q_OBJECT
public:
    // `message` says what the application is for; it is shown above the list.
    explicit AppChooserPanel(const QString& message = QString(), QWidget* parent = nullptr);
    // The .desktop file of the application chosen when the panel ended with `result`
    // accepted; none otherwise.
    std::optional<QString> choice(int result) const;

    QListWidget* list() const { return list_; }
    QLineEdit* filter() const { return filter_; }
    QPushButton* useButton() const { return use_; }

private:
    void narrow(const QString& text);

    QLineEdit* filter_;
    QListWidget* list_;
    QPushButton* use_;
};
