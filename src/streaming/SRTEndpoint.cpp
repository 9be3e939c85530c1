#include "streaming/SRTEndpoint.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <memory>
#include <vector>

#include <curl/curl.h>

#include "ingest/srt/SRTUnicode.h"

namespace velmorant {

namespace {

struct QueryItem {
    std::string name;  // lower case
    std::optional<std::string> value;
};

std::string unescaped(std::string_view text) {
    int length = 0;
    char* raw = curl_easy_unescape(nullptr, text.data(), int(text.size()), &length);
    if (!raw) return std::string(text);
    std::string out(raw, size_t(length));
    curl_free(raw);
    return out;
}

std::vector<QueryItem> queryItems(std::string_view query) {
    std::vector<QueryItem> items;
    while (!query.empty()) {
        const size_t end = std::min(query.find('&'), query.size());
        const std::string_view item = query.substr(0, end);
        query.remove_prefix(std::min(end + 1, query.size()));
        if (item.empty()) continue;
        const size_t equals = item.find('=');
        QueryItem parsed{SRT::lowercased(unescaped(item.substr(0, equals))), std::nullopt};
        if (equals != std::string_view::npos) parsed.value = unescaped(item.substr(equals + 1));
        items.push_back(std::move(parsed));
    }
    return items;
}

std::string_view trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<int64_t> decimal(std::string_view text) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<SRTEndpoint> SRTEndpoint::parse(std::string_view text) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    if (!url) return std::nullopt;
    std::string owned(trimmed(text));
    // A listener's address may leave the host out ("srt://:9000"), which the URL parser
    // refuses: it reads a stand-in host, dropped again below.
    const size_t authority = owned.find("://");
    const bool noHost = authority != std::string::npos && owned.compare(authority + 3, 1, ":") == 0;
    if (noHost) owned.insert(authority + 3, "0.0.0.0");
    if (curl_url_set(url.get(), CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    const auto part = [&](CURLUPart which) -> std::optional<std::string> {
        char* value = nullptr;
        if (curl_url_get(url.get(), which, &value, 0) != CURLUE_OK || !value) return std::nullopt;
        std::string out(value);
        curl_free(value);
        return out;
    };
    const auto scheme = part(CURLUPART_SCHEME);
    if (!scheme || SRT::lowercased(*scheme) != "srt") return std::nullopt;
    const auto portText = part(CURLUPART_PORT);
    const auto port = portText ? decimal(*portText) : std::nullopt;
    if (!port || *port < 1 || *port > 65535) return std::nullopt;

    const std::vector<QueryItem> items = queryItems(part(CURLUPART_QUERY).value_or(""));
    const auto first = [&](std::string_view name, bool needsValue) -> const QueryItem* {
        for (const QueryItem& item : items) {
            if (item.name == name && (!needsValue || item.value)) return &item;
        }
        return nullptr;
    };
    if (first("passphrase", false)) return std::nullopt;

    SRTEndpoint endpoint;
    endpoint.port = int(*port);
    endpoint.host = noHost ? std::string() : part(CURLUPART_HOST).value_or("");
    if (endpoint.host.size() >= 2 && endpoint.host.front() == '[' && endpoint.host.back() == ']') {
        endpoint.host = endpoint.host.substr(1, endpoint.host.size() - 2);
    }
    if (const QueryItem* mode = first("mode", true)) {
        const std::string value = SRT::lowercased(*mode->value);
        if (value == "listener" || value == "server") {
            endpoint.listens = true;
        } else if (value == "caller" || value == "client") {
            if (endpoint.host.empty()) return std::nullopt;
        } else {
            return std::nullopt;
        }
    } else {
        endpoint.listens = endpoint.host.empty() || endpoint.host == "0.0.0.0" || endpoint.host == "::";
    }
    endpoint.latencyMs = defaultLatencyMs;
    for (const QueryItem& item : items) {
        if (item.name != "latency" || !item.value) continue;
        if (const auto latency = decimal(*item.value)) {
            endpoint.latencyMs = int(std::clamp<int64_t>(*latency, minimumLatencyMs, maximumLatencyMs));
            break;
        }
    }
    if (const QueryItem* streamID = first("streamid", false)) endpoint.streamID = streamID->value.value_or("");
    if (endpoint.listens) endpoint.host.clear();
    return endpoint;
}

}  // namespace velmorant
