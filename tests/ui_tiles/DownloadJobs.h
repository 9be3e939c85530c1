#pragma once
// YouTube import jobs of the download tile's tests.
#include "app/YouTubeImportJob.h"

namespace velmorant::test {

/// A job that will join the switcher as an input, at `fraction` of its download.
inline YouTubeImportJob job(double fraction) {
    YouTubeImportJob j;
    j.fraction = fraction;
    j.asInput = true;
    return j;
}

}  // namespace velmorant::test
