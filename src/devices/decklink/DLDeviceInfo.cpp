/*
 * Reads a DeckLink card's names, connections and abilities once into plain fields. Each driver
 * query may fail on its own, and then its field keeps its default. A card that reports PCI is
 * looked up in Linux's sysfs device tree, to tell a Thunderbolt enclosure from a slot.
 */
#include "devices/decklink/DLDeviceInfo.h"

#include <cstdio>
#include <fstream>

namespace velmorant {

using namespace decklink;

// The check is passed as a function, so sysfs is searched only for a card that reports PCI.
DLDeviceInfo::DLDeviceInfo(DeckLink& deckLink) : DLDeviceInfo(deckLink, [] { return hasTunnelledBlackmagicDevice(); }) {}

DLDeviceInfo::DLDeviceInfo(DeckLink& deckLink, const std::function<bool()>& tunnelled) {
    displayName = deckLink.displayName().value_or("");
    modelName = deckLink.modelName().value_or("");
    persistentID = persistentIDOf(deckLink);
    if (auto attributes = deckLink.attributes()) {
        int64_t value = 0;
        int64_t bus = 0;
        if (succeeded(attributes->getInt(attributeDeviceInterface, bus))) {
            if (bus == interfacePCI) busName = tunnelled() ? "Thunderbolt" : "PCIe";
            else if (bus == interfaceThunderbolt) busName = "Thunderbolt";
            else if (bus == interfaceUSB) busName = "USB";
        }
        // Keeps the low six bits only: 0x41 becomes 0x01.
        if (succeeded(attributes->getInt(attributeVideoInputConnections, value))) inputConnections = uint64_t(value) & 0x3F;
        int64_t duplex = 0;
        // Must follow the read above, which would otherwise refill the connections; with none
        // left, hasInput is false.
        if (succeeded(attributes->getInt(attributeDuplex, duplex)) && duplex == duplexInactive) inputConnections = 0;
        if (succeeded(attributes->getInt(attributeMaximumAudioChannels, value))) maxAudioChannels = value;
        bool flag = false;
        if (succeeded(attributes->getFlag(flagSupportsInputFormatDetection, flag))) supportsFormatDetection = flag;
    }
    if (auto configuration = deckLink.configuration()) {
        int64_t value = 0;
        if (succeeded(configuration->getInt(configVideoInputConnection, value))) currentInput = uint64_t(value) & 0x3F;
    }
    hasInput = deckLink.input() != nullptr && inputConnections != 0;
}

// Gives the driver's ID in lowercase hex, so 255 becomes "ff". A missing or zero ID falls back to
// the display name. Sixteen digits and the terminator fit in text.
std::string DLDeviceInfo::persistentIDOf(DeckLink& deckLink) {
    if (auto attributes = deckLink.attributes()) {
        int64_t value = 0;
        if (succeeded(attributes->getInt(attributePersistentID, value)) && value != 0) {
            char text[24];
            std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
            return text;
        }
    }
    return deckLink.displayName().value_or("");
}

namespace {

// A file that cannot be opened gives an empty line, which matches neither comparison below.
std::string firstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

bool DLDeviceInfo::hasTunnelledBlackmagicDevice(const std::filesystem::path& sysfs) {
    namespace fs = std::filesystem;
    // With error codes nothing here throws for a missing directory; the loop just does not run and
    // the answer is false.
    std::error_code ec;
    const fs::path devicesRoot = fs::weakly_canonical(sysfs / "devices", ec);
    for (fs::directory_iterator it(sysfs / "bus/pci/devices", ec), end; !ec && it != end; it.increment(ec)) {
        if (firstLine(it->path() / "vendor") != "0xbdbd") continue;
        std::error_code rc;
        // The bus entries are symbolic links. Resolving one gives its real place in the tree,
        // where each parent path is the bridge above.
        fs::path node = fs::canonical(it->path(), rc);
        if (rc) continue;
        // The function itself, then each bridge above it up to the root of the device tree.
        for (; node.has_relative_path() && node != devicesRoot; node = node.parent_path())
            if (firstLine(node / "removable") == "removable") return true;
    }
    return false;
}

}  // namespace velmorant
