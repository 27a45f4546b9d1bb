#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

// Incremental SHA-256 through OpenSSL (hardware-accelerated where the CPU allows), or through
// Qt's own, slower code where OpenSSL can't give one: a digest is always the true one.
//
// OpenSSL is proven on its first use with a standard test vector, and the result of every
// call is checked. Where libcrypto is missing, or loads but can't compute SHA-256 (its
// configuration asks for a provider that isn't installed), the process uses Qt's code from
// then on and says why once on standard error. Any thread; one object on one thread at a time.
class Sha256 {
public:
    using Digest = std::array<std::uint8_t, 32>;
    enum class Engine { fastest, portable };
    explicit Sha256(Engine engine = Engine::fastest);
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(const void* data, std::size_t size);
    // The digest of the bytes given since the start or the last finish; the hash then starts
    // afresh. None when OpenSSL failed part way through them: those bytes are gone, and no
    // digest is ever given that was not computed from all of them.
    [[nodiscard]] std::optional<Digest> finish();
    // The digest of one buffer, always given: by Qt's code where OpenSSL fails.
    static Digest of(const void* data, std::size_t size);

private:
    struct Ctx;
    std::unique_ptr<Ctx> ctx_;
};
