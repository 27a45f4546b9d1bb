// Every line of the ready and done screens fits the box it is laid out in: at the window's
// smallest size and with every text half as large again (a large desktop font), no label's
// text is taller or wider than its box, and no box reaches outside the views around it.
// Each screen checked is also saved as a picture in build/artifacts.
#include "ImportWindowFixture.h"
#include "controls/DarkAppearance.h"
#include "controls/FlatButton.h"
#include "importwindow/DoneScreen.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QPixmap>

namespace {
constexpr double largeFont = 1.5;

void scaleFonts(QWidget* root, double factor) {
    for (QLabel* l : root->findChildren<QLabel*>()) {
        QFont f = l->font();
        f.setPointSizeF(f.pointSizeF() * factor);
        l->setFont(f);
    }
}

// Lays the window out at its smallest size, as the user would see it after the resize.
void smallest(QWidget* window) {
    window->resize(window->minimumSize());
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (QLayout* l : window->findChildren<QLayout*>()) l->activate();
        QCoreApplication::processEvents();
    }
}

// What is wrong with how a label's text sits in its box; empty when it fits.
QString misfit(const QLabel* l) {
    const QRect box = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    const QFontMetrics fm(l->font());
    QRect needed;
    if (l->wordWrap())
        needed = fm.boundingRect(QRect(0, 0, box.width(), 1 << 20), Qt::TextWordWrap | int(l->alignment() & Qt::AlignHorizontal_Mask), l->text());
    else
        needed = QRect(0, 0, fm.horizontalAdvance(l->text()), fm.height());
    QString why;
    if (needed.height() > box.height())
        why += QStringLiteral(" needs %1 high, has %2;").arg(needed.height()).arg(box.height());
    if (needed.width() > box.width())
        why += QStringLiteral(" needs %1 wide, has %2;").arg(needed.width()).arg(box.width());
    // A view draws nothing outside its parent: the box must lie inside every view around it.
    for (const QWidget* w = l; w->parentWidget() && !w->isWindow(); w = w->parentWidget()) {
        const QRect inParent(l->mapTo(w->parentWidget(), QPoint(0, 0)), l->size());
        if (!w->parentWidget()->rect().contains(inParent))
            why += QStringLiteral(" cut by its %1;").arg(QString::fromLatin1(w->parentWidget()->metaObject()->className()));
    }
    return why.isEmpty() ? QString() : QStringLiteral("“%1”%2").arg(l->text(), why);
}

// Every label of the screen that shows text, at normal and at large fonts, saving a picture
// of each under `name`. With `onlyWrappingWhenLarge` the large font is checked on the
// wrapping labels (headlines, bodies, checks) alone.
QStringList misfits(QWidget* window, QWidget* screen, const QString& name, bool onlyWrappingWhenLarge = false) {
    QStringList found;
    static const bool dark = (DarkAppearance::apply(*qApp), true);  // as the program looks
    Q_UNUSED(dark);
    const QString artifacts = QFileInfo(QStringLiteral(QUILLMOOR_BINARY)).absolutePath() + QStringLiteral("/artifacts");
    QDir().mkpath(artifacts);
    for (double factor : {1.0, largeFont}) {
        if (factor != 1.0) scaleFonts(screen, factor);
        smallest(window);
        for (QLabel* l : screen->findChildren<QLabel*>()) {
            if (!l->isVisibleTo(window) || l->text().isEmpty()) continue;
            if (factor != 1.0 && onlyWrappingWhenLarge && !l->wordWrap()) continue;
            const QString why = misfit(l);
            if (!why.isEmpty()) found << QStringLiteral("%1 at %2x: %3").arg(name).arg(factor).arg(why);
        }
        window->grab().save(artifacts + QStringLiteral("/fit-%1%2.png").arg(name, factor == 1.0 ? "" : "-large"));
    }
    return found;
}

DoneScreen* doneScreen(ImportWindowController& c) { return c.window()->findChild<DoneScreen*>(); }
}  // namespace

// A preview into `main` whose history stays in the test's folder.
static ImportWindowController::Preview into(ImportWindowTest& t, const QString& main, double slow = 0, bool start = true) {
    auto p = ImportWindowTest::preview(t.dir.file(main), slow, start);
    p.historyFolder = t.dir.file("history");
    return p;
}

