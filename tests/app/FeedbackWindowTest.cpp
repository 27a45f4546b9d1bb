/*
 * Checks the feedback form at three levels: the input check alone, a form whose report the server
 * refuses, and a form opened by the application delegate that closes itself after a successful
 * send. The sending tests use a loopback server named in QUILLMOOR_API, and wait for the form's
 * own state, the enabled button or the scheduled close, to learn that a send is over. The input
 * check comes before any request, so refused input must leave the server's list empty.
 */
#include "LoopbackHttpServer.h"
#include "app/AppDelegate.h"
#include "app/FeedbackWindowController.h"
#include "controls/OneLineLabel.h"
#include "controls/SegmentedControl.h"
#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {
const QString noMessage = QStringLiteral("Please write a little about it.");
const QString noEmail = QStringLiteral("Please add your email, so I can reply.");

// What a reader of the tool tip sees.
QString toolTipText(const QWidget* w) {
    // Parsed as HTML, as a rich-text tool tip is. Escaped markup comes back as the characters the
    // reader sees, while live tags would vanish from the text and fail the comparison.
    QTextDocument doc;
    doc.setHtml(w->toolTip());
    return doc.toPlainText();
}

void fill(FeedbackWindowController& form, const QString& message, const QString& email) {
    form.messageView->setPlainText(message);
    form.emailField->setText(email);
}
}  // namespace

TEST(FeedbackForm, ChecksTheMessageThenTheAddress) {
    const struct {
        const char* message;
        const char* email;
        QString problem;  // empty: sent
        const char* sentEmail;
    } cases[] = {
        {"ab", "a@b.cd", noMessage, ""},
        {"  ab \n", "a@b.cd", noMessage, ""},
        {"", "", noMessage, ""},  // only the first complaint
        {"abc", "a@b.cd", "", "a@b.cd"},
        {"👍🏽👍🏽", "a@b.cd", noMessage, ""},        // two characters of four code units each
        {"e\u0301e\u0301", "a@b.cd", noMessage, ""},  // two accented letters, each of two code points
        {"👍🏽👍🏽👍🏽", "a@b.cd", "", "a@b.cd"},
        {"abc", "", noEmail, ""},
        {"abc", "a@b.c", noEmail, ""},
        {"abc", "a b@c.de", noEmail, ""},
        {"abc", "a@@b.de", noEmail, ""},
        {"abc", "a@b@c.de", noEmail, ""},
        {"abc", "@b.de", noEmail, ""},
        {"abc", "a\u00A0b@c.de", noEmail, ""},  // a no-break space inside
        {"abc", "a@b.de\u2003x", noEmail, ""},
        {"abc", "  a@b.de \t", "", "a@b.de"},
        {"abc", "a@b.c.de", "", "a@b.c.de"},
        {"abc", "ånne@exämple.org", "", "ånne@exämple.org"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.message) + " | " + c.email);
        const auto in = FeedbackWindowController::check(QString::fromUtf8(c.message), QString::fromUtf8(c.email));
        // No problem is turned into an empty string, to match the empty column of the table.
        EXPECT_EQ(in.problem.value_or(QString()), c.problem);
        if (c.problem.isEmpty()) {
            EXPECT_EQ(in.email, QString::fromUtf8(c.sentEmail));
        }
    }
}

