#pragma once
// The delay drive button's two helps, as the delay drive rows' tests expect them.
#include <string>

namespace velmorant::test {

inline const std::string stopFirst =
    "Recording Settings. The drive, codec and buffer change after you stop recording; until then, free up space on "
    "the drive.";
inline const std::string chooseAnother =
    "Recording Settings. Choose another drive (Record to), a smaller codec or a shorter buffer.";

}  // namespace velmorant::test
