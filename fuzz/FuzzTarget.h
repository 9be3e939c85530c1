#pragma once
// What every fuzz target shares. A target is LLVMFuzzerTestOneInput: bytes in, a result or the
// reader's own error out. Any other exception, a sanitizer report or a broken round trip is a
// finding: the target stops the process.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velmorant::fuzz {

inline std::string_view text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// The bytes as JSON, as the readers get them from a file; absent when they are not JSON.
inline std::optional<nlohmann::json> json(const uint8_t* data, size_t size) {
    auto value = nlohmann::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

/// Stops with a message naming the broken expectation.
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz finding: %s\n", what);
    std::abort();
}

inline void expect(bool condition, const char* what) {
    if (!condition) fail(what);
}

}  // namespace velmorant::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