TEST(FeedbackForm, AFailedSendKeepsTheFormAndShowsTheServersWordsAsPlainText) {
    LoopbackHttpServer server;
    qputenv("QUILLMOOR_API", server.url("").toString().toUtf8());
    const QByteArray hostile = R"(<b>Down</b> <a href="https://evil.example">fix it here</a>)";
    // The quotes inside the message are escaped so the reply stays valid JSON: href="https becomes
    // href=\"https. The replacement works on a copy, because replace() changes its array in place
    // and the original text is compared later.
    server.serve("api/app/feedback",
                 {500, R"({"message":")" + QByteArray(hostile).replace('"', "\\\"") + R"("})"});
    FeedbackWindowController form(Account::FeedbackKind::bug);

    // Input problems stay in the form: nothing is sent.
    form.send();
    EXPECT_EQ(form.status->text(), noMessage);
    EXPECT_EQ(toolTipText(form.status), noMessage);
    fill(form, "The grid froze after import.", "nobody");
    form.send();
    EXPECT_EQ(form.status->text(), noEmail);
    // Gives a request sent by mistake the time to arrive; without the wait the list could be empty
    // merely because it was read too early.
    QTest::qWait(50);
    EXPECT_TRUE(server.received().empty());

    fill(form, "The grid froze after import.", "  ann@example.org  ");
    form.details->setChecked(false);
    form.send();
    // The button is off for as long as the report is under way, so its return to enabled marks the
    // end of the send below.
    EXPECT_FALSE(form.sendButton->isEnabled());
    EXPECT_EQ(form.status->text(), "Sending…");
    form.send();  // a second press while sending does nothing
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.sendButton->isEnabled(); }, 10000));
    // Exactly one request also proves that the two refused sends and the second press sent
    // nothing.
    ASSERT_EQ(server.received().size(), 1u);
    const QJsonObject body = QJsonDocument::fromJson(server.received()[0].body).object();
    EXPECT_EQ(body.keys(), QStringList({"email", "kind", "message"}));
    EXPECT_EQ(body.value("email").toString(), "ann@example.org");

    const QString expected = QStringLiteral("Couldn’t send: ") + QString::fromUtf8(hostile) +
                             QStringLiteral(". Check you’re online and try again.");
    EXPECT_EQ(form.status->text(), expected);
    // By default a QLabel guesses the format and would render these tags. A tool tip has no such
    // setting, so its text is checked separately, through toolTipText().
    EXPECT_EQ(form.status->textFormat(), Qt::PlainText);
    EXPECT_EQ(toolTipText(form.status), expected);
    EXPECT_EQ(form.messageView->toPlainText(), "The grid froze after import.");
    // Only a successful send may start the closing pause; here the user still needs the text to
    // try again.
    EXPECT_FALSE(form.closeScheduled());
}

TEST(FeedbackForm, ASentFormClosesAfterItsPauseUnlessRaisedAgain) {
    LoopbackHttpServer server;
    qputenv("QUILLMOOR_API", server.url("").toString().toUtf8());
    server.serve("api/app/feedback", {201, R"({"id":7})"});
    AppDelegate delegate;
    delegate.showFeedback(Account::FeedbackKind::bug);
    // The delegate owns the form. This pointer serves to recognise the same form later, and isn't
    // used once the delegate is asked for a new one at the end.
    FeedbackWindowController* form = delegate.feedbackWindow.get();
    ASSERT_TRUE(form);
    // The segments follow the kinds: bug is 0, feature 1 and question 2.
    EXPECT_EQ(form->kindControl->selectedSegment(), 0);
    EXPECT_EQ(form->window()->windowTitle(), "Contact Quillmoor");
    fill(*form, "Please add a loupe.", "ann@example.org");
    form->send();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->sendButton->isEnabled(); }, 10000));
    EXPECT_EQ(form->status->text(), "Sent. Thank you: I’ll reply by email.");
    EXPECT_TRUE(form->messageView->toPlainText().isEmpty());
    EXPECT_TRUE(form->closeScheduled());

    // Raised again during the pause: the form stays, switched to the new kind.
    form->messageView->setPlainText("One more thing");
    delegate.showFeedback(Account::FeedbackKind::feature);
    EXPECT_EQ(delegate.feedbackWindow.get(), form);
    EXPECT_EQ(form->kindControl->selectedSegment(), 1);
    EXPECT_EQ(form->prompt->text(), FeedbackWindowController::promptText(Account::FeedbackKind::feature));
    EXPECT_EQ(form->messageView->toPlainText(), "One more thing");
    // Waits 300 ms past the closing delay, so a close that was still pending would have happened
    // by now.
    QTest::qWait(FeedbackWindowController::closeDelayMs + 300);
    EXPECT_TRUE(form->window()->isVisible());

    // Sent again and left alone: it closes, and the next request makes a new, empty form.
    form->send();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->closeScheduled(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->window()->isVisible(); }, 3000));
    delegate.showFeedback(Account::FeedbackKind::question);
    ASSERT_NE(delegate.feedbackWindow.get(), nullptr);
    EXPECT_TRUE(delegate.feedbackWindow->window()->isVisible());
    EXPECT_EQ(delegate.feedbackWindow->kindControl->selectedSegment(), 2);
    EXPECT_TRUE(delegate.feedbackWindow->emailField->text().isEmpty());
}
