#pragma once
#include <QFileDialog>
#include <optional>

// The panel in which the user picks an application by its desktop entry (a .desktop file),
// starting among the system's applications. Only an entry that describes an application
// other than this program counts as a choice. Main thread only.
class AppChooserPanel : public QFileDialog {
    Q_OBJECT
public:
    // `message` says what the application is for; it is the panel's title and its last line.
    explicit AppChooserPanel(const QString& message = QString(), QWidget* parent = nullptr);
    // The .desktop file chosen when the panel ended with `result` accepted and the file is an
    // application this program may hand photos to; none otherwise.
    std::optional<QString> choice(int result) const;
};
