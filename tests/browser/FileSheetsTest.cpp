// The progress sheet and the rename sheet on their own, without a browser.
#include "browser/RenameSheet.h"
#include "browser/TransferSheet.h"
#include "TestFolder.h"
#include "controls/FlatButton.h"
#include "library/Prefs.h"
#include "platform/SettingsStore.h"
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {
std::vector<PhotoRef> photos(const TestFolder& dir, const QStringList& names) {
    std::vector<PhotoRef> out;
    for (const QString& n : names) out.push_back(makePhoto(dir.write(n, "x"), MediaKind::jpeg, 1, 0));
    return out;
}

QString cell(const RenameSheet& sheet, int row, int column, int role = Qt::DisplayRole) {
    return sheet.table()->model()->index(row, column).data(role).toString();
}

struct Handed {
    std::vector<std::vector<FileMove>> calls;
    RenameSheet::Done done() {
        return [this](const std::vector<FileMove>& m) { calls.push_back(m); };
    }
};

void forgetRenameSettings() {
    Prefs::shared().store().remove("renameTemplate");
    Prefs::shared().store().remove("renameSequence");
}
}  // namespace

TEST(TransferSheet, ShowsProgressAndAsksTheJobToStop) {
    TransferSheet sheet(QStringLiteral("Copying…"));
    EXPECT_EQ(sheet.status(), "Preparing…");
    EXPECT_EQ(sheet.windowTitle(), "Copying…");
    sheet.showProgress(0, 0, QString());
    EXPECT_EQ(sheet.bar()->maximum(), 1);  // an empty job never divides by zero
    sheet.showProgress(3, 12, QStringLiteral("IMG_0412.CR3"));
    EXPECT_EQ(sheet.status(), "3 of 12  ·  IMG_0412.CR3");
    EXPECT_EQ(sheet.bar()->maximum(), 12);
    EXPECT_EQ(sheet.bar()->value(), 3);

    int asked = 0;
    sheet.onCancel = [&asked] { ++asked; };
    sheet.show();
    sheet.cancelButton()->click();
    EXPECT_EQ(sheet.status(), "Stopping after this file…");
    sheet.cancelButton()->click();
    EXPECT_TRUE(sheet.cancelButton()->isEnabled());
    // Escape and the window's close button ask too; the sheet stays until its owner ends it.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    sheet.close();
    EXPECT_EQ(asked, 4);
    EXPECT_TRUE(sheet.isVisible());
    sheet.showProgress(4, 12, QStringLiteral("IMG_0413.CR3"));  // a late report writes over it
    EXPECT_EQ(sheet.status(), "4 of 12  ·  IMG_0413.CR3");
    sheet.done(0);
    EXPECT_FALSE(sheet.isVisible());
}

TEST(TransferSheet, SaysAtOnceThatTheProgramQuitsAfterThisFile) {
    TransferSheet sheet(QStringLiteral("Copying…"));
    int asked = 0;
    sheet.onCancel = [&asked] { ++asked; };
    sheet.show();
    sheet.showProgress(1, 4, QStringLiteral("IMG_0001.CR3"));
    sheet.showQuitting();
    EXPECT_EQ(sheet.status(), "Quitting after this file…");
    EXPECT_FALSE(sheet.cancelButton()->isEnabled());
    sheet.showProgress(2, 4, QStringLiteral("IMG_0002.CR3"));  // a report already on its way
    EXPECT_EQ(sheet.status(), "Quitting after this file…");
    EXPECT_EQ(sheet.bar()->value(), 2);
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_EQ(sheet.status(), "Quitting after this file…");
    EXPECT_EQ(asked, 0);  // nothing left to cancel
}

TEST(RenameSheet, TitlesAndCounts) {
    TestFolder dir;
    EXPECT_EQ(RenameSheet::titleText(photos(dir, {"IMG_0412.CR3"})), "Rename “IMG_0412.CR3”");
    EXPECT_EQ(RenameSheet::titleText(photos(dir, {"a.jpg", "b.jpg", "c.jpg"})), "Rename 3 Photos");
    const struct {
        int changing, entries;
        const char* text;
    } table[] = {{1, 1, "1 photo"}, {0, 1, "0 of 1 photos change name"}, {0, 5, "0 of 5 photos change name"},
                 {2, 3, "2 of 3 photos change name"}, {3, 3, "3 photos"}};
    for (const auto& row : table) EXPECT_EQ(RenameSheet::countText(row.changing, row.entries), row.text);
}

