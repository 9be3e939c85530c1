#pragma once
// The recordings and clips service's settings over the model: the recording root and the clip
// folder as stored, whose changes it hears. Main thread.
#include "clipservice/RecordingsAndClipsSettings.h"

namespace velmorant {

class AppState;

class ModelRecordingsAndClipsSettings final : public RecordingsAndClipsSettings {
public:
    /// `state` outlives this.
    explicit ModelRecordingsAndClipsSettings(AppState& state) : state_(state) {}

    std::filesystem::path recordingRoot() const override;
    std::filesystem::path clipDirectory() const override;
    Connection connectClipDirectory(std::function<void()> changed) override;

private:
    AppState& state_;
};

}  // namespace velmorant
