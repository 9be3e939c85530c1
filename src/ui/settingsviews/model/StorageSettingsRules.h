#pragma once
// The Storage page's rules: the free space kept on the recording drive as typed, and the texts
// of its rows from the engines' and the settings' values.
#include <cstdint>
#include <filesystem>
#include <string>

#include <QString>

namespace velmorant {

struct StorageSettingsRules {
    static constexpr double largestFreeSpaceGB = 100000;
    /// The free space stored for a typed `gigabytes`: within 0…100000; positive infinity is the
    /// most, negative infinity and not-a-number nothing.
    static double clampedFreeSpace(double gigabytes);

    struct Inputs {
        std::string volumeName;
        int64_t freeBytes = 0;
        std::filesystem::path recordingRoot, clipFolder;
        /// The engines are there to run the write test.
        bool hasEngines = false;
    };
    struct ViewState {
        QString volume, free, recordTo, clipFolder;
        bool testEnabled = false;
        bool operator==(const ViewState&) const = default;
    };
    static ViewState derive(const Inputs& in);
};

}  // namespace velmorant
