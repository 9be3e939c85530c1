/*
 * Builds the widgets and texts of an alert row from plain values, with the severity, the strings
 * and the callbacks supplied by the caller. The severity selects both a symbol name and a colour,
 * which severityIcon() renders into a label of fixed size. The buttons keep the callback handed in
 * and run it on each click; dismissTitle() is the one function here that touches the alerts model.
 */
#include "ui/alerts/AlertRowParts.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "app/AlertsModel.h"
#include "ui/alerts/model/AlertRanking.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"

namespace velmorant::AlertRowParts {

namespace {
// The title-3 text size in pixels.
constexpr int iconSize = 20;

QColor severityColor(OperatorAlert::Severity severity) {
    switch (severity) {
        case OperatorAlert::Severity::info: return QColor(0x0A, 0x84, 0xFF);
        case OperatorAlert::Severity::warning: return Theme::color(Theme::Role::caution);
        case OperatorAlert::Severity::critical: return Theme::color(Theme::Role::destructive);
    }
    // Reached only by a value outside the enumerators. With no default case, a compiler can warn
    // when a new severity is left out of the switch.
    return Theme::color(Theme::Role::caution);
}
}  // namespace

const char* severitySymbol(OperatorAlert::Severity severity) {
    switch (severity) {
        case OperatorAlert::Severity::info: return "info.circle.fill";
        case OperatorAlert::Severity::warning: return "exclamationmark.triangle.fill";
        case OperatorAlert::Severity::critical: return "xmark.octagon.fill";
    }
    return "info.circle.fill";
}

QLabel* severityIcon(OperatorAlert::Severity severity, QWidget* parent) {
    auto* icon = new QLabel(parent);
    icon->setPixmap(SymbolIcon::pixmap(severitySymbol(severity), iconSize, severityColor(severity)));
    icon->setFixedSize(iconSize, iconSize);
    icon->setAccessibleName({});
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setProperty("accessibilityHidden", true);
    return icon;
}

std::string toolTip(const std::string& title, const std::string& detail) {
    return detail.empty() ? title : title + ". " + detail;
}

void dismissTitle(AlertsModel& alerts, const std::string& rawTitle) {
    // The ids are picked from a local copy, so the loop does not depend on the model's list while
    // dismissAlert() is being called.
    const std::vector<OperatorAlert> copy = alerts.alerts();
    for (const Uuid& id : AlertRanking::idsWithTitle(copy, rawTitle)) alerts.dismissAlert(id);
}

QToolButton* dismissButton(const std::string& shownTitle, std::function<void()> dismiss, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setText("Dismiss");
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIcon(QIcon(SymbolIcon::pixmap("xmark", 14, Theme::secondary(colorSchemeOf(parent)))));
    button->setMinimumSize(24, 24);
    button->setToolTip("Dismiss");
    button->setAccessibleName(QString::fromStdString("Dismiss " + shownTitle));
    // The button is also the connection's context, so the callback goes away with it. `dismiss`
    // must hold a function: calling an empty std::function throws, here at the click.
    QObject::connect(button, &QToolButton::clicked, button, [dismiss = std::move(dismiss)] { dismiss(); });
    return button;
}

QPushButton* remedyButton(const std::string& title, std::function<void()> run, QWidget* parent) {
    auto* button = new QPushButton(QString::fromStdString(title), parent);
    button->setFont(Fonts::subheadline());
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QObject::connect(button, &QPushButton::clicked, button, [run = std::move(run)] { run(); });
    return button;
}

}  // namespace velmorant::AlertRowParts
