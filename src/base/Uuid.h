#pragma once
// Version-4 UUIDs; written in upper-case canonical text, read in either case.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmorant {

class Uuid {
public:
    Uuid() = default;  // the nil UUID
    static Uuid random();
    /// Canonical 8-4-4-4-12 hexadecimal text, either case; absent for anything else.
    static std::optional<Uuid> parse(std::string_view text);

    std::string toString() const;
    bool isNil() const;
    const std::array<uint8_t, 16>& bytes() const { return bytes_; }

    friend auto operator<=>(const Uuid&, const Uuid&) = default;

private:
    std::array<uint8_t, 16> bytes_{};
};

}  // namespace velmorant

template <>
struct std::hash<velmorant::Uuid> {
    size_t operator()(const velmorant::Uuid& u) const noexcept;
};