TEST(RenameSheet, PlansAtEveryKeystrokeAndShowsWhatBlocks) {
    forgetRenameSettings();
    TestFolder dir;
    Handed handed;
    RenameSheet sheet(photos(dir, {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}), handed.done());
    sheet.show();
    // Nothing stored: every name stays, so nothing can be renamed.
    EXPECT_EQ(sheet.nameField()->text(), "{filenamebase}");
    EXPECT_EQ(sheet.seqField()->text(), "0001");
    EXPECT_EQ(sheet.countLabel()->text(), "0 of 5 photos change name");
    EXPECT_FALSE(sheet.renameButton()->isEnabled());
    EXPECT_EQ(sheet.table()->model()->headerData(1, Qt::Horizontal).toString(), "Becomes");
    EXPECT_EQ(sheet.table()->model()->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), Theme::quiet());
    // The template has no number: the sequence is dimmed but keeps its text.
    EXPECT_EQ(sheet.seqField()->palette().color(QPalette::Text), Theme::quiet());

    sheet.nameField()->setFocus();
    sheet.nameField()->selectAll();
    QTest::keyClicks(sheet.nameField(), "shoot-{seq}");
    EXPECT_EQ(cell(sheet, 0, 0), "a.jpg");
    EXPECT_EQ(cell(sheet, 0, 1), "shoot-0001.jpg");
    EXPECT_EQ(cell(sheet, 4, 1), "shoot-0005.jpg");
    EXPECT_EQ(sheet.countLabel()->text(), "5 photos");
    EXPECT_EQ(sheet.seqField()->palette().color(QPalette::Text), Theme::text());
    EXPECT_TRUE(sheet.renameButton()->isEnabled());
    EXPECT_TRUE(sheet.problemLabel()->text().isEmpty());

    // A name that cannot be given: the row turns red with the reason, Rename is off.
    QTest::keyClicks(sheet.nameField(), "/");
    EXPECT_FALSE(sheet.problemLabel()->text().isEmpty());
    EXPECT_EQ(cell(sheet, 0, 1, Qt::ToolTipRole), sheet.plan().entries[0].problem.value_or(QString()));
    EXPECT_FALSE(sheet.renameButton()->isEnabled());
    // Return beeps and stays; nothing is handed over.
    QTest::keyClick(sheet.nameField(), Qt::Key_Return);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(handed.calls.empty());
    // Escape ends the sheet with nothing handed over and nothing stored.
    QTest::keyClick(sheet.nameField(), Qt::Key_Escape);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), 0);
    EXPECT_TRUE(handed.calls.empty());
    EXPECT_EQ(Prefs::shared().renameTemplate(), "{filenamebase}");
}

TEST(RenameSheet, TokensGoWhereTheTypingIs) {
    TestFolder dir;
    RenameSheet sheet(photos(dir, {"IMG_0412.CR3"}), {});
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    ASSERT_EQ(sheet.tokenButtons().size(), 3u);
    EXPECT_EQ(sheet.tokenButtons()[1]->toolTip(), "Adds {filenamebase:-4}");
    // One photo starts with its own base name.
    EXPECT_EQ(sheet.nameField()->text(), "IMG_0412");
    // Not being edited: the token goes at the end.
    sheet.renameButton()->setFocus();
    sheet.tokenButtons()[2]->click();
    EXPECT_EQ(sheet.nameField()->text(), "IMG_0412{seq}");
    // Being edited: at the cursor, over the selection; the chip leaves the focus where it is.
    sheet.nameField()->setFocus();
    sheet.nameField()->setSelection(0, 4);
    QTest::mouseClick(sheet.tokenButtons()[0], Qt::LeftButton);
    EXPECT_EQ(sheet.nameField()->text(), "{filenamebase}0412{seq}");
    EXPECT_TRUE(sheet.nameField()->hasFocus());
    EXPECT_EQ(cell(sheet, 0, 1), "IMG_041204120001.CR3");
}

TEST(RenameSheet, RenameHandsOverTheMovesAndRemembersOnlyASeveralPhotoRename) {
    forgetRenameSettings();
    TestFolder dir;
    {
        Handed handed;
        RenameSheet one(photos(dir, {"IMG_0412.CR3"}), handed.done());
        one.show();
        one.nameField()->setText("single");
        one.replan();
        QTest::keyClick(one.nameField(), Qt::Key_Return);
        ASSERT_EQ(handed.calls.size(), 1u);
        EXPECT_EQ(handed.calls[0], (std::vector<FileMove>{{dir.file("IMG_0412.CR3"), dir.file("single.CR3")}}));
        EXPECT_EQ(one.result(), 1);
        EXPECT_FALSE(Prefs::shared().store().contains("renameTemplate"));
    }
    Handed handed;
    RenameSheet several(photos(dir, {"a.jpg", "b.jpg"}), handed.done());
    several.show();
    several.nameField()->setText("x-{seq}");
    several.seqField()->setText("abc007");
    several.replan();
    several.renameButton()->click();
    ASSERT_EQ(handed.calls.size(), 1u);
    EXPECT_EQ(handed.calls[0].size(), 2u);
    EXPECT_EQ(handed.calls[0][1].to, dir.file("x-abc008.jpg"));
    EXPECT_EQ(Prefs::shared().renameTemplate(), "x-{seq}");
    EXPECT_EQ(Prefs::shared().renameSequence(), "abc007");
    // The next sheet for several photos starts where this one ended; one photo, with its name.
    RenameSheet next(photos(dir, {"c.jpg", "d.jpg"}), {});
    EXPECT_EQ(next.nameField()->text(), "x-{seq}");
    EXPECT_EQ(next.seqField()->text(), "abc007");
    RenameSheet single(photos(dir, {"e.jpg"}), {});
    EXPECT_EQ(single.nameField()->text(), "e");
    forgetRenameSettings();
}
