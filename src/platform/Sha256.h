#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

// Incremental SHA-256 through OpenSSL (hardware-accelerated where the CPU allows), or through
// Qt's own, slower code where OpenSSL cannot be loaded: a digest is always the true one.
class Sha256 {
public:
    using Digest = std::array<std::uint8_t, 32>;
    enum class Engine { fastest, portable };
    explicit Sha256(Engine engine = Engine::fastest);
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(const void* data, std::size_t size);
    Digest finish();
    static Digest of(const void* data, std::size_t size);

private:
    struct Ctx;
    std::unique_ptr<Ctx> ctx_;
};
