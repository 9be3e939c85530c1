#include "app/ReleaseNote.h"

#include <QFile>
#include <nlohmann/json.hpp>

namespace velmorant {

std::optional<std::vector<ReleaseNote>> ReleaseNote::parseFile(std::string_view text) {
    const nlohmann::json file = nlohmann::json::parse(text, nullptr, false);
    if (!file.is_object()) return std::nullopt;
    const auto releases = file.find("releases");
    if (releases == file.end() || !releases->is_array()) return std::nullopt;
    std::vector<ReleaseNote> out;
    for (const nlohmann::json& release : *releases) {
        if (!release.is_object()) return std::nullopt;
        const auto version = release.find("version"), date = release.find("date"), notes = release.find("notes");
        if (version == release.end() || !version->is_string() || date == release.end() || !date->is_string() ||
            notes == release.end() || !notes->is_array())
            return std::nullopt;
        ReleaseNote note{version->get<std::string>(), date->get<std::string>(), {}};
        for (const nlohmann::json& line : *notes) {
            if (!line.is_string()) return std::nullopt;
            note.notes.push_back(line.get<std::string>());
        }
        out.push_back(std::move(note));
    }
    return out;
}

const std::vector<ReleaseNote>& ReleaseNote::bundledOnce() {
    static const std::vector<ReleaseNote> notes = [] {
        QFile file(":/ReleaseNotes.json");
        if (!file.open(QIODevice::ReadOnly)) return std::vector<ReleaseNote>{};
        const QByteArray bytes = file.readAll();
        return parseFile(std::string_view(bytes.constData(), size_t(bytes.size()))).value_or(std::vector<ReleaseNote>{});
    }();
    return notes;
}

namespace {

std::vector<unsigned long long> versionParts(std::string_view text) {
    std::vector<unsigned long long> parts;
    unsigned long long part = 0;
    bool inDigits = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            part = part * 10 + unsigned(c - '0');
            inDigits = true;
        } else if (c == '.') {
            parts.push_back(part);
            part = 0;
            inDigits = false;
        } else {
            // A suffix ("1.2-beta") ends the numeric part.
            break;
        }
    }
    if (inDigits || !parts.empty()) parts.push_back(part);
    while (!parts.empty() && parts.back() == 0) parts.pop_back();
    return parts;
}

}  // namespace

int compareVersions(std::string_view a, std::string_view b) {
    const auto x = versionParts(a), y = versionParts(b);
    for (size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
        const unsigned long long p = i < x.size() ? x[i] : 0, q = i < y.size() ? y[i] : 0;
        if (p != q) return p < q ? -1 : 1;
    }
    return 0;
}

std::optional<ReleaseNote> newestReleaseAbove(const std::vector<ReleaseNote>& releases, std::string_view installed) {
    std::optional<ReleaseNote> newest;
    for (const ReleaseNote& release : releases)
        if (compareVersions(release.version, installed) > 0 &&
            (!newest || compareVersions(release.version, newest->version) > 0))
            newest = release;
    return newest;
}

}  // namespace velmorant
