#pragma once
// The recordings and clips service's settings over the model: the recording root and the clip
// folder as stored, whose changes it hears. Main thread.
#include "app/EngineModelLink.h"
#include "clipservice/RecordingsAndClipsSettings.h"

namespace velmorant {

class ModelRecordingsAndClipsSettings final : public RecordingsAndClipsSettings {
public:
    /// The model behind `model` outlives this.
    explicit ModelRecordingsAndClipsSettings(const EngineModelLink& model) : model_(model) {}

    std::filesystem::path recordingRoot() const override;
    std::filesystem::path clipDirectory() const override;
    Connection connectClipDirectory(std::function<void()> changed) override;

private:
    EngineModelLink model_;
};

}  // namespace velmorant
