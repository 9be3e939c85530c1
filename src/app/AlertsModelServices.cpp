// The alerts the engine services raise, as the operator's alert list takes them.
#include "app/AlertsModel.h"

#include "clipservice/RecordingsAndClipsSnapshot.h"
#include "delaychannel/DelayChannelSnapshot.h"
#include "outputservice/OutputsSnapshot.h"
#include "overlayservice/OverlaySnapshot.h"
#include "streamservice/StreamsSnapshot.h"
#include "switcherservice/SwitcherAlert.h"

namespace velmorant {

namespace {

OperatorAlert::Severity severityOf(ClipsAlert::Severity severity) {
    return severity == ClipsAlert::Severity::warning ? OperatorAlert::Severity::warning : OperatorAlert::Severity::info;
}

OperatorAlert::Severity severityOf(StreamsAlert::Severity severity) {
    switch (severity) {
        case StreamsAlert::Severity::info: return OperatorAlert::Severity::info;
        case StreamsAlert::Severity::warning: return OperatorAlert::Severity::warning;
        case StreamsAlert::Severity::critical: return OperatorAlert::Severity::critical;
    }
    return OperatorAlert::Severity::info;
}

OperatorAlert::Severity severityOf(DelayChannelAlert::Severity severity) {
    return severity == DelayChannelAlert::Severity::warning ? OperatorAlert::Severity::warning
                                                            : OperatorAlert::Severity::info;
}

}  // namespace

void AlertsModel::take(const OutputsAlert& alert) { post(OperatorAlert::Severity::critical, alert.title, alert.detail); }

void AlertsModel::take(const OverlayAlert& alert) { post(OperatorAlert::Severity::info, alert.title, alert.detail); }

void AlertsModel::take(const SwitcherAlert& alert) { post(OperatorAlert::Severity::warning, alert.title, alert.detail); }

void AlertsModel::take(const ClipsAlert& alert) { post(severityOf(alert.severity), alert.title, alert.detail); }

void AlertsModel::take(const StreamsAlert& alert) { post(severityOf(alert.severity), alert.title, alert.detail); }

void AlertsModel::take(const DelayChannelAlert& alert) { post(severityOf(alert.severity), alert.title, alert.detail); }

}  // namespace velmorant
