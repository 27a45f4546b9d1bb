/*
 * Sends feedback reports to a small HTTP server on the loopback address and checks both sides of
 * the exchange: what the server received, and what the sender made of the answer. The sender finds
 * its site in the QUILLMOOR_API environment variable, which sendAndWait() sets anew for each
 * report, so a test needs only its own server's address. The later tests cover the saved install
 * ID and the rules for which site addresses are accepted.
 */
#include "LoopbackHttpServer.h"
#include "app/Account.h"
#include "platform/SettingsStore.h"
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <optional>

namespace {
using Account::FeedbackKind;
using Response = LoopbackHttpServer::Response;
// Has no leading slash, because the tests use it both alone and after a base such as "v2/".
const QString feedbackPath = QStringLiteral("api/app/feedback");

// Turns the asynchronous send into a blocking call: it points the environment at the site, starts
// the report, then runs the event loop until the completion has filled got. After 25 seconds
// without a completion the test is marked as failed and a default result is returned. The bounds a
// test passes must therefore end the exchange sooner than that.
Account::SendResult sendAndWait(const QUrl& site, FeedbackKind kind, bool details,
                                const QString& email = QStringLiteral("ann@example.org"),
                                BoundedReply::Bounds bounds = Account::feedbackReplyBounds) {
    qputenv("QUILLMOOR_API", site.toString().toUtf8());
    std::optional<Account::SendResult> got;
    Account::sendFeedback(
        kind, email, QStringLiteral("The grid froze."), details, [&got](const Account::SendResult& r) { got = r; },
        bounds);
    EXPECT_FALSE(got) << "the completion runs later, never inside the call";
    EXPECT_TRUE(QTest::qWaitFor([&got] { return got.has_value(); }, 25000));
    return got.value_or(Account::SendResult{});
}

// A body that isn't a JSON object gives an empty one, so a malformed request shows up as missing
// keys in the caller's comparison.
QJsonObject json(const LoopbackHttpServer::Received& request) {
    return QJsonDocument::fromJson(request.body).object();
}

// Sorted, so expected lists are written in alphabetical order.
QStringList keys(const QJsonObject& o) {
    QStringList k = o.keys();
    k.sort();
    return k;
}

// Reads the file from disk without going through the store, so a value that is only in memory
// isn't found. A missing file or key gives an empty string.
QString settingsFileValue(const QString& key) {
    QFile file(SettingsStore::filePath(QString::fromLatin1(SettingsStore::appDomain)));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(key).toString();
}
}  // namespace

TEST(Account, RequestCarriesItsHeadersAndExactlyTheFormsKeys) {
    LoopbackHttpServer server;
    server.serve("v2/" + feedbackPath, Response(201, R"({"id":42})"));
    sendAndWait(server.url("v2"), FeedbackKind::question, false);
    ASSERT_EQ(server.received().size(), 1u);
    // Taken as a copy, because the second send adds to the server's list.
    const auto plain = server.received()[0];
    EXPECT_EQ(plain.requestLine, "POST /v2/api/app/feedback HTTP/1.1");
    EXPECT_EQ(plain.headers.value("content-type"), "application/json");
    EXPECT_EQ(plain.headers.value("user-agent"), "Quillmoor/" + Account::appVersion().toUtf8());
    EXPECT_FALSE(Account::appVersion().isEmpty());
    EXPECT_EQ(keys(json(plain)), QStringList({"email", "kind", "message"}));
    EXPECT_EQ(json(plain).value("kind").toString(), "question");
    EXPECT_EQ(json(plain).value("email").toString(), "ann@example.org");
    EXPECT_EQ(json(plain).value("message").toString(), "The grid froze.");

    // A base ending in "/" gets no second slash; the details add four keys.
    sendAndWait(server.url("v2/"), FeedbackKind::bug, true);
    ASSERT_EQ(server.received().size(), 2u);
    const auto detailed = server.received()[1];
    EXPECT_EQ(detailed.requestLine, "POST /v2/api/app/feedback HTTP/1.1");
    const QJsonObject body = json(detailed);
    // The three keys of the plain form plus app_version, install_id, mac and macos make seven;
    // comparing the whole list also catches a key that should not be sent.
    EXPECT_EQ(keys(body), QStringList({"app_version", "email", "install_id", "kind", "mac", "macos",
                                       "message"}));
    EXPECT_EQ(body.value("kind").toString(), "bug");
    EXPECT_EQ(body.value("app_version").toString(), Account::appVersion());
    EXPECT_EQ(body.value("macos").toString(), Account::systemVersion());
    EXPECT_EQ(body.value("install_id").toString(), Account::installID());
}

