#pragma once
// The pieces an alert shows in the banner and in the list alike: its severity symbol, its texts
// in the operator's wording, its remedy button and the dismiss button that removes every alert
// of its raw title.
#include <functional>
#include <string>

#include "app/OperatorAlert.h"

class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

namespace velmorant {

class AlertsModel;

namespace AlertRowParts {

/// "info.circle.fill", "exclamationmark.triangle.fill", "xmark.octagon.fill".
const char* severitySymbol(OperatorAlert::Severity severity);
/// The severity symbol at the title-3 size, in the severity's colour; hidden from accessibility.
QLabel* severityIcon(OperatorAlert::Severity severity, QWidget* parent);
/// The title alone, or "title. detail" when the detail is not empty.
std::string toolTip(const std::string& title, const std::string& detail);
/// Removes every alert titled `rawTitle` from a copy of the list taken now.
void dismissTitle(AlertsModel& alerts, const std::string& rawTitle);
/// The borderless "xmark" button (at least 24 by 24) that dismisses `shownTitle`'s alerts.
QToolButton* dismissButton(const std::string& shownTitle, std::function<void()> dismiss, QWidget* parent);
/// A bordered small button titled `title`.
QPushButton* remedyButton(const std::string& title, std::function<void()> run, QWidget* parent);

}  // namespace AlertRowParts
}  // namespace velmorant
