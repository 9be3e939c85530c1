#include "streaming/SRTOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "base/URLComponents.h"

namespace velmorant {

int64_t nearestSRTLatency(int64_t value) {
    // Clamped first, every difference below is small and cannot overflow.
    const int64_t clamped = std::clamp(value, offeredSRTLatenciesMs.front(), offeredSRTLatenciesMs.back());
    int64_t best = offeredSRTLatenciesMs.front();
    int64_t bestDistance = clamped - best;
    for (int64_t choice : offeredSRTLatenciesMs) {
        const int64_t distance = choice > clamped ? choice - clamped : clamped - choice;
        if (distance < bestDistance) {
            best = choice;
            bestDistance = distance;
        }
    }
    return best;
}

std::optional<int64_t> decimalInteger(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Read with the sign in place so that the most negative value fits.
    std::string digits = negative ? "-" + std::string(text) : std::string(text);
    int64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

SRTAddressParts SRTAddressParts::split(std::string_view address) {
    SRTAddressParts parts;
    const size_t hash = address.find('#');
    if (hash != std::string_view::npos) {
        parts.fragment = std::string(address.substr(hash));
        address = address.substr(0, hash);
    }
    const size_t mark = address.find('?');
    if (mark == std::string_view::npos) {
        parts.head = std::string(address);
        return parts;
    }
    parts.head = std::string(address.substr(0, mark));
    std::vector<SRTQueryItem> items;
    std::string_view rest = address.substr(mark + 1);
    while (!rest.empty()) {
        const size_t amp = rest.find('&');
        const std::string_view item = rest.substr(0, amp);
        if (!item.empty()) {
            SRTQueryItem parsed;
            parsed.text = std::string(item);
            const size_t equals = item.find('=');
            parsed.name = URLComponents::percentDecoded(item.substr(0, equals));
            if (equals != std::string_view::npos)
                parsed.value = URLComponents::percentDecoded(item.substr(equals + 1));
            items.push_back(std::move(parsed));
        }
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    parts.query = std::move(items);
    return parts;
}

std::string SRTAddressParts::join(const std::string& head, const std::vector<SRTQueryItem>& items,
                                  const std::string& fragment) {
    std::string text = head;
    for (size_t i = 0; i < items.size(); ++i) {
        text += i == 0 ? '?' : '&';
        text += items[i].text;
    }
    return text + fragment;
}

std::optional<SRTQueryOptions> SRTQueryOptions::take(std::string_view address) {
    const std::optional<URLComponents> url = URLComponents::parse(address);
    if (!url || url->scheme.empty()) return std::nullopt;
    std::string scheme = url->scheme;
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (scheme != "srt") return std::nullopt;

    SRTQueryOptions options;
    options.address = std::string(address);
    SRTAddressParts parts = SRTAddressParts::split(address);
    if (!parts.query) return options;
    std::vector<SRTQueryItem> kept;
    for (SRTQueryItem& item : *parts.query) {
        std::string name = item.name;
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (name == "streamid") {
            if (item.value) options.streamID = *item.value;
            options.removed = true;
        } else if (name == "latency") {
            if (item.value)
                if (std::optional<int64_t> latency = decimalInteger(*item.value)) options.latencyMs = nearestSRTLatency(*latency);
            options.removed = true;
        } else {
            kept.push_back(std::move(item));
        }
    }
    // An address without dropped items is never rewritten, not even re-encoded.
    if (options.removed) options.address = SRTAddressParts::join(parts.head, kept, parts.fragment);
    return options;
}

}  // namespace velmorant
