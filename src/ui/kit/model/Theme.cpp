#include "ui/kit/model/Theme.h"

#include <mutex>

#include "settings/DefaultsStore.h"
#include "settings/SettingsReaders.h"
#include "ui/kit/model/Fonts.h"

namespace velmorant {

QColor hex24(uint32_t value) {
    return QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

namespace Theme {

namespace {
// The standard colours of the hues (the dark-appearance values, which read on both backdrops).
constexpr uint32_t standardRed = 0xFF453A, standardOrange = 0xFF9F0A, standardGreen = 0x32D74B,
                   standardBlue = 0x0A84FF, standardTeal = 0x40C8E0, standardPurple = 0xBF5AF2,
                   standardYellow = 0xFFD60A;

std::shared_ptr<const DefaultsStore>& chromeStore() {
    static std::shared_ptr<const DefaultsStore> store;
    return store;
}
}  // namespace

QColor color(Role role) {
    switch (role) {
        case Role::onAir:
        case Role::destructive: return hex24(standardRed);
        case Role::caution: return hex24(standardOrange);
        case Role::program: return hex24(standardGreen);
        case Role::delayed: return hex24(standardBlue);
        case Role::replay: return hex24(standardTeal);
        case Role::media: return hex24(standardPurple);
    }
    return hex24(standardRed);
}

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
    if (scheme == ColorScheme::dark) return color(role);
    return hex24(lightInk(role));
}

QColor onAir() { return color(Role::onAir); }
QColor caution() { return color(Role::caution); }
QColor program() { return color(Role::program); }
QColor delayed() { return color(Role::delayed); }
QColor replay() { return color(Role::replay); }
QColor media() { return color(Role::media); }
QColor destructive() { return color(Role::destructive); }
QColor recording() { return hex24(standardRed); }
QColor marker() { return hex24(standardYellow); }
QColor well() { return QColor(Qt::black); }
QColor onAirRed() { return hex24(0xC00013); }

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
    static const bool value = [] {
        const auto& store = chromeStore();
        if (!store) return false;
        return SettingsReaders::flag(store->object("VelmorantMacOS15Chrome")).value_or(false);
    }();
    return value;
}

}  // namespace Theme
}  // namespace velmorant
