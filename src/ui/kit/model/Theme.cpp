/*
 * Resolves colour roles to concrete colours and keeps two pieces of process-wide state: the shown
 * appearance and the store behind the chrome flag. A role goes through its hue to one of two
 * tables. Functions that take a scheme use that one, while the signal colours without an argument
 * read the shared appearance.
 */
#include "ui/kit/model/Theme.h"

#include <atomic>
#include <mutex>

#include "settings/DefaultsStore.h"
#include "settings/SettingsReaders.h"
#include "ui/kit/model/Fonts.h"

namespace velmorant {

QColor hex24(uint32_t value) {
    // For example 0xFF9F0A gives red 255, green 159, blue 10.
    return QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

namespace Theme {

namespace {
// The standard colours of the hues in each appearance: brighter on the dark backdrop, deeper on
// the light one.
enum class Hue { red, orange, green, blue, teal, purple, yellow };
// Indexed by `Hue`, so both tables must keep its order and length: orange is index 1, 0xFF9F0A
// here and 0xFF9500 in the light table.
constexpr uint32_t darkStandard[] = {0xFF453A, 0xFF9F0A, 0x32D74B, 0x0A84FF, 0x40C8E0, 0xBF5AF2, 0xFFD60A};
constexpr uint32_t lightStandard[] = {0xFF3B30, 0xFF9500, 0x34C759, 0x007AFF, 0x30B0C7, 0xAF52DE, 0xFFCC00};

// Relaxed order is enough because the value stands alone: no other data is published with it.
std::atomic<ColorScheme> shownAppearance{ColorScheme::dark};

QColor standard(Hue hue, ColorScheme scheme) {
    return hex24((scheme == ColorScheme::dark ? darkStandard : lightStandard)[size_t(hue)]);
}

Hue hueOf(Role role) {
    // There is no default label, so compilers that check enum switches can report a role added
    // without a hue.
    switch (role) {
        case Role::onAir:
        case Role::destructive: return Hue::red;
        case Role::caution: return Hue::orange;
        case Role::program: return Hue::green;
        case Role::delayed: return Hue::blue;
        case Role::replay: return Hue::teal;
        case Role::media: return Hue::purple;
    }
    return Hue::red;
}

// A function-local static is constructed on first use, so the order in which source files
// initialise does not matter.
std::shared_ptr<const DefaultsStore>& chromeStore() {
    static std::shared_ptr<const DefaultsStore> store;
    return store;
}
}  // namespace

ColorScheme appearance() { return shownAppearance.load(std::memory_order_relaxed); }
void setAppearance(ColorScheme scheme) { shownAppearance.store(scheme, std::memory_order_relaxed); }

QColor color(Role role, ColorScheme scheme) { return standard(hueOf(role), scheme); }
QColor color(Role role) { return color(role, appearance()); }

uint32_t lightInk(Role role) {
    switch (role) {
        case Role::onAir:
        case Role::destructive: return 0xC00013;
        case Role::caution: return 0xAD2D00;
        case Role::program: return 0x1C6E30;
        case Role::delayed: return 0x0040DD;
        case Role::replay: return 0x00646E;
        case Role::media: return 0x8944AB;
    }
    return 0xC00013;
}

QColor inkColor(Role role, ColorScheme scheme) {
    if (scheme == ColorScheme::dark) return color(role, scheme);
    return hex24(lightInk(role));
}

// These read the appearance at each call. A `QColor` a caller has kept does not change after
// `setAppearance`; it must be fetched again.
QColor onAir() { return color(Role::onAir); }
QColor caution() { return color(Role::caution); }
QColor program() { return color(Role::program); }
QColor delayed() { return color(Role::delayed); }
QColor replay() { return color(Role::replay); }
QColor media() { return color(Role::media); }
QColor destructive() { return color(Role::destructive); }
QColor recording() { return standard(Hue::red, appearance()); }
QColor marker() { return standard(Hue::yellow, appearance()); }
QColor well() { return QColor(Qt::black); }
QColor onAirRed() { return hex24(0xC00013); }

// Same base colours as `secondary`, at alpha 77 of 255 (about 30%) against 153 (60%), so the
// result depends on what lies behind it.
QColor textDim(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? QColor(235, 235, 245, 77) : QColor(60, 60, 67, 77);
}
QColor secondary(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? QColor(235, 235, 245, 153) : QColor(60, 60, 67, 153);
}
QColor primary(ColorScheme scheme) { return scheme == ColorScheme::dark ? QColor(Qt::white) : QColor(Qt::black); }

namespace TypeScale {
QFont badge() { return Fonts::text(10, QFont::Bold); }
QFont caption() { return Fonts::text(10, QFont::DemiBold); }
}  // namespace TypeScale

void setDefaultsForChrome(std::shared_ptr<const DefaultsStore> store) { chromeStore() = std::move(store); }

bool forceMacOS15Chrome() {
    // The first call fixes the answer for the process. `setDefaultsForChrome` must come before it:
    // with no store yet, false is kept and a store set later is not consulted.
    static const bool value = [] {
        const auto& store = chromeStore();
        if (!store) return false;
        return SettingsReaders::flag(store->object("VelmorantMacOS15Chrome")).value_or(false);
    }();
    return value;
}

}  // namespace Theme
}  // namespace velmorant
