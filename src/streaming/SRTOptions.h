#pragma once
// The choices an SRT connection offers the operator (latencies), and the reading of an srt://
// address's query item by item. A URL library's query reader cannot tell "streamid" from
// "streamid=" and writes kept items back re-encoded; this one keeps each item's text as typed.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorant {

/// The receiver latencies offered, smallest first, in milliseconds.
inline constexpr std::array<int64_t, 7> offeredSRTLatenciesMs{120, 200, 300, 500, 1000, 2000, 4000};

/// The offered latency nearest to `value`; between two equally near the smaller. Every 64-bit
/// value has an answer: the value is clamped to the offered range before any difference.
int64_t nearestSRTLatency(int64_t value);

/// A decimal integer: an optional "+" or "-", then digits only, within the 64-bit range.
std::optional<int64_t> decimalInteger(std::string_view text);

struct SRTQueryItem {
    /// As written between the "&"s.
    std::string text;
    /// Percent-decoded, as written (compare lower-cased).
    std::string name;
    /// Absent without "=" ("?streamid"); empty for "?streamid=". Percent-decoded.
    std::optional<std::string> value;
};

/// An address split at its query: what comes before "?", the items, and a "#…" fragment.
struct SRTAddressParts {
    std::string head;
    /// Present when the address has a "?" (possibly with nothing after it).
    std::optional<std::vector<SRTQueryItem>> query;
    std::string fragment;

    static SRTAddressParts split(std::string_view address);
    /// `head`, then "?" and the items' texts joined by "&" (no "?" without items), then the
    /// fragment. Items keep their text byte for byte.
    static std::string join(const std::string& head, const std::vector<SRTQueryItem>& items, const std::string& fragment);
};

/// The stream ID and latency items of an srt:// address, taken out of its query. Names compare
/// without regard to case; a later item overrides an earlier one. Every "streamid" and
/// "latency" item is dropped, read or not; all other items stay, in their place and as typed.
struct SRTQueryOptions {
    /// The value of a "streamid" item that has one (also an empty one after "=").
    std::optional<std::string> streamID;
    /// The offered latency nearest to a "latency" item's decimal value.
    std::optional<int64_t> latencyMs;
    /// Whether any item was dropped.
    bool removed = false;
    /// The address without the dropped items (no "?" when none is left); the text as given when
    /// nothing was dropped.
    std::string address;

    /// None unless the text reads as a URL with the scheme "srt" (in any case).
    static std::optional<SRTQueryOptions> take(std::string_view address);
};

}  // namespace velmorant
