#pragma once
// The diagnostics pane's width class and how tall its statistics area may grow.

namespace velmorant {

namespace DiagnosticsPaneGeometry {
/// Narrow below 700 wide; an unmeasured pane (0) is wide.
bool narrow(double width);
/// The statistics area's height: its content, capped at 55 % of what the pane has left after the
/// header and the log's header (never below 150), or at 360 before the pane is measured.
double statsAreaHeight(double paneHeight, double contentHeight);
}  // namespace DiagnosticsPaneGeometry

}  // namespace velmorant
