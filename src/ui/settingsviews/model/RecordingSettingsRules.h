#pragma once
// The Recording page's rules: the buffer the delay allows and the one a typed value stores, the
// cautions and footers by delay and recording state, and the codec labels' per-hour figures.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QString>

namespace velmorant {

struct CaptureFormat;

struct RecordingSettingsRules {
    /// What the buffer rule reads: the delay setting and the running delay at the commit, and the
    /// buffer and capture as the page last drew them.
    struct BufferInputs {
        double programDelaySeconds = 30;
        /// None when no delay runs.
        std::optional<double> runningDelaySeconds;
        bool captureActive = false;
        double buffer = 1800;
    };
    /// The shortest buffer the delay allows: the delay (or the longer running one) rounded up
    /// to a whole second, plus two minutes; two minutes when there is no delay.
    static double minimumBuffer(double programDelaySeconds, std::optional<double> runningDelaySeconds);
    /// The buffer stored for a typed `seconds`.
    static double storedBuffer(const BufferInputs& in, double seconds);

    struct Inputs {
        double buffer = 1800;
        bool captureActive = false;
        bool delayOn = false;
        /// The delay the footage must cover, whole seconds.
        double coveredDelay = 30;
        std::optional<std::string> shortageWarning;
        bool recordInputs = true;
    };
    struct ViewState {
        QString bufferHelp;
        /// Empty: the line is hidden.
        QString shortage, shortBuffer;
        QString bufferFooter;
        bool codecEnabled = true;
        bool operator==(const ViewState&) const = default;
    };
    static ViewState derive(const Inputs& in);
    /// "ProRes 422 HQ — 59.8 GB per hour", … for each codec in order, for `format`.
    static std::vector<QString> codecLabels(const CaptureFormat& format);
};

}  // namespace velmorant
