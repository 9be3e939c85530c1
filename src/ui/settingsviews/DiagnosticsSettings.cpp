/*
 * Lays out one section with two buttons and passes their clicks on, the first to AlertText with
 * the settings and deck sections, the second to the operator actions. Nothing here is shown from a
 * stored value, so the page has no refresh step and keeps no change connections.
 */
#include "ui/settingsviews/DiagnosticsSettings.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "app/AlertText.h"
#include "app/DeckSectionState.h"
#include "control/OperatorActions.h"
#include "ui/kit/SettingsRows.h"
#include "ui/kit/model/ShortcutText.h"

namespace velmorant {

DiagnosticsSettings::DiagnosticsSettings(AppSettings& settings, DeckSectionState& sections, OperatorActions& actions,
                                         QWidget* parent)
    : QWidget(parent), settings_(settings), sections_(sections), actions_(actions) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    form_ = new SettingsForm(this);
    layout->addWidget(form_);

    SettingsGroup* section = form_->addSection({}, QStringLiteral("Logs never contain stream keys."));
    inspector_ = new QPushButton(QStringLiteral("Show Diagnostics Inspector"));
    inspector_->setToolTip(QString::fromStdString("Show Diagnostics Inspector (" + shortcutText("Ctrl+Alt+5") +
                                                  "). Engine statistics and the log, on the deck."));
    // The click reads settings_ and sections_ through the page's references, so both objects must
    // outlive the page. Passing this as the context object ends the connection when the page is
    // destroyed, so the lambda never runs on a dead page; the export button below relies on the
    // same rule.
    connect(inspector_, &QPushButton::clicked, this,
            [this] { AlertText::openInspectorLeavingOperatorMode(settings_, sections_, SidebarItem::diagnostics); });
    section->addRow(inspector_);

    // The model asks where to save and reports a failure itself.
    export_ = new QPushButton(QStringLiteral("Export Diagnostics Log…"));
    export_->setToolTip(
        QStringLiteral("Export Diagnostics Log. Save the log as a text file to send with a support request."));
    connect(export_, &QPushButton::clicked, this, [this] { actions_.exportDiagnosticsLog(); });
    section->addRow(export_);
}

}  // namespace velmorant
