/*
 * Answers the few style questions where the program departs from Fusion and passes the rest on.
 * standardIcon() sorts Qt's stock pictures into three groups: those replaced by a symbol, those
 * left empty and those still drawn by the base style. symbolIcon() is static, so other code can
 * get the same icons without a style object. The tint is fixed in the pixmaps when an icon is
 * made.
 */
#include "controls/FlatStyle.h"
#include "controls/Symbols.h"
#include "library/Palette.h"
#include <QIcon>
#include <QPixmap>
#include <QStyleFactory>

// QProxyStyle takes ownership of the Fusion style created here.
FlatStyle::FlatStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int FlatStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const {
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QIcon FlatStyle::symbolIcon(const QString& name) {
    QIcon icon;
    // Each mode gets a pixmap for ratio 1 and one for ratio 2, so QIcon has a fitting one on
    // ordinary and high-density screens.
    for (double ratio : {1.0, 2.0}) {
        QPixmap normal = QPixmap::fromImage(Symbols::image(name, 16, Theme::text2(), ratio));
        icon.addPixmap(normal, QIcon::Normal);
        // With a disabled pixmap of its own the icon keeps its tint, only fainter; otherwise Qt
        // would derive a greyed one from the normal pixmap.
        QColor faded = Theme::text2();
        faded.setAlphaF(0.35);
        icon.addPixmap(QPixmap::fromImage(Symbols::image(name, 16, faded, ratio)), QIcon::Disabled);
    }
    return icon;
}

QIcon FlatStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
    switch (icon) {
    case SP_ArrowBack:
    case SP_ArrowLeft: return symbolIcon(QStringLiteral("chevron-left"));
    case SP_ArrowForward:
    case SP_ArrowRight: return symbolIcon(QStringLiteral("chevron-right"));
    case SP_FileDialogToParent:
    case SP_ArrowUp: return symbolIcon(QStringLiteral("arrow-up"));
    case SP_FileDialogNewFolder: return symbolIcon(QStringLiteral("folder-plus"));
    case SP_DirIcon:
    case SP_DirOpenIcon:
    case SP_DirClosedIcon:
    case SP_DirLinkIcon:
    case SP_DirLinkOpenIcon:
    case SP_DirHomeIcon: return symbolIcon(QStringLiteral("folder"));
    case SP_DriveHDIcon:
    case SP_ComputerIcon: return symbolIcon(QStringLiteral("internal-drive"));
    case SP_DriveFDIcon:
    case SP_DriveCDIcon:
    case SP_DriveDVDIcon:
    case SP_DriveNetIcon: return symbolIcon(QStringLiteral("external-drive"));
    // Stock pictures that would sit on buttons and in message boxes: none.
    case SP_DialogOkButton:
    case SP_DialogCancelButton:
    case SP_DialogHelpButton:
    case SP_DialogOpenButton:
    case SP_DialogSaveButton:
    case SP_DialogCloseButton:
    case SP_DialogApplyButton:
    case SP_DialogResetButton:
    case SP_DialogDiscardButton:
    case SP_DialogYesButton:
    case SP_DialogNoButton:
    case SP_DialogYesToAllButton:
    case SP_DialogNoToAllButton:
    case SP_DialogSaveAllButton:
    case SP_DialogAbortButton:
    case SP_DialogRetryButton:
    case SP_DialogIgnoreButton:
    case SP_RestoreDefaultsButton:
    case SP_MessageBoxInformation:
    case SP_MessageBoxWarning:
    case SP_MessageBoxCritical:
    case SP_MessageBoxQuestion:
    case SP_FileIcon:
    // The empty icon is returned on purpose: reaching the default would bring the stock picture
    // back. Files are in this group too, so only folders and drives carry a symbol.
    case SP_FileLinkIcon: return QIcon();
    default: return QProxyStyle::standardIcon(icon, option, widget);
    }
}
