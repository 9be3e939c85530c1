#pragma once
// The shared colour and type vocabulary of the interface: signal colours named by role, their
// text-safe inks for the light and dark appearance, the two badge fonts, and whether to keep the
// older look. Colours are named by role, never by hue: text and symbols in a role colour use the
// role's ink; fills, borders and tallies use the role's static colour.
#include <cstdint>
#include <memory>

#include <QColor>
#include <QFont>

namespace velmorant {

class DefaultsStore;

enum class ColorScheme { light, dark };

namespace Theme {

/// In this order; the order indexes the ink table.
enum class Role { onAir, caution, program, delayed, replay, media, destructive };
inline constexpr Role allRoles[] = {Role::onAir,  Role::caution, Role::program,    Role::delayed,
                                    Role::replay, Role::media,   Role::destructive};

/// The role's static colour in `scheme`: the standard colour of its hue, which is darker in the
/// light appearance.
QColor color(Role role, ColorScheme scheme);
/// The role's static colour in the appearance the application shows (`appearance()`).
QColor color(Role role);
/// The role's ink: the static colour in the dark appearance, a fixed darker value in the light one.
QColor inkColor(Role role, ColorScheme scheme);

/// The appearance the application's windows show, which the static colours follow: dark until a
/// window applies another. Readable from any thread.
ColorScheme appearance();
void setAppearance(ColorScheme scheme);
/// The light-appearance ink of `role` as 0xRRGGBB.
uint32_t lightInk(Role role);

QColor onAir();
QColor caution();
QColor program();
QColor delayed();
QColor replay();
QColor media();
QColor destructive();
// The static colours above and these two follow `appearance()`.
QColor recording();
QColor marker();
/// The backdrop behind video pictures and thumbnails.
QColor well();
/// Tertiary text; adapts to the appearance.
QColor textDim(ColorScheme scheme);
/// The secondary foreground (captions, plain labels) of an appearance.
QColor secondary(ColorScheme scheme);
/// The primary foreground of an appearance.
QColor primary(ColorScheme scheme);

/// The fixed on-air red of the tally capsule and the prominent Go Live and Output On controls:
/// sRGB (192, 0, 19) in both appearances.
QColor onAirRed();

namespace TypeScale {
/// 10 points, bold.
QFont badge();
/// 10 points, semibold.
QFont caption();
}  // namespace TypeScale

/// Read once per process, at first use, from "VelmorantMacOS15Chrome" in the application's
/// defaults (absent: false). Nothing writes the key; it is set from outside the application.
bool forceMacOS15Chrome();
/// The store the flag is read from at its first use; the application sets it at start-up.
void setDefaultsForChrome(std::shared_ptr<const DefaultsStore> store);

}  // namespace Theme

/// A colour from a 24-bit integer: red bits 16-23, green 8-15, blue 0-7; opaque sRGB. Bits above
/// 23 are ignored.
QColor hex24(uint32_t value);

}  // namespace velmorant
