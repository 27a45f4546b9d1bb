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
            EXPECT_EQ(hex(hash.finish()), v.digest);
        }
    }
    EXPECT_EQ(hex(Sha256::of("abc", 3)), vectors[1].digest);
}
