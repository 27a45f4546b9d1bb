/*
 * Shows a small contact form and sends what is typed through Account::sendFeedback. A chosen kind
 * sets the prompt above the message; Send checks the message and address, disables its button and
 * waits for an answer, which comes back to finished(). A failure leaves the text in place for
 * another try, while a success clears the message and starts a timer that closes the window. That
 * timer is shared state: closing the form or presenting it again stops it.
 */
#include "app/FeedbackWindowController.h"
#include "controls/FixedWindow.h"
#include "controls/OneLineLabel.h"
#include "controls/SegmentedControl.h"
#include "controls/UiFont.h"
#include "library/Palette.h"
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kWidth = 500;
// The width left inside the side margins set in build(): 500 - 2 × 32 = 436. Change the three
// together.
constexpr int kInner = 436;
// The system's red and green as they read on a dark window.
const QColor kRed(0xFF453A);
const QColor kGreen(0x32D74B);

QLabel* secondaryLabel(const QString& text, bool wrap) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    label->setFont(UiFont::font(12));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Theme::text3());
    label->setPalette(pal);
    return label;
}

// A description that ends without a full stop still reads as a sentence before the next one.
QString sentence(const QString& text) {
    const QString t = text.trimmed();
    // Empty text stays empty rather than becoming a lone full stop; "Timed out" becomes "Timed
    // out.", and "Try later!" is kept as it is.
    if (t.isEmpty() || t.endsWith(QLatin1Char('.')) || t.endsWith(QLatin1Char('!')) ||
        t.endsWith(QLatin1Char('?')))
        return t;
    return t + QLatin1Char('.');
}
}  // namespace

FeedbackWindowController::FeedbackWindowController(Account::FeedbackKind kind)
    : window_(FixedWindow::make(QStringLiteral("Contact Quillmoor"))),
      closeTimer_(new QTimer(this)) {
    // One shot, started only by a successful send; it closes the form through cancel(), just as
    // the button does.
    closeTimer_->setSingleShot(true);
    closeTimer_->setInterval(closeDelayMs);
    connect(closeTimer_, &QTimer::timeout, this, &FeedbackWindowController::cancel);
    build();
    // Comes after build(), which makes the control and the prompt this sets, and before the window
    // is fitted to its contents.
    selectKind(kind);
    FixedWindow::fitAndCentre(window_.get(), kWidth);
}

FeedbackWindowController::~FeedbackWindowController() = default;

// Widgets are made without a parent and go to the window when the layout takes them, so the
// pointers kept in members are valid only as long as the window is.
void FeedbackWindowController::build() {
    auto* stack = new QVBoxLayout(window_.get());
    stack->setContentsMargins(32, 22, 32, 22);
    stack->setSpacing(0);
    const auto add = [stack](QWidget* item, int spaceAfter) {
        stack->addWidget(item, 0, Qt::AlignLeft);
        stack->addSpacing(spaceAfter);
    };

    auto* heading = new QLabel(QStringLiteral("What’s it about?"));
    heading->setFont(UiFont::font(13, QFont::DemiBold));
    kindControl = new SegmentedControl({QStringLiteral("Bug"), QStringLiteral("Feature idea"),
                                        QStringLiteral("Question")});
    connect(kindControl, &SegmentedControl::activated, this, &FeedbackWindowController::kindChanged);
    prompt = secondaryLabel(QString(), true);
    // Room for two lines whatever the kind, so switching between a long and a short prompt does
    // not shift the fields below.
    prompt->setFixedSize(kInner, 2 * prompt->fontMetrics().lineSpacing());
    prompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    messageView = new QPlainTextEdit;
    messageView->setFont(UiFont::font(13));
    messageView->setAccessibleName(QStringLiteral("Message"));
    // Tab moves on to the email field instead of typing a tab into the message.
    messageView->setTabChangesFocus(true);
    messageView->document()->setDocumentMargin(6);
    messageView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    messageView->setFixedSize(kInner, 170);

    emailField = new QLineEdit;
    emailField->setAccessibleName(QStringLiteral("Your email"));
    emailField->setPlaceholderText(QStringLiteral("name@example.com"));
    emailField->setFixedWidth(kInner);

    details = new QCheckBox(
        QStringLiteral("Include the app and computer details (versions, computer model)"));
    details->setFont(UiFont::font(12));
    details->setChecked(true);

    status = new OneLineLabel(QString(), 12, Theme::text3());
    status->elideMode = Qt::ElideRight;
    status->setShrinkable(true);
    cancelButton = new QPushButton(QStringLiteral("Cancel"));
    sendButton = new QPushButton(QStringLiteral("Send"));
    connect(cancelButton, &QPushButton::clicked, this, &FeedbackWindowController::cancel);
    connect(sendButton, &QPushButton::clicked, this, &FeedbackWindowController::send);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(status, 1);
    row->addWidget(cancelButton);
    row->addWidget(sendButton);

    add(heading, 10);
    add(kindControl, 10);
    add(prompt, 14);
    add(messageView, 16);
    add(secondaryLabel(QStringLiteral("Your email, so I can reply"), false), 6);
    add(emailField, 10);
    add(details, 18);
    stack->addLayout(row);

    // Return alone starts a new line in the message, so sending takes Ctrl, with either the main
    // Return key or the keypad's Enter. Going through click() means the keys do nothing while the
    // button is disabled.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)})
        connect(new QShortcut(keys, window_.get()), &QShortcut::activated, sendButton, &QPushButton::click);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), window_.get()), &QShortcut::activated, this,
            &FeedbackWindowController::cancel);
    sendButton->setToolTip(QStringLiteral("Send (Ctrl+Return)"));
}

