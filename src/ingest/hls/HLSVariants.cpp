#include "ingest/hls/HLSVariants.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <fmt/format.h>

#include "ingest/hls/HLSText.h"

namespace velmorant {

using hls::startsWith;

namespace {

/// A frame rate rounded to a whole number, halves away from zero.
int64_t roundedRate(double frameRate) { return int64_t(std::llround(frameRate)); }

std::optional<std::string_view> attribute(const std::map<std::string, std::string>& attributes, const char* name) {
    const auto found = attributes.find(name);
    if (found == attributes.end()) return std::nullopt;
    return std::string_view(found->second);
}

/// Digits alone (a sign allowed): a number, whether or not it fits 64 bits.
bool isWholeNumberText(std::string_view text) {
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// Why a variant's attributes are absurd, or nothing. Values that cannot be read at all keep
/// their defaults; numbers that no stream can have make the playlist malformed.
std::optional<std::string> absurdity(const std::map<std::string, std::string>& attributes) {
    constexpr int64_t largestSide = 16384;
    if (const auto bandwidth = attribute(attributes, "BANDWIDTH"); bandwidth && isWholeNumberText(*bandwidth)) {
        const auto value = hls::decimalInteger(*bandwidth);
        if (!value || *value < 0) return fmt::format("a BANDWIDTH of {}", *bandwidth);
    }
    if (const auto resolution = attribute(attributes, "RESOLUTION")) {
        const size_t x = resolution->find_first_of("xX");
        if (x != std::string_view::npos && resolution->find_first_of("xX", x + 1) == std::string_view::npos) {
            for (const auto side : {resolution->substr(0, x), resolution->substr(x + 1)}) {
                if (!isWholeNumberText(side)) continue;
                const auto value = hls::decimalInteger(side);
                if (!value || *value < 0 || *value > largestSide) return fmt::format("a RESOLUTION of {}", *resolution);
            }
        }
    }
    if (const auto rate = attribute(attributes, "FRAME-RATE"))
        if (const auto value = hls::decimalNumber(*rate); value && *value < 0)
            return fmt::format("a FRAME-RATE of {}", *rate);
    return std::nullopt;
}

HLSVariant variant(const std::map<std::string, std::string>& attributes, std::string url,
                   const std::set<std::string>& audioGroups, const std::map<std::string, std::string>& audioURLs) {
    HLSVariant out;
    out.url = std::move(url);
    if (const auto resolution = attribute(attributes, "RESOLUTION")) {
        std::string lowered(*resolution);
        std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                       [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
        std::vector<int64_t> numbers;
        std::string_view rest(lowered);
        while (!rest.empty()) {
            const size_t x = rest.find('x');
            const auto piece = rest.substr(0, x);
            if (!piece.empty())
                if (const auto n = hls::decimalInteger(piece)) numbers.push_back(*n);
            rest = x == std::string_view::npos ? std::string_view() : rest.substr(x + 1);
        }
        if (numbers.size() == 2) {
            out.width = numbers[0];
            out.height = numbers[1];
        }
    }
    if (const auto bandwidth = attribute(attributes, "BANDWIDTH")) out.bandwidth = hls::decimalInteger(*bandwidth).value_or(0);
    if (const auto rate = attribute(attributes, "FRAME-RATE"))
        if (const auto value = hls::decimalNumber(*rate); value && std::isfinite(*value) && *value > 0)
            out.frameRate = std::min(*value, 1000.0);
    if (const auto codecs = attribute(attributes, "CODECS")) out.codecs = std::string(*codecs);
    if (const auto audio = attribute(attributes, "AUDIO")) {
        const std::string group(*audio);
        out.separateAudio = audioGroups.count(group) > 0;
        if (const auto found = audioURLs.find(group); found != audioURLs.end()) out.audioURL = found->second;
    }
    return out;
}

}  // namespace

std::string HLSVariant::label() const {
    if (height < 1) return fmt::format("{} kbit/s", bandwidth / 1000);
    if (frameRate > 0) return fmt::format("{}p{}", height, roundedRate(frameRate));
    return fmt::format("{}p", height);
}

std::map<std::string, std::string> HLSVariants::attributes(std::string_view text) {
    std::map<std::string, std::string> out;
    std::string name, value;
    bool inValue = false, quoted = false;
    const auto endPair = [&] {
        const auto key = hls::trimmed(name);
        if (!key.empty()) out.insert_or_assign(std::string(key), value);
        name.clear();
        value.clear();
    };
    for (const char c : text) {
        if (!inValue) {
            if (c == '=')
                inValue = true;
            else if (c == ',')
                endPair();
            else
                name.push_back(c);
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            endPair();
            inValue = false;
        } else {
            value.push_back(c);
        }
    }
    endPair();
    return out;
}

std::vector<HLSVariant> HLSVariants::parse(std::string_view text, std::string_view baseURL,
                                           std::optional<std::string>* malformed) {
    const auto lines = hls::lines(text);
    if (lines.empty() || !startsWith(lines.front(), "#EXTM3U")) return {};

    const hls::URLResolver resolve(baseURL);
    std::set<std::string> audioGroups;
    std::map<std::string, std::string> audioURLs;
    for (const auto line : lines) {
        if (!startsWith(line, "#EXT-X-MEDIA:")) continue;
        const auto rendition = attributes(line.substr(13));
        const auto type = attribute(rendition, "TYPE");
        const auto group = attribute(rendition, "GROUP-ID");
        const auto uri = attribute(rendition, "URI");
        if (type != "AUDIO" || !group || !uri) continue;
        const std::string groupName(*group);
        audioGroups.insert(groupName);
        if (!audioURLs.count(groupName) || attribute(rendition, "DEFAULT") == "YES")
            if (auto url = resolve(*uri)) audioURLs.insert_or_assign(groupName, std::move(*url));
    }

    std::vector<HLSVariant> variants;
    std::optional<std::map<std::string, std::string>> pending;
    for (const auto line : lines) {
        if (startsWith(line, "#EXT-X-STREAM-INF:")) {
            pending = attributes(line.substr(18));
            if (auto why = absurdity(*pending)) {
                if (malformed) *malformed = std::move(why);
                return {};
            }
        } else if (pending && !line.empty() && line.front() != '#') {
            if (auto url = resolve(line))
                variants.push_back(variant(*pending, std::move(*url), audioGroups, audioURLs));
            pending.reset();
        }
    }
    return variants;
}

std::vector<HLSVariant> HLSVariants::ladder(const std::vector<HLSVariant>& variants,
                                            const std::function<bool(const std::string& codecs)>& isPlayable) {
    std::vector<HLSVariant> kept;
    for (const auto& v : variants)
        if (!v.codecs || isPlayable(*v.codecs)) kept.push_back(v);
    std::stable_sort(kept.begin(), kept.end(), [](const HLSVariant& a, const HLSVariant& b) {
        if (a.height != b.height) return a.height > b.height;
        if (roundedRate(a.frameRate) != roundedRate(b.frameRate)) return a.frameRate > b.frameRate;
        return a.bandwidth > b.bandwidth;
    });
    std::vector<HLSVariant> out;
    std::set<std::pair<int64_t, int64_t>> seen;
    for (auto& v : kept)
        if (seen.insert({v.height, roundedRate(v.frameRate)}).second) out.push_back(std::move(v));
    return out;
}

std::optional<std::string> HLSVariants::measuringSegment(std::string_view mediaPlaylist, std::string_view baseURL) {
    std::vector<std::string_view> uris;
    for (const auto line : hls::lines(mediaPlaylist))
        if (!line.empty() && line.front() != '#') uris.push_back(line);
    if (uris.empty()) return std::nullopt;
    return hls::resolve(baseURL, uris.size() < 3 ? uris.front() : uris[uris.size() - 3]);
}

}  // namespace velmorant
