// The Copy to… and Move to… folder panel, the application panel of Edit in… and the
// program's message boxes in the program's own look: words on their buttons and no stock
// pictures, the columns a folder needs each wide enough for its text, the sidebar's
// favourites and locations as the panel's places, and the message and verify box kept.
#include "browser/DestinationPanel.h"
#include "controls/SidebarController.h"
#include "controls/SidebarView.h"
#include "controls/AppChooserPanel.h"
#include "controls/DarkAppearance.h"
#include "library/Palette.h"
#include "library/Prefs.h"
#include "TestFolder.h"
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTreeView>
#include <cmath>
#include <gtest/gtest.h>

namespace {
// The program's appearance for the length of one test.
struct Appearance {
    Appearance() { DarkAppearance::apply(*qApp); }
    ~Appearance() {
        qApp->setStyleSheet(QString());
        QApplication::setStyle(QStringLiteral("Fusion"));
    }
};

QStringList buttonsWithPictures(QWidget* window) {
    QStringList found;
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (!b->icon().isNull()) found << b->text();
    return found;
}

// The panel's list, laid out with the files of `folder`.
QTreeView* listed(QFileDialog& panel, const QString& folder, int rows) {
    panel.setDirectory(folder);
    panel.show();
    auto* list = panel.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list) return nullptr;
    QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) >= rows; }, 5000);
    QCoreApplication::processEvents();
    return list;
}

// Every shown column of the list is wide enough for the text of every row.
QStringList cutCells(QTreeView* list) {
    QStringList cut;
    QHeaderView* header = list->header();
    const QModelIndex root = list->rootIndex();
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column)) continue;
        for (int row = 0; row < list->model()->rowCount(root); ++row) {
            const QModelIndex cell = list->model()->index(row, column, root);
            const QString text = cell.data().toString();
            const int needed = list->fontMetrics().horizontalAdvance(text) + (column == 0 ? 24 : 0);
            if (needed > list->visualRect(cell).width()) cut << text;
        }
    }
    return cut;
}
}  // namespace

TEST(FolderPanels, TheCopyPanelHasThePlacesOfTheSidebarAndColumnsThatFit) {
    Appearance look;
    TestFolder dir;
    dir.mkdir("shoots/2026-03-14 A folder with a long name for its column");
    dir.mkdir("favourite");
    Prefs::shared().setFavourites({dir.file("favourite")});
    DestinationPanel panel(false, 3, dir.file("shoots"), true);
    panel.resize(panel.minimumSizeHint().expandedTo(QSize(780, 500)));

    // Words on the buttons, no stock pictures.
    EXPECT_EQ(buttonsWithPictures(&panel), QStringList());
    EXPECT_EQ(panel.labelText(QFileDialog::Accept), "Copy Here");

    // The message and the verify box stay.
    bool said = false;
    for (QLabel* l : panel.findChildren<QLabel*>())
        said = said || l->text() == DestinationPanel::message(false, 3);
    EXPECT_TRUE(said);
    EXPECT_TRUE(panel.verifyBox()->isChecked());

    // Name and date, each as wide as its text; size and kind say nothing of a folder.
    QTreeView* list = listed(panel, dir.file("shoots"), 1);
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->header()->isSectionHidden(1));
    EXPECT_TRUE(list->header()->isSectionHidden(2));
    EXPECT_FALSE(list->header()->isSectionHidden(3));
    EXPECT_EQ(cutCells(list), QStringList());

    // The places are the sidebar's: its favourites and locations, in its own list, which
    // opens a place it is clicked in and follows the folder the panel shows.
    SidebarController* places = panel.places();
    ASSERT_TRUE(places->outline->isVisibleTo(&panel));
    EXPECT_FALSE(panel.findChild<QWidget*>(QStringLiteral("sidebar"))->isVisibleTo(&panel));
    const auto& roots = places->model->roots();
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->title, "FAVOURITES");
    ASSERT_EQ(roots[0]->children().size(), 1u);
    EXPECT_EQ(roots[0]->children()[0]->path, dir.file("favourite"));
    EXPECT_EQ(roots[1]->title, "LOCATIONS");
    EXPECT_FALSE(roots[1]->children().empty());
    const QModelIndex favourite = places->model->indexOf(roots[0]->children()[0].get());
    places->outline->selectionModel()->setCurrentIndex(favourite, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(QFileInfo(panel.directory().absolutePath()).canonicalFilePath(),
              QFileInfo(dir.file("favourite")).canonicalFilePath());
    Prefs::shared().setFavourites({});
}

TEST(FolderPanels, TheApplicationPanelAndMessageBoxesCarryNoStockPictures) {
    Appearance look;
    AppChooserPanel apps(QStringLiteral("Choose the app E opens photos in."));
    EXPECT_EQ(buttonsWithPictures(&apps), QStringList());
    EXPECT_EQ(apps.useButton()->text(), "Use This App");

    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("About Quillmoor"), QStringLiteral("Quillmoor"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    box.show();
    EXPECT_EQ(buttonsWithPictures(&box), QStringList());
    for (auto standard : {QStyle::SP_MessageBoxWarning, QStyle::SP_DialogOkButton, QStyle::SP_DialogOpenButton})
        EXPECT_TRUE(QApplication::style()->standardIcon(standard).isNull()) << standard;
}

TEST(FolderPanels, AFieldsEdgeStandsOutFromTheWindow) {
    // WCAG's 3:1 for the edge of a control, against the window behind it.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double contrast = (luminance(DarkAppearance::fieldEdge()) + 0.05) / (luminance(Theme::bg()) + 0.05);
    EXPECT_GE(contrast, 3.0);
}
