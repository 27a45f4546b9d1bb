/*
 * Checks the steps that decide whether an update may be offered: comparing versions, reading the
 * feed, choosing an entry, accepting an address and verifying a signature. Entries are signed with
 * keys made for the test, turned into a feed and parsed back, so signing and checking have to
 * agree on the same statement of versions, length and hash. The last test takes its entry from the
 * release script instead and sends it down the same path.
 */
#include "TestFolder.h"
#include "UpdateSigning.h"
#include "platform/SettingsStore.h"
#include "platform/Sha256.h"
#include "platform/update/UpdateAddress.h"
#include "platform/update/UpdateFeed.h"
#include "platform/update/UpdateSignature.h"
#include "platform/update/UpdateVersion.h"
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {
const QUrl feedAddress(QStringLiteral("https://example.org/releases/updates.json"));

// Gives the 32 raw bytes, the form UpdateItem and the signed statement use, not the hexadecimal
// text of the feed.
QByteArray sha256Of(const QByteArray& bytes) {
    const Sha256::Digest d = Sha256::of(bytes.constData(), size_t(bytes.size()));
    return QByteArray(reinterpret_cast<const char*>(d.data()), 32);
}
}  // namespace

TEST(UpdateVersion, ComparesPartsAsNumbers) {
    struct Case { const char* a; const char* b; int order; };
    // As text “1.10” would sort before “1.9”; as numbers 10 is above 9. A part that is absent
    // counts as 0, so 1.2 equals 1.2.0, and leading zeros change nothing.
    const Case cases[] = {
        {"1.10", "1.9", 1}, {"1.2", "1.2.0", 0}, {"2", "1.99.99", 1},
        {"0.1.0", "99", -1}, {"1.0.1", "1.0", 1}, {"007", "7", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const int order = UpdateVersion::compare(*UpdateVersion::parse(c.a), *UpdateVersion::parse(c.b));
        // Reduces the result to -1, 0 or 1, so that just the sign of compare() matters and not its
        // size.
        EXPECT_EQ((order > 0) - (order < 0), c.order);
    }
    // Each part needs plain ASCII digits and a bounded length: the full-width “１” is a digit in
    // Unicode but is refused, and so is a part of 19 digits.
    for (const char* bad : {"", "1..2", "1.2b", " 1", "1.", "-1", "1,2", "１", "1234567890123456789"})
        EXPECT_FALSE(UpdateVersion::parse(QString::fromUtf8(bad))) << bad;
}

TEST(UpdateFeed, ReadsEntriesAndTakesTheirAddressFromTheFeed) {
    UpdateSigningKey key;
    const QByteArray program = "new program";
    const auto parsed = UpdateFeed::parse(
        feedOf({key.entry("1.2", "1.2.0", "quillmoor-1.2", program),
                key.entry("1.3", "1.3.0", "https://cdn.example.org/q-1.3", program)}),
        feedAddress);
    ASSERT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();
    ASSERT_EQ(parsed.items.size(), 2u);
    const UpdateItem& first = parsed.items[0];
    EXPECT_EQ(first.displayVersion, "1.2");
    EXPECT_EQ(first.buildVersion, "1.2.0");
    EXPECT_EQ(first.url, QUrl("https://example.org/releases/quillmoor-1.2"));
    EXPECT_EQ(first.length, program.size());
    EXPECT_EQ(first.sha256, sha256Of(program));
    // An Ed25519 signature is 64 bytes long; the item holds it decoded from the feed's base64.
    EXPECT_EQ(first.signature.size(), 64);
    EXPECT_EQ(parsed.items[1].url, QUrl("https://cdn.example.org/q-1.3"));
}

TEST(UpdateFeed, RefusesTheWholeFeedForOneBadEntry) {
    UpdateSigningKey key;
    const QJsonObject good = key.entry("1.2", "1.2.0", "q", "program");
    struct Case { const char* field; QJsonValue value; };
    // A null value stands for a field that is left out. The others have the wrong type or a value
    // just outside the rule: 64 characters that aren't hexadecimal, or a signature of 63 bytes
    // where 64 are needed.
    const Case cases[] = {
        {"version", QJsonValue()}, {"version", "1.2\nbuild 9"},
        {"build", "1.2-beta"}, {"build", 12},
        {"url", ""}, {"url", QJsonValue()},
        {"length", 0}, {"length", 1.5}, {"length", "7"}, {"length", 1e12},
        {"sha256", "abc"}, {"sha256", QString(64, u'g')},
        {"signature", "not base64!"}, {"signature", QString::fromLatin1(QByteArray(63, 'x').toBase64())},
    };
    for (const auto& c : cases) {
        QJsonObject bad = good;
        if (c.value.isNull()) bad.remove(c.field);
        else bad[c.field] = c.value;
        SCOPED_TRACE(std::string(c.field) + " = " + QJsonDocument(QJsonObject{{"v", c.value}}).toJson().toStdString());
        // The sound entry comes first, so the error has to count to entry 2, and the empty list
        // shows that the sound one is dropped too.
        const auto parsed = UpdateFeed::parse(feedOf({good, bad}), feedAddress);
        EXPECT_TRUE(parsed.items.empty());
        EXPECT_EQ(parsed.error, QStringLiteral("Entry 2 of the update feed has no valid “%1”.").arg(c.field));
    }
    EXPECT_TRUE(UpdateFeed::parse("{\"items\": [", feedAddress).error.startsWith("The update feed isn’t valid JSON"));
    EXPECT_EQ(UpdateFeed::parse("[]", feedAddress).error, "The update feed has no list of updates.");
    EXPECT_EQ(UpdateFeed::parse("{\"items\": {}}", feedAddress).error, "The update feed has no list of updates.");
    // An empty list is a valid feed with nothing to offer, unlike a missing list or one of another
    // type.
    EXPECT_TRUE(UpdateFeed::parse("{\"items\": []}", feedAddress).error.isEmpty());
}

TEST(UpdateFeed, OffersOnlyTheNewestNewerBuild) {
    UpdateSigningKey key;
    // The newest build stands in the middle, so taking the first or the last entry would fail, and
    // comparing as text would pick 1.9.
    const auto items = UpdateFeed::parse(feedOf({key.entry("1.1", "1.1", "a", "a"), key.entry("1.10", "1.10", "b", "b"),
                                                 key.entry("1.9", "1.9", "c", "c")}),
                                         feedAddress)
                           .items;
    EXPECT_EQ(UpdateFeed::newestAfter(items, "1.2")->displayVersion, "1.10");
    EXPECT_FALSE(UpdateFeed::newestAfter(items, "1.10.0"));  // the same build is no update
    EXPECT_FALSE(UpdateFeed::newestAfter(items, "2"));       // and an older one never
    EXPECT_FALSE(UpdateFeed::newestAfter({}, "0.1"));
}

TEST(UpdateAddress, ReadsOnlyHttpsOrLoopbackHttp) {
    for (const char* allowed : {"https://example.org/u.json", "http://127.0.0.1:8080/u.json", "http://127.9.0.1/u",
                                "http://[::1]:80/u.json"})
        EXPECT_TRUE(UpdateAddress::refusal(QUrl(allowed)).isEmpty()) << allowed;
    // “localhost” is refused over http because it is a name that has to be resolved; just literal
    // loopback addresses pass. An https address without a host is refused as well.
    for (const char* refused : {"http://example.org/u.json", "http://localhost/u.json", "http://10.0.0.1/u",
                                "http://0.0.0.0/u", "ftp://example.org/u", "file:///tmp/u.json", "https:///nohost"})
        EXPECT_FALSE(UpdateAddress::refusal(QUrl(refused)).isEmpty()) << refused;
}

TEST(UpdateAddress, FeedComesFromTheSettingOverTheWebsite) {
    TestFolder folder;
    SettingsStore settings(folder.file("settings.json"));
    ASSERT_TRUE(UpdateAddress::configured(settings).url);
    EXPECT_TRUE(UpdateAddress::configured(settings).url->path().endsWith("/updates.json"));
    settings.setValue("updateFeedURL", 7);  // mistyped: the default
    EXPECT_TRUE(UpdateAddress::configured(settings).url->path().endsWith("/updates.json"));
    settings.setValue("updateFeedURL", "http://127.0.0.1:9/feed.json");
    EXPECT_EQ(UpdateAddress::configured(settings).url, QUrl("http://127.0.0.1:9/feed.json"));
    // An empty setting means no feed and is no problem to report, whereas the relative address
    // below gives no feed and a reason.
    settings.setValue("updateFeedURL", "");
    EXPECT_FALSE(UpdateAddress::configured(settings).url);
    EXPECT_TRUE(UpdateAddress::configured(settings).problem.isEmpty());
    settings.setValue("updateFeedURL", "updates.json");
    EXPECT_FALSE(UpdateAddress::configured(settings).url);
    EXPECT_FALSE(UpdateAddress::configured(settings).problem.isEmpty());
}

TEST(UpdateSignature, BindsTheBytesToTheVersionsTheyAreOfferedAs) {
    UpdateSigningKey key, other;
    const QByteArray publicKey = UpdateSignature::publicKeyFromText(key.publicKeyText());
    ASSERT_EQ(publicKey.size(), 32);
    const QByteArray sha = sha256Of("program");
    // 7 is the length of “program”. The statement ties versions, length and hash together, so
    // changing one of them below makes the signature fail.
    const QByteArray signature = key.sign(UpdateSignature::statement("1.2", "1.2.0", 7, sha));
    EXPECT_TRUE(UpdateSignature::verify(publicKey, UpdateSignature::statement("1.2", "1.2.0", 7, sha), signature));
    // A signed program offered as another build, with another length or hash, or by another key.
    EXPECT_FALSE(UpdateSignature::verify(publicKey, UpdateSignature::statement("1.2", "9.0", 7, sha), signature));
    EXPECT_FALSE(UpdateSignature::verify(publicKey, UpdateSignature::statement("1.2", "1.2.0", 8, sha), signature));
    EXPECT_FALSE(UpdateSignature::verify(publicKey, UpdateSignature::statement("1.2", "1.2.0", 7, sha256Of("x")), signature));
    EXPECT_FALSE(UpdateSignature::verify(UpdateSignature::publicKeyFromText(other.publicKeyText()),
                                         UpdateSignature::statement("1.2", "1.2.0", 7, sha), signature));
    QByteArray flipped = signature;
    // Flips a single bit and keeps the length at 64, so the refusal comes from the signature check
    // and not from a size check.
    flipped[10] = char(flipped[10] ^ 1);
    EXPECT_FALSE(UpdateSignature::verify(publicKey, UpdateSignature::statement("1.2", "1.2.0", 7, sha), flipped));
    for (const char* bad : {"", "not a key", "AAAA", "mFnnnpdCELOXwAvQWgKKuuQglMnY8rN3FQSgSlUfzq=="})
        EXPECT_TRUE(UpdateSignature::publicKeyFromText(bad).isEmpty()) << bad;
}

// The release tool signs what the updater checks.
TEST(UpdateSignature, ReleaseScriptMakesEntriesTheUpdaterAccepts) {
    if (QStandardPaths::findExecutable("openssl").isEmpty()) GTEST_SKIP() << "openssl missing";
    TestFolder folder;
    const QString script = QStringLiteral(QUILLMOOR_SOURCE_DIR "/scripts/sign-update.sh");
    const QString program = folder.write("quillmoor", "#!/bin/sh\necho new\n");
    QProcess keygen;
    // keygen writes the private key to the file named and prints the public key, which is read
    // from standard output below.
    keygen.start("bash", {script, "keygen", folder.file("key.pem")});
    ASSERT_TRUE(keygen.waitForFinished(30000));
    ASSERT_EQ(keygen.exitCode(), 0) << keygen.readAllStandardError().toStdString();
    const QString publicKey = QString::fromLatin1(keygen.readAllStandardOutput()).trimmed();
    QProcess sign;
    // After the key come the program, the displayed version, the build version and the address for
    // the entry.
    sign.start("bash", {script, "sign", folder.file("key.pem"), program, "1.2", "1.2.0", "quillmoor-1.2.0"});
    ASSERT_TRUE(sign.waitForFinished(30000));
    ASSERT_EQ(sign.exitCode(), 0) << sign.readAllStandardError().toStdString();

    // The script prints one bare entry, so the test puts the list around it before parsing.
    const auto parsed = UpdateFeed::parse("{\"items\": [" + sign.readAllStandardOutput() + "]}", feedAddress);
    ASSERT_EQ(parsed.items.size(), 1u) << parsed.error.toStdString();
    const UpdateItem& item = parsed.items[0];
    EXPECT_EQ(item.sha256, sha256Of(readAll(program)));
    // The statement is rebuilt from the parsed fields alone, so the script and the updater must
    // agree on each of them and on their order.
    EXPECT_TRUE(UpdateSignature::verify(
        UpdateSignature::publicKeyFromText(publicKey),
        UpdateSignature::statement(item.displayVersion, item.buildVersion, item.length, item.sha256), item.signature));
}
