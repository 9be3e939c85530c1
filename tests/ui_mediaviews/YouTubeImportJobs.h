#pragma once
// A running YouTube import job as the Add from YouTube sheet's tests publish it.
#include <string>
#include <utility>

#include "app/YouTubeImportJob.h"
#include "base/Uuid.h"

namespace velmorant::test {

inline YouTubeImportJob running(double fraction = 0.25, std::string phase = "Downloading video") {
    YouTubeImportJob job;
    job.id = Uuid::random();
    job.url = "https://www.youtube.com/watch?v=job";
    job.fraction = fraction;
    job.phase = std::move(phase);
    return job;
}

}  // namespace velmorant::test
