// The recording setup over the application's model: its parts taken where the model is whole, so
// that the section itself and callers that hold the model only by its declaration need not be.
#include "app/AppState.h"
#include "ui/recordingsetup/RecordingSetupSection.h"

namespace velmorant {

RecordingSetupSection::RecordingSetupSection(AppState& model, const QString& title,
                                             const std::optional<CaptureFormat>& format, QWidget* parent,
                                             Environment environment)
    : RecordingSetupSection(RecordingSetupSectionSources::of(model), title, format, parent, std::move(environment)) {}

}  // namespace velmorant
