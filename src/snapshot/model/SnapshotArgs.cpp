/*
 * Answers questions about the launch arguments by searching the stored list at each call. The
 * typed readers build on the raw lookup and accept a number only when the entire text parses. The
 * framing readers add range checks and fall back to defaults, so a caller gets no sign that a
 * value was unreadable.
 */
#include "snapshot/model/SnapshotArgs.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <QCoreApplication>

#include "snapshot/flag/DebugSnapshot.h"

namespace velmorant {

std::optional<std::string> DebugSnapshot::value(std::string_view flag, const std::vector<std::string>& arguments) {
    const auto found = std::find(arguments.begin(), arguments.end(), flag);
    // The end test comes first because std::next must not step past end().
    if (found == arguments.end() || std::next(found) == arguments.end()) return std::nullopt;
    return *std::next(found);
}

SnapshotArgs::SnapshotArgs(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

SnapshotArgs SnapshotArgs::process() {
    // QCoreApplication::arguments() needs an application object; before one exists the list comes
    // from processArguments().
    if (QCoreApplication::instance()) {
        std::vector<std::string> list;
        for (const QString& argument : QCoreApplication::arguments()) list.push_back(argument.toStdString());
        return SnapshotArgs(std::move(list));
    }
    return SnapshotArgs(DebugSnapshot::processArguments());
}

bool SnapshotArgs::has(std::string_view flag) const { return DebugSnapshot::hasArgument(arguments_, flag); }

std::optional<std::string> SnapshotArgs::value(std::string_view flag) const {
    return DebugSnapshot::value(flag, arguments_);
}

std::optional<long long> SnapshotArgs::wholeNumber(std::string_view flag) const {
    const auto text = value(flag);
    if (!text || text->empty()) return std::nullopt;
    long long number = 0;
    const char* begin = text->data();
    const char* end = begin + text->size();
    // from_chars refuses a leading "+", so it is skipped: "+5" reads as 5. A lone "+" leaves an
    // empty range, which fails below.
    if (*begin == '+') ++begin;
    const auto result = std::from_chars(begin, end, number);
    if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return number;
}

// Exponents are read too, so "1e3" gives 1000.
std::optional<double> SnapshotArgs::decimal(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (*begin == '+') ++begin;
    double number = 0;
    // from_chars reads "inf" and "nan" too; the callers decide what those mean.
    const auto result = std::from_chars(begin, end, number);
    if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return number;
}

std::optional<ShelfTab> SnapshotArgs::drawerTab() const {
    const auto text = value("--drawer");
    if (!text) return std::nullopt;
    return ShelfTabs::fromRaw(*text);
}

double SnapshotArgs::drawerWidth() const {
    const auto text = value("--drawer-width");
    const auto width = text ? decimal(*text) : std::nullopt;
    // NaN compares false with both limits, so it needs the isfinite test. A width outside the
    // range is not clamped: 100 gives 440, not 200.
    if (!width || !std::isfinite(*width) || *width < minimumDrawerWidth || *width > maximumSide) return defaultDrawerWidth;
    return *width;
}

SnapshotArgs::CanvasSize SnapshotArgs::canvasSize() const {
    const auto text = value("--size");
    if (!text) return {};
    // "1920x1080" yields the pieces "1920" and "1080"; "800xabcx600" still yields 800 and 600
    // because the middle piece is dropped. "800" alone leaves one number and gives the default
    // size. The pieces are views into `text`, which lives until the return.
    std::vector<double> numbers;
    std::string_view rest = *text;
    while (true) {
        const size_t cut = rest.find('x');
        const std::string_view piece = rest.substr(0, cut);
        if (!piece.empty())
            if (const auto number = decimal(piece)) numbers.push_back(*number);
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    if (numbers.size() != 2) return {};
    for (double side : numbers)
        if (!std::isfinite(side) || side <= 0 || side > maximumSide) return {};
    return {numbers[0], numbers[1]};
}

}  // namespace velmorant
