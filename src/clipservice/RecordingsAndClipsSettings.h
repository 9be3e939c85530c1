#pragma once
// What the recordings and clips service reads of the operator's settings, and how it hears that
// the clip folder changed. Implemented over the stored settings by their owner; main thread.
#include <filesystem>
#include <functional>

#include "base/Connection.h"

namespace velmorant {

class RecordingsAndClipsSettings {
public:
    virtual ~RecordingsAndClipsSettings() = default;

    /// The folder whose "Session …" folders the recordings list shows.
    virtual std::filesystem::path recordingRoot() const = 0;
    /// The folder the clips are saved in and listed from.
    virtual std::filesystem::path clipDirectory() const = 0;

    /// `changed` hears every change of the clip folder until the connection ends.
    [[nodiscard]] virtual Connection connectClipDirectory(std::function<void()> changed) = 0;
};

}  // namespace velmorant