TEST_F(ImportWindowTest, EveryDoneScreenFitsTheSmallestWindowAtALargeFont) {
    // All safe.
    {
        ImportWindowController c(card, into(*this, "safe"));
        c.showWindow();
        ASSERT_TRUE(reaches(c, Phase::done));
        ASSERT_TRUE(c.state().allSafe());
        EXPECT_EQ(misfits(c.window(), doneScreen(c), "done-safe").join(u'\n').toStdString(), "");
    }
    // Stopped before it ended.
    {
        ImportWindowController c(card, into(*this, "stopped", 0.3));
        c.showWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !c.state().ledger().empty(); }, 10000));
        c.stopImport();
        ASSERT_TRUE(reaches(c, Phase::done));
        ASSERT_TRUE(c.state().result()->stopped);
        EXPECT_EQ(doneScreen(c)->headline().left(9), "Stopped. ");
        EXPECT_EQ(misfits(c.window(), doneScreen(c), "done-stopped").join(u'\n').toStdString(), "");
    }
    // A file that went from the card after it was planned fails; the rest are copied.
    {
        ImportWindowController c(card, into(*this, "failed", 0, false));
        c.showWindow();
        ASSERT_TRUE(planned(c));
        ASSERT_TRUE(QFile::remove(dir.file("card/DCIM/100TEST/IMG_0002.JPG")));
        c.startImport();
        ASSERT_TRUE(reaches(c, Phase::done));
        ASSERT_FALSE(c.state().result()->stopped || c.state().result()->halted);
        ASSERT_EQ(c.state().result()->failed.size(), 1u);
        EXPECT_EQ(doneScreen(c)->headline(), "1 photo couldn’t be copied.");
        EXPECT_EQ(misfits(c.window(), doneScreen(c), "done-failures").join(u'\n').toStdString(), "");
    }
}

TEST_F(ImportWindowTest, TheDoneScreenOfAScanShortfallFitsTheSmallestWindowAtALargeFont) {
    // A name that is not valid UTF-8, and two names that differ only in letter case with a
    // raw file that goes with them: those files cannot be copied, everything else is, and
    // the screen says why for each reason.
    const QByteArray bad = QFile::encodeName(dir.file("card/DCIM/100TEST")) + "/BAD_\xff.JPG";
    ::close(::open(bad.constData(), O_WRONLY | O_CREAT, 0644));
    cardFile("DCIM/100TEST/IMG_0001.jpg", 1000, 7);
    cardFile("DCIM/100TEST/IMG_0001.CR3", 2000, 8);
    ImportWindowController c(card, into(*this, "short"));
    c.showWindow();
    ASSERT_TRUE(reaches(c, Phase::done));
    ASSERT_TRUE(c.state().result()->failed.empty() && !c.state().result()->stopped && !c.state().allSafe());
    EXPECT_EQ(doneScreen(c)->headline(), "4 photos couldn’t be copied.");
    EXPECT_EQ(misfits(c.window(), doneScreen(c), "done-shortfall").join(u'\n').toStdString(), "");
}

TEST_F(ImportWindowTest, ABlockedReadyScreenFitsAndDimsItsWholeImportButton) {
    // The card as it is, and then with its folder name refused: blocked either way.
    ImportWindowController c(card, into(*this, "main", 0, false));
    c.showWindow();
    ASSERT_TRUE(planned(c));
    FlatButton* import = ready(c)->importButton();
    EXPECT_TRUE(import->isEnabled());
    EXPECT_EQ(import->opacity(), 1.0);
    field(c)->selectAll();
    QTest::keyClicks(field(c), "a/b");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.state().checks().importEnabled && !c.state().scanning(); }, 10000));
    EXPECT_FALSE(import->isEnabled());
    EXPECT_EQ(import->opacity(), 0.45);
    EXPECT_EQ(misfits(c.window(), ready(c), "ready-blocked", true).join(u'\n').toStdString(), "");

    ImportWindowController none(std::nullopt, std::nullopt);
    none.showWindow();
    EXPECT_FALSE(ready(none)->importButton()->isEnabled());
    EXPECT_EQ(ready(none)->importButton()->opacity(), 0.45);
    EXPECT_EQ(misfits(none.window(), ready(none), "ready-no-card", true).join(u'\n').toStdString(), "");
}