// Sends one report per table row, each to a fresh server, and compares the id or error that comes
// back. A success needs no usable id: the 200 replies with an empty body, text, a fraction or no
// JSON at all give id 0 and no error. For the other statuses the error code is the HTTP status,
// and the server's message is used only if it is text, so {"message":7} falls back to the standard
// sentence.
TEST(Account, RepliesBecomeAnIdOrAnError) {
    struct Case {
        const char* what;
        Response reply;
        qint64 id;
        int code;  // 0: success
        const char* description;
    };
    const Case cases[] = {
        {"created with an id", {201, R"({"id":42})"}, 42, 0, ""},
        {"empty 200", {200, ""}, 0, 0, ""},
        {"id as text", {200, R"({"id":"42"})"}, 0, 0, ""},
        {"id with a fraction", {200, R"({"id":42.5})"}, 0, 0, ""},
        {"reply not JSON", {200, "<html>ok</html>"}, 0, 0, ""},
        {"500 with a message", {500, R"({"message":"Down for maintenance."})"}, 0, 500, "Down for maintenance."},
        {"500 whose message is not text", {500, R"({"message":7})"}, 0, 500, "The Quillmoor website said 500."},
        {"404 without a body", {404, ""}, 0, 404, "The Quillmoor website said 404."},
        {"redirect", {302, "", "/elsewhere"}, 0, 302,
         "The Quillmoor website sent the report on to another address (302), and reports go only to the website "
         "itself."},
    };
    // The e-mail address reaches no log, whatever the outcome.
    static QStringList logged;
    // The list is static because Qt takes the handler as a plain function pointer, so the lambda
    // can't capture anything. Clearing it matters when the test is repeated within one process.
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { logged << text; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackHttpServer server;
        server.serve(feedbackPath, c.reply);
        // Following the redirect would succeed with id 9, so it would show both in the result and
        // as a second entry in the server's requests.
        server.serve("elsewhere", Response(201, R"({"id":9})"));
        const Account::SendResult result = sendAndWait(server.url(""), FeedbackKind::bug, true, "zed@example.net");
        EXPECT_EQ(server.requests(), QStringList{feedbackPath}) << "a redirect is never followed";
        EXPECT_EQ(result.id, c.id);
        if (c.code == 0) {
            EXPECT_FALSE(result.error);
        } else {
            ASSERT_TRUE(result.error);
            EXPECT_EQ(result.error->domain, "Quillmoor");
            EXPECT_EQ(result.error->code, c.code);
            EXPECT_EQ(result.error->description, c.description);
        }
    }
    qInstallMessageHandler(previous);
    // This address differs from the default of sendAndWait().
    for (const QString& line : logged) EXPECT_FALSE(line.contains("zed@example.net")) << line.toStdString();
}

TEST(Account, AClosedPortIsATransportError) {
    QUrl site;
    {
        // The server lives just long enough to be given a port. Once it is destroyed nothing
        // listens at that address, so the connection itself fails and the error carries the domain
        // "network" instead of "Quillmoor", which is used for HTTP answers.
        LoopbackHttpServer server;
        site = server.url("");
    }
    const Account::SendResult result = sendAndWait(site, FeedbackKind::bug, false);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->domain, "network");
    EXPECT_NE(result.error->code, 0);
    EXPECT_FALSE(result.error->description.isEmpty());
}

