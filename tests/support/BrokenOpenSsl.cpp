/*
 * Lets a test run itself again in a child process whose OpenSSL configuration demands FIPS
 * algorithms. The parent calls rerunCurrentTest(), which passes the configuration and a marker
 * through the environment. In the child here() is true, and the test must branch on it, or each
 * child would start another.
 */
#include "BrokenOpenSsl.h"
#include "platform/LibCrypto.h"
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace BrokenOpenSsl {
namespace {
constexpr char marker[] = "QUILLMOOR_TEST_BROKEN_OPENSSL";
}

QString configFile() {
    // Static, so the folder outlives the call and the path stays valid while a child reads it.
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("openssl.cnf"));
    QFile file(path);
    if (!file.exists() && file.open(QIODevice::WriteOnly))
        file.write("openssl_conf = openssl_init\n\n[openssl_init]\nalg_section = evp_properties\n\n"
                   "[evp_properties]\ndefault_properties = fips=yes\n");
    return path;
}

bool here() { return qEnvironmentVariableIsSet(marker); }

Run rerunCurrentTest() {
    const ::testing::TestInfo* const test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OPENSSL_CONF"), configFile());
    environment.insert(QLatin1String(marker), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
    Run run;
    // A child that can't start or takes over two minutes leaves status -1 and no output.
    if (!child.waitForFinished(120000)) return run;
    run.status = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    run.output = QString::fromUtf8(child.readAll());
    return run;
}

bool hashingFails() {
    const LibCrypto* const crypto = LibCrypto::get();
    if (!crypto) return false;
    EVP_MD_CTX* const md = crypto->EVP_MD_CTX_new();
    // Without a library or a context the result is false: only a refused SHA-256 counts as
    // failing.
    const bool fails = md && crypto->EVP_DigestInit_ex(md, crypto->EVP_sha256(), nullptr) != 1;
    crypto->lastError();  // clears what the failure left
    if (md) crypto->EVP_MD_CTX_free(md);
    return fails;
}
}  // namespace BrokenOpenSsl
