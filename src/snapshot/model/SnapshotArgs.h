#pragma once
// The launch arguments of a snapshot run, read the harness's way: a flag is present when one
// argument equals it exactly (whole argument, case-sensitive, any position); its value is the
// argument right after its first occurrence, taken unchanged even when it looks like a flag, and
// none when that occurrence is the last argument. Nothing is parsed in advance: each step asks
// when it comes to it. The framing readers turn unreadable values into the defaults.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/model/ShelfTab.h"

namespace velmorant {

namespace DebugSnapshot {
/// The argument after the first `flag` in `arguments`; none when `flag` is absent or last.
std::optional<std::string> value(std::string_view flag, const std::vector<std::string>& arguments);
}  // namespace DebugSnapshot

class SnapshotArgs {
public:
    static constexpr double defaultCanvasWidth = 1320, defaultCanvasHeight = 900;
    static constexpr double defaultDrawerWidth = 440, minimumDrawerWidth = 200;
    /// The largest side a framing value may ask for; beyond it an image would take gigabytes.
    static constexpr double maximumSide = 16384;

    struct CanvasSize {
        double width = defaultCanvasWidth;
        double height = defaultCanvasHeight;
        bool operator==(const CanvasSize&) const = default;
    };

    /// `arguments` as the process got them, the program path first.
    explicit SnapshotArgs(std::vector<std::string> arguments);
    /// This process's arguments.
    static SnapshotArgs process();

    const std::vector<std::string>& arguments() const { return arguments_; }
    bool has(std::string_view flag) const;
    std::optional<std::string> value(std::string_view flag) const;

    /// The value of "--snapshot": where the image goes (the status text beside it, ".txt" added).
    std::optional<std::string> outputPath() const { return value("--snapshot"); }

    /// The value of `flag` as a whole decimal number (an optional sign, digits only).
    std::optional<long long> wholeNumber(std::string_view flag) const;

    /// "--drawer": one of the shelf tabs' raw values exactly; none otherwise.
    std::optional<ShelfTab> drawerTab() const;
    /// "--drawer-width": the number when it reads, is finite and lies in 200 … 16384; else 440.
    double drawerWidth() const;
    /// "--size": the value split at every lowercase "x", empty pieces and pieces that are not
    /// numbers dropped; exactly two finite numbers in 0 < n ≤ 16384 give width and height,
    /// anything else 1320 × 900.
    CanvasSize canvasSize() const;

    /// `text` read whole as a decimal number (no locale); none when any of it does not read.
    static std::optional<double> decimal(std::string_view text);

private:
    std::vector<std::string> arguments_;
};

}  // namespace velmorant
