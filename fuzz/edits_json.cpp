// "edits.json": the edit list of a session folder.
#include "FuzzTarget.h"
#include "delay/EditListFile.h"

using namespace velmorant;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto json = fuzz::json(data, size);
    if (!json) return 0;
    const Date readingTime = *Json::parseDate("2025-06-01T20:00:00Z");
    std::vector<EditDecision> decisions;
    try {
        decisions = EditListFile::decisionsFromJson(*json, readingTime);
    } catch (const JsonDecodeError&) {
        return 0;
    }
    // Dates are written at whole seconds: compare what the written list reads back as twice.
    auto written = EditListFile::toJson(decisions);
    auto back = EditListFile::decisionsFromJson(written, readingTime);
    fuzz::expect(EditListFile::toJson(back) == written, "edits.json does not read back as written");
    for (const auto& decision : decisions) decision.action.logWord();
    return 0;
}