// Turns the selected segment into a kind by its position in Account::allKinds. With nothing
// selected, or an index past the list, the kind is `bug`.
Account::FeedbackKind FeedbackWindowController::kind() const {
    const int i = kindControl->selectedSegment();
    return i >= 0 && i < int(Account::allKinds.size()) ? Account::allKinds[size_t(i)]
                                                       : Account::FeedbackKind::bug;
}

// Uses the enum's value as the segment index, so the enum, Account::allKinds and the control's
// labels must keep one order. kindChanged() is called directly, so the prompt is right even if the
// control reports only the user's own clicks.
void FeedbackWindowController::selectKind(Account::FeedbackKind kind) {
    kindControl->setSelectedSegment(int(kind));
    kindChanged();
}

void FeedbackWindowController::kindChanged() { prompt->setText(promptText(kind())); }

QString FeedbackWindowController::promptText(Account::FeedbackKind kind) {
    switch (kind) {
    case Account::FeedbackKind::bug:
        return QStringLiteral("What did you do, what happened, and what did you expect? "
                              "The camera and file type help too.");
    case Account::FeedbackKind::feature:
        return QStringLiteral("What would you like Quillmoor to do, and how would it help with your work?");
    case Account::FeedbackKind::question: return QStringLiteral("Ask anything. I’ll reply by email.");
    }
    return {};
}

// Counts characters as a reader sees them, not UTF-16 units: an emoji stored as two units, or a
// letter with a combining accent, counts as one. Empty text gives 0.
int FeedbackWindowController::perceivedLength(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1) ++count;
    return count;
}

// Trims both fields and reports at most one problem, the message's before the email's. "ok" has
// two characters and is refused; "yes" passes.
FeedbackWindowController::Input FeedbackWindowController::check(const QString& message, const QString& email) {
    static const QRegularExpression address(
        QRegularExpression::anchoredPattern(QStringLiteral(R"([^@\s]+@[^@\s]+\.[^@\s]{2,})")),
        QRegularExpression::UseUnicodePropertiesOption);
    Input in{message.trimmed(), email.trimmed(), std::nullopt};
    if (perceivedLength(in.message) <= 2)
        in.problem = QStringLiteral("Please write a little about it.");
    else if (!address.match(in.email).hasMatch())
        in.problem = QStringLiteral("Please add your email, so I can reply.");
    return in;
}

void FeedbackWindowController::showStatus(const QString& text, const QColor& color) {
    status->setText(text);  // plain text: the website's words are never read as markup
    QPalette pal = status->palette();
    pal.setColor(QPalette::WindowText, color);
    status->setPalette(pal);
    // A tooltip may take its text for markup, so the words are escaped first. It gives the full
    // text when the label has cut it short.
    status->setToolTip(text.isEmpty() ? QString() : Qt::convertFromPlainText(text));
}

void FeedbackWindowController::send() {
    // The disabled button marks a send under way, so a second call cannot send the message twice.
    if (!sendButton->isEnabled()) return;
    const Input in = check(messageView->toPlainText(), emailField->text());
    if (in.problem) {
        showStatus(*in.problem, kRed);
        return;
    }
    sendButton->setEnabled(false);
    showStatus(QStringLiteral("Sending…"), Theme::text3());
    // The form can be replaced before the answer arrives; the guarded pointer is then null and the
    // answer is dropped.
    QPointer<FeedbackWindowController> self(this);
    Account::sendFeedback(kind(), in.email, in.message, details->isChecked(),
                          [self](const Account::SendResult& result) {
                              if (self) self->finished(result);
                          });
}

// Runs once per send, and first gives the button back so that a failed send can be tried again.
void FeedbackWindowController::finished(const Account::SendResult& result) {
    sendButton->setEnabled(true);
    if (result.error) {
        showStatus(QStringLiteral("Couldn’t send: ") + sentence(result.error->description) +
                       QStringLiteral(" Check you’re online and try again."),
                   kRed);
        return;
    }
    showStatus(QStringLiteral("Sent. Thank you: I’ll reply by email."), kGreen);
    // The email stays for a next message. Pressing Send again during the delay is stopped by
    // check(), as the message is now empty.
    messageView->clear();
    closeTimer_->start();
}

// Serves the Cancel button, Escape and the timer. It does not call off a send under way: the
// answer still reaches finished() while this controller lives.
void FeedbackWindowController::cancel() {
    closeTimer_->stop();
    window_->close();
}

void FeedbackWindowController::present() {
    // Without this, a form brought back soon after a successful send would be closed by the old
    // timer while the user was typing.
    closeTimer_->stop();
    window_->show();
    window_->raise();
    window_->activateWindow();
    messageView->setFocus(Qt::OtherFocusReason);
}

// True from a successful send until the timer fires, or until cancel() or present() stops it.
bool FeedbackWindowController::closeScheduled() const { return closeTimer_->isActive(); }
