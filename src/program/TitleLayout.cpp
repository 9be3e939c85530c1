/*
 * Computes where a title's bars and text go. computeTitleLayout turns away empty images, trims the
 * lines and hands them to the routine for the chosen template, which fills the layout in place.
 * Both routines size text through fit, the one place that calls the measurer, and derive heights
 * and baselines from nominal sizes, so shrunken text does not shift them.
 */
#include "program/TitleLayout.h"

#include <algorithm>

namespace velmorant {

TitleColour accentColour(TitleAccent accent) {
    switch (accent) {
        case TitleAccent::blue: return {0.05, 0.36, 0.78, 0.95};
        case TitleAccent::red: return {0.78, 0.12, 0.14, 0.95};
        case TitleAccent::orange: return {0.93, 0.47, 0.06, 0.95};
        case TitleAccent::green: return {0.10, 0.55, 0.28, 0.95};
        case TitleAccent::purple: return {0.45, 0.22, 0.70, 0.95};
        case TitleAccent::black: return {0.08, 0.08, 0.09, 0.95};
    }
    return {0.05, 0.36, 0.78, 0.95};
}

TitleColour secondLineBarColour() { return {0.06, 0.06, 0.07, 0.82}; }

namespace {

TitleLine fit(std::string text, TitleFontWeight weight, double nominal, double allowed, const TextMeasurer& measure) {
    TitleLine line{std::move(text), weight, nominal, nominal, 0, 0, 0};
    line.width = measure.width(line.text, line.size, weight);
    // Assumes width follows size roughly in proportion, with 0.98 as slack: size 50 measuring 1000
    // against 800 allowed becomes 50 × 0.8 × 0.98 = 39.2. Each pass cuts the size by at least 2%,
    // so the loop ends even if the measured width never drops. The result can still be too wide,
    // which is why callers clamp with std::min.
    while (line.width > allowed && line.size >= 8) {
        line.size = line.size * (allowed / line.width) * 0.98;
        line.width = measure.width(line.text, line.size, weight);
    }
    return line;
}

void layOutLowerThird(TitleLayout& layout, const std::string& first, const std::optional<std::string>& second,
                      TitleAccent accent, const TextMeasurer& measure) {
    const double W = layout.width, H = layout.height;
    const double pad = 0.022 * H, gap = 0.012 * H, x0 = 0.1 * W, y0 = 0.12 * H;
    const double s1 = 0.052 * H, s2 = 0.034 * H, allowed = 0.8 * W - 2 * pad;

    TitleLine line1 = fit(first, TitleFontWeight::bold, s1, allowed, measure);
    double y1 = y0;
    if (second) {
        TitleLine line2 = fit(*second, TitleFontWeight::regular, s2, allowed, measure);
        const double barHeight = 1.3 * s2 + 2 * gap;
        layout.bars.push_back({x0, y0, std::min(line2.width, allowed) + 2 * pad, barHeight, secondLineBarColour()});
        line2.x = x0 + pad;
        line2.baseline = y0 + gap + 0.28 * s2;
        layout.lines.push_back(std::move(line2));
        y1 = y0 + barHeight;
    }
    layout.bars.push_back({x0, y1, std::min(line1.width, allowed) + 2 * pad, 1.25 * s1 + 2 * gap, accentColour(accent)});
    line1.x = x0 + pad;
    line1.baseline = y1 + gap + 0.26 * s1;
    layout.lines.push_back(std::move(line1));
}

void layOutCentre(TitleLayout& layout, const std::string& first, const std::optional<std::string>& second,
                  const TextMeasurer& measure) {
    const double W = layout.width, H = layout.height;
    const double s1 = 0.08 * H, s2 = 0.045 * H, allowed = 0.8 * W;
    // Because y runs upwards, the negative dy drops the shadow below the text.
    layout.shadow = TitleShadow{0, -0.004 * H, 0.012 * H, {0, 0, 0, 0.8}};

    TitleLine line1 = fit(first, TitleFontWeight::bold, s1, allowed, measure);
    const double t = second ? 1.4 * s2 : 0;
    // Centres a block of height 1.2 × s1 + t and puts the baseline s1 below its top. With H = 1000
    // and two lines, s1 is 80 and t is 63, giving 500 + 79.5 - 80 = 499.5; a single line gets 468.
    line1.baseline = H / 2 + (1.2 * s1 + t) / 2 - s1;
    line1.x = (W - std::min(line1.width, allowed)) / 2;
    const double y1 = line1.baseline;
    layout.lines.push_back(std::move(line1));
    if (second) {
        TitleLine line2 = fit(*second, TitleFontWeight::regular, s2, allowed, measure);
        line2.baseline = y1 - 1.5 * s2;
        line2.x = (W - std::min(line2.width, allowed)) / 2;
        layout.lines.push_back(std::move(line2));
    }
}

}  // namespace

std::optional<TitleLayout> computeTitleLayout(const TitleContent& content, int width, int height,
                                              const TextMeasurer& measure) {
    if (width <= 0 || height <= 0) return std::nullopt;
    TitleLayout layout;
    layout.width = width, layout.height = height;
    std::string first = trimmedTitleLine(content.line1);
    if (first.empty()) first.push_back(' ');  // an empty first line is set as one space
    std::optional<std::string> second = trimmedTitleLine(content.line2);
    // The layout routines test only whether a second line is present, so a blank one must become
    // absent here.
    if (second->empty()) second.reset();
    // The centred template has no bars, so the accent has no effect on it and is not passed.
    if (content.template_ == TitleTemplate::centre)
        layOutCentre(layout, first, second, measure);
    else
        layOutLowerThird(layout, first, second, content.accent, measure);
    return layout;
}

}  // namespace velmorant