// The largest resident size this process has had so far, in KiB.
long peakResidentKiB() {
    rusage usage{};
    // On Linux ru_maxrss is in KiB. It is a high-water mark that never falls, so the difference
    // between two readings shows only growth beyond the earlier peak.
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A reply far larger than any answer to a report is cut off as soon as that is plain, whether
// the server announces its length or not, and never gathered in memory.
TEST(Account, AnOversizeReplyIsCutOff) {
    // 300 MiB, far above both the 1 MiB reply limit (1048576 bytes) and the 64 MiB of growth
    // allowed below, so a reply gathered whole would stand out.
    const qint64 huge = qint64(300) << 20;
    const struct {
        const char* what;
        Response reply;
    } cases[] = {
        {"announced", Response::stream(huge)},
        {"unannounced", Response::stream(huge, Response::unannounced)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackHttpServer server;
        server.serve(feedbackPath, c.reply);
        // Read after the server is set up, so its creation isn't counted against the exchange.
        const long before = peakResidentKiB();
        const Account::SendResult result = sendAndWait(server.url(""), FeedbackKind::bug, false);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->domain, "network");
        EXPECT_EQ(result.error->description, "The server sent more than the 1048576 bytes expected from " +
                                                 server.url(feedbackPath).toString() + ".");
        // Both sides are in KiB: 64 * 1024 KiB is 64 MiB, which leaves room for ordinary buffers.
        EXPECT_LT(peakResidentKiB() - before, 64 * 1024) << "the reply was held in memory";
    }
}

// A server that keeps the exchange alive with a byte now and then is still stopped at the
// deadline of the whole exchange, not only after a silence.
TEST(Account, ADripFedReplyEndsAtTheDeadline) {
    LoopbackHttpServer server;
    // JSON allows blanks after the value, so the padded 200 bytes would be a valid answer if they
    // all arrived: the error can only come from the deadline.
    server.serve(feedbackPath, Response::drip(QByteArray(R"({"id":42})").leftJustified(200, ' '), 300));
    QElapsedTimer clock;
    clock.start();
    // Keeps the normal size limit and shortens only the time, to 2 seconds.
    const Account::SendResult result = sendAndWait(server.url(""), FeedbackKind::bug, false, "ann@example.org",
                                                   {Account::feedbackReplyBounds.mostBytes, std::chrono::seconds(2)});
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->domain, "network");
    EXPECT_EQ(result.error->description, "127.0.0.1 didn’t finish answering within 2 seconds.");
    EXPECT_GE(clock.elapsed(), 1500);  // a coarse timer may fire a little early
    EXPECT_LT(clock.elapsed(), 20000) << "the reply ran to its end";
}

TEST(Account, InstallIdIsMadeOnceAndSavedAtOnce) {
    const QString first = Account::installID();
    // Lower-case hexadecimal in groups of 8, 4, 4, 4 and 12. The anchors also reject the braces
    // that QUuid::toString() adds by default.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                    .match(first)
                    .hasMatch())
        << first.toStdString();
    // Checked before the reload below: the ID must already be on disk when installID() returns. If
    // it were only in memory, the reload would lose it and the last comparison would meet a
    // different ID.
    EXPECT_EQ(settingsFileValue("installID"), first);
    EXPECT_EQ(Account::installID(), first);
    // As the next run reads it.
    SettingsStore::app().reload();
    EXPECT_EQ(Account::installID(), first);
}

TEST(Account, SiteIsReadAfreshAndTakesOnlyHttpsOrLoopbackHttp) {
    // The built-in address is asked for with the variable unset, not spelled out here, so the
    // table can name it as the result of each refused value.
    const QString builtIn = [] {
        qunsetenv("QUILLMOOR_API");
        return Account::site().toString();
    }();
    EXPECT_TRUE(builtIn.startsWith("https://"));
    const struct {
        const char* env;
        QString expected;
    } cases[] = {
        {"https://example.org/base", "https://example.org/base/"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/"},
        {"http://[::1]:8080/api/", "http://[::1]:8080/api/"},
        {"http://example.org", builtIn},  // the report would travel in clear
        {"http://localhost:8080", builtIn},
        {"file:///etc/passwd", builtIn},
        {"ftp://example.org", builtIn},
        {"https://", builtIn},
        {"not a url", builtIn},
        {"", builtIn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env);
        qputenv("QUILLMOOR_API", c.env);
        EXPECT_EQ(Account::site().toString(), c.expected);
    }
}
