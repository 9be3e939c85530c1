#include "ui/inputsetup/model/SRTInputForm.h"

#include <algorithm>
#include <cctype>

#include <QString>

#include "ingest/srt/SRTCrypto.h"
#include "streaming/SRTEndpoint.h"
#include "streaming/SRTOptions.h"

namespace velmorant {

namespace {

/// Without spaces and tabs at either end (line breaks stay, so "9000\n" is not a port).
std::string trimmedBlanks(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

}  // namespace

SRTInputForm SRTInputForm::load(const std::optional<SRTInputSetting>& setting, const std::vector<SRTInputSetting>& saved,
                                std::optional<int64_t> freePort, const std::string& passphrase) {
    SRTInputForm form;
    if (!setting) {
        form.name = "SRT " + std::to_string(saved.size() + 1);
        if (freePort) form.port = std::to_string(*freePort);
        return form;
    }
    form.name = setting->name;
    form.latencyMs = setting->latencyMs;
    form.streamID = setting->streamID;
    form.passphrase = passphrase;
    if (setting->mode.kind == SRTReceiverMode::Kind::caller) {
        form.way = Way::call;
        const std::string& host = setting->mode.host;
        const bool v6 = host.find(':') != std::string::npos;
        form.address = "srt://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(setting->mode.port);
    } else {
        form.port = std::to_string(setting->mode.port);
    }
    return form;
}

std::optional<int64_t> SRTInputForm::portNumber(const std::string& text) {
    const std::optional<int64_t> number = decimalInteger(trimmedBlanks(text));
    if (!number || *number < 1 || *number > 65535) return std::nullopt;
    return number;
}

std::optional<std::string> SRTInputForm::problem(const std::vector<SRTInputSetting>& saved,
                                                 const std::optional<Uuid>& editing) const {
    if (trimmedBlanks(name).empty()) return "Give the input a name.";
    if (way == Way::call) {
        const std::optional<SRTEndpoint> endpoint = SRTEndpoint::parse(address);
        if (!endpoint) {
            if (lowered(address).find("passphrase=") != std::string::npos)
                return "Take the passphrase out of the URL and enter it below.";
            return "Enter srt://host:port.";
        }
        if (endpoint->listens) return "That is a listener's address. Enter the sender's: srt://host:port.";
    } else {
        const std::optional<int64_t> number = portNumber(port);
        if (!number) return "Enter a port from 1 to 65535.";
        for (const SRTInputSetting& other : saved)
            if (other.id != editing && other.mode.kind == SRTReceiverMode::Kind::listener && other.mode.port == *number)
                return "Another SRT input listens on port " + std::to_string(*number) + ".";
    }
    const std::string secret = QString::fromStdString(passphrase).trimmed().toStdString();
    if (!secret.empty() && !SRTCrypto::passphraseLengthFits(secret)) return "An SRT passphrase is 10 to 79 characters.";
    return std::nullopt;
}

bool SRTInputForm::takeOptions(const std::string& text) {
    const std::optional<SRTQueryOptions> taken = SRTQueryOptions::take(text);
    if (!taken) return false;
    if (taken->streamID) streamID = *taken->streamID;
    if (taken->latencyMs) latencyMs = *taken->latencyMs;
    if (!taken->removed) return false;
    address = taken->address;
    // The rewrite is an edit of its own; it finds nothing more to take.
    takeOptions(address);
    return true;
}

SRTInputSetting SRTInputForm::setting(const std::optional<SRTInputSetting>& base) const {
    SRTInputSetting setting = base.value_or(SRTInputSetting{Uuid::random(), {}, {}, 0, {}});
    if (way == Way::call) {
        const std::optional<SRTEndpoint> endpoint = SRTEndpoint::parse(address);
        setting.mode = endpoint ? SRTReceiverMode::caller(endpoint->host, endpoint->port) : SRTReceiverMode::caller({}, 0);
    } else {
        setting.mode = SRTReceiverMode::listener(portNumber(port).value_or(0));
    }
    setting.name = trimmedBlanks(name);
    setting.latencyMs = latencyMs;
    setting.streamID = trimmedBlanks(streamID);
    return setting;
}

}  // namespace velmorant
