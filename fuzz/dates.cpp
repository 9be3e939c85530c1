// Stored dates: "2025-03-01T18:30:05Z" as every file writes them.
#include <chrono>
#include <cstring>
#include <string>

#include "FuzzTarget.h"
#include "base/Json.h"

using namespace velmorant;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto text = fuzz::text(data, size);
    auto date = Json::parseDate(text);
    auto seconds = Json::parseDateSeconds(text);
    fuzz::expect(!date || seconds, "a date read without its calendar reading");
    if (date) {
        // Leap seconds ("…:60Z") read as the next second; the written text reads back the same.
        auto written = Json::formatDate(*date);
        fuzz::expect(Json::parseDate(written) == date, "a date does not read back as written");
        Json::formatDateMillis(*date);
    }
    // Any whole second and fraction either fits a Date or is refused, never overflows.
    if (size >= 16) {
        int64_t whole, nanos;
        std::memcpy(&whole, data, 8);
        std::memcpy(&nanos, data + 8, 8);
        auto built = Json::dateFromSeconds(std::chrono::sys_seconds(std::chrono::seconds(whole)),
                                           std::chrono::nanoseconds(nanos));
        if (built) Json::formatDate(*built);
    }
    return 0;
}
