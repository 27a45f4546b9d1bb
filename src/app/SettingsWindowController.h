#pragma once
#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QWidget;

// The Settings window: importing on card insert, the editing application and the colour
// of each number key 1 to 9. Made once and kept for the life of the process; closing the
// window only hides it. Every change is stored at once through `Prefs`. Main thread only;
// nothing here fails outward (an editing application that has gone reads as unset).
class SettingsWindowController : public QObject {
    Q_OBJECT
public:
    SettingsWindowController();
    ~SettingsWindowController() override;

    QWidget* window() const { return window_.get(); }
    // The nine colour pop-ups in key order 1 to 9.
    std::vector<QComboBox*> popups;
    QComboBox* editorPopup = nullptr;
    QCheckBox* autoImport = nullptr;

    // Item roles of the editing-application menu.
    static constexpr int appPathRole = 0x0100;  // Qt::UserRole: the .desktop path
    static constexpr int tagRole = 0x0101;      // -1 on "Other…"

    void rebuildEditorMenu();

private:
    void build();
    QWidget* colourGrid();
    void autoImportChanged(bool on);
    void editorChanged(int index);
    void chooseOtherApp();
    void colourChanged(QComboBox* popup, int tag);

    std::unique_ptr<QWidget> window_;
};
