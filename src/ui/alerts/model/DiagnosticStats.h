#pragma once
// The nineteen engine figures of the diagnostics pane as the operator reads them: a title, a
// value, a one-line detail, and, for a figure out of its normal range, a role to colour it and
// the problem its spoken label names. Built afresh from copies of the model's figures; nothing
// here reads a clock or a widget.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/DiagnosticsSnapshot.h"
#include "diagnostics/PerfSnapshot.h"
#include "recording/EngineStatus.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

struct DiagnosticStat {
    std::string id, title, value, detail;
    std::optional<Theme::Role> role;
    /// What is wrong; spoken only while `role` is present.
    std::optional<std::string> problem;
    bool operator==(const DiagnosticStat&) const = default;

    /// "title: value, detail", then ", problem: " and the problem (or "check this") when the
    /// figure has a role.
    std::string accessibleLabel() const;

    /// Every figure's id.
    static const std::set<std::string>& ids();
    /// The figures in table order.
    static std::vector<DiagnosticStat> stats(const DiagnosticsSnapshot& diagnostics, const PerfSnapshot& perf,
                                             const EngineStatus& engine);
};

}  // namespace velmorant
