#pragma once
// The timeline footer's guidance texts, as the hint's rule and its label show them.
#include <string>

namespace velmorant::test {

inline const std::string clipTip = "Drag to move the playhead · I and O set clip points · S saves a clip.";
inline const std::string cutTip =
    "To cut a mistake before it airs: choose Range (Shift+A), drag across it after the Program line, then Remove (X).";
inline const std::string rangeHint = "Drag across the mistake after the Program line, where it has not aired yet.";
inline const std::string bladeHint = "Click to add a cut point. Blade removes nothing.";
inline const std::string airedWarning = "Part of this has already aired. Only the part after Program can be removed.";
inline const std::string removeHint = "Remove (X) takes it out before it airs. Preview Cut shows the result first.";

}  // namespace velmorant::test
