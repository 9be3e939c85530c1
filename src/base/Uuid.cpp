#include "base/Uuid.h"

#include <cstring>
#include <mutex>
#include <random>

namespace velmorant {

Uuid Uuid::random() {
    static std::mutex mutex;
    static std::mt19937_64 engine = [] {
        std::random_device device;  // /dev/urandom
        std::seed_seq seq{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seq);
    }();
    Uuid u;
    {
        std::lock_guard g(mutex);
        uint64_t a = engine(), b = engine();
        std::memcpy(u.bytes_.data(), &a, 8);
        std::memcpy(u.bytes_.data() + 8, &b, 8);
    }
    u.bytes_[6] = uint8_t((u.bytes_[6] & 0x0F) | 0x40);  // version 4
    u.bytes_[8] = uint8_t((u.bytes_[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return u;
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    Uuid u;
    size_t byte = 0;
    for (size_t i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        int hi = hex(text[i]), lo = hex(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        u.bytes_[byte++] = uint8_t(hi * 16 + lo);
        i += 2;
    }
    return u;
}

std::string Uuid::toString() const {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(digits[bytes_[i] >> 4]);
        out.push_back(digits[bytes_[i] & 15]);
    }
    return out;
}

bool Uuid::isNil() const {
    for (auto b : bytes_)
        if (b) return false;
    return true;
}

}  // namespace velmorant

size_t std::hash<velmorant::Uuid>::operator()(const velmorant::Uuid& u) const noexcept {
    uint64_t a, b;
    std::memcpy(&a, u.bytes().data(), 8);
    std::memcpy(&b, u.bytes().data() + 8, 8);
    return size_t(a ^ (b * 0x9E3779B97F4A7C15ull));
}
