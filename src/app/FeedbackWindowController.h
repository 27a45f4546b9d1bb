#pragma once
#include "app/Account.h"
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class OneLineLabel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QWidget;
class SegmentedControl;

// The contact form: the kind of message, the message, a reply address and whether the
// app and computer details go along; it checks the input, sends it through `Account` and
// reports in its status line. Main thread only. Every problem, the website's own words
// included, is shown as plain text in the status line and its tool tip, never as an alert.
class FeedbackWindowController : public QObject {
    Q_OBJECT
public:
    explicit FeedbackWindowController(Account::FeedbackKind kind);
    ~FeedbackWindowController() override;

    QWidget* window() const { return window_.get(); }
    SegmentedControl* kindControl = nullptr;
    QLineEdit* emailField = nullptr;
    QPlainTextEdit* messageView = nullptr;
    QCheckBox* details = nullptr;
    OneLineLabel* status = nullptr;
    QPushButton* sendButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QLabel* prompt = nullptr;

    Account::FeedbackKind kind() const;
    // Selects the kind's segment and its prompt; what was typed stays.
    void selectKind(Account::FeedbackKind kind);
    void send();
    void cancel();
    // Shows the window in front with the message ready for typing. A close that a
    // successful send scheduled is called off: the user has come back to the form.
    void present();
    bool closeScheduled() const;
    static constexpr int closeDelayMs = 1600;

    // The input as it is sent (trimmed), or the sentence that says what is missing.
    struct Input {
        QString message;
        QString email;
        std::optional<QString> problem;
    };
    static Input check(const QString& message, const QString& email);
    // Characters as a reader counts them: "👍🏽" and "é" made of two code points are one each.
    static int perceivedLength(const QString& text);
    static QString promptText(Account::FeedbackKind kind);

private:
    void build();
    void kindChanged();
    void finished(const Account::SendResult& result);
    void showStatus(const QString& text, const QColor& color);

    std::unique_ptr<QWidget> window_;
    QTimer* closeTimer_ = nullptr;
};
