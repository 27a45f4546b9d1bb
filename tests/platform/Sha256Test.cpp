#include "BrokenOpenSsl.h"
#include "platform/Sha256.h"
#include <QByteArray>
#include <gtest/gtest.h>
#include <string>

namespace {

QByteArray hex(const Sha256::Digest& digest) {
    return QByteArray(reinterpret_cast<const char*>(digest.data()), qsizetype(digest.size())).toHex();
}

struct Vector {
    std::string input;
    const char* digest;
};

}  // namespace

// OpenSSL, loaded when first needed, and Qt's code where it cannot be give the same, true
// digests; a digest fed in uneven parts equals the whole's, and a finished hash starts afresh.
TEST(Sha256, BothEnginesGiveTheStandardDigests) {
    const Vector vectors[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto engine : {Sha256::Engine::fastest, Sha256::Engine::portable}) {
        Sha256 hash(engine);
        for (const Vector& v : vectors) {
            SCOPED_TRACE(v.input.substr(0, 8));
            std::size_t done = 0;
            for (std::size_t part = 1; done < v.input.size(); part = part * 3 + 1) {
                const std::size_t size = std::min(part, v.input.size() - done);
                hash.update(v.input.data() + done, size);
                done += size;
            }
            EXPECT_EQ(hex(hash.finish().value()), v.digest);
        }
    }
    EXPECT_EQ(hex(Sha256::of("abc", 3)), vectors[1].digest);
}

// A libcrypto that loads but can't compute SHA-256 gives no digest of zeros: every digest is
// still the true one, through Qt's code, and standard error says once why.
TEST(Sha256, DigestsStayTrueWhereOpenSslLoadsButCannotHash) {
    if (!BrokenOpenSsl::here()) {
        const BrokenOpenSsl::Run run = BrokenOpenSsl::rerunCurrentTest();
        EXPECT_EQ(run.status, 0) << run.output.toStdString();
        EXPECT_EQ(run.output.count("quillmoor: OpenSSL can't compute SHA-256 here (EVP_DigestInit_ex failed: "), 1)
            << run.output.toStdString();
        return;
    }
    ASSERT_TRUE(BrokenOpenSsl::hashingFails()) << "the configuration leaves OpenSSL working here";
    const std::string million(1000000, 'a');
    for (int round = 0; round < 2; ++round) {
        Sha256 hash;
        hash.update(million.data(), 400000);
        hash.update(million.data() + 400000, 600000);
        EXPECT_EQ(hex(hash.finish().value()), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
        EXPECT_EQ(hex(hash.finish().value()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    }
    EXPECT_EQ(hex(Sha256::of("abc", 3)), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}
