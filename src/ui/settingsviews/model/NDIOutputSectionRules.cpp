/*
 * Turns the NDI sender's status into row texts and decides whether a typed source name is worth
 * storing. derive builds on receiversText; nameToStore is independent of both.
 */
#include "ui/settingsviews/model/NDIOutputSectionRules.h"

namespace velmorant {

namespace {

const QString separator = QStringLiteral(" \u00B7 ");

}  // namespace

// Zero and one have their own wording; other counts take the plural, so 3 gives "3 receivers".
QString NDIOutputSectionRules::receiversText(int receivers) {
    if (receivers == 0) return QStringLiteral("no receivers");
    if (receivers == 1) return QStringLiteral("1 receiver");
    return QString::number(receivers) + QStringLiteral(" receivers");
}

NDIOutputSectionRules::StatusRows NDIOutputSectionRules::derive(const NDIOutputStatus& status) {
    StatusRows rows;
    switch (status.state.kind) {
        // Off keeps the defaults: nothing shown, both texts empty.
        case OutputState::Kind::off: break;
        case OutputState::Kind::failed:
            rows.shown = true;
            rows.failed = true;
            // The failure takes the place of the status line, and the frame counts stay empty.
            rows.status = QString::fromStdString(status.state.failure);
            break;
        case OutputState::Kind::running:
            rows.shown = true;
            rows.status = QString::fromStdString(status.sourceName) + separator + receiversText(status.receivers);
            rows.frames = QStringLiteral("Sent ") + QString::number(status.framesSent) + separator +
                          QStringLiteral("Skipped ") + QString::number(status.framesSkipped);
            break;
    }
    return rows;
}

std::optional<std::string> NDIOutputSectionRules::nameToStore(const QString& typed, const std::string& stored) {
    // QString::trimmed takes spaces, tabs and line breaks off both ends.
    const std::string trimmed = typed.trimmed().toStdString();
    // Typing " Studio A " over a stored "Studio A" returns nothing, so spaces alone cause no
    // write; an emptied field leaves the stored name in place.
    if (trimmed.empty() || trimmed == stored) return std::nullopt;
    return trimmed;
}

}  // namespace velmorant
