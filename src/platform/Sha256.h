#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

// Incremental SHA-256 through OpenSSL (hardware-accelerated where the CPU allows).
class Sha256 {
public:
    using Digest = std::array<std::uint8_t, 32>;
    Sha256();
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
