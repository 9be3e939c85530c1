/*
 * Gives each session setting a text name, spelled exactly like its enumerator.
 */
#include "recording/CompressionSession.h"

namespace velmorant {

std::string_view toString(SessionProperty property) {
    // There is no default case, so a compiler that checks enum switches can report a setting added
    // without a name here.
    switch (property) {
        case SessionProperty::realTime: return "realTime";
        case SessionProperty::allowFrameReordering: return "allowFrameReordering";
        case SessionProperty::expectedFrameRate: return "expectedFrameRate";
        case SessionProperty::maxKeyFrameInterval: return "maxKeyFrameInterval";
        case SessionProperty::allowTemporalCompression: return "allowTemporalCompression";
        case SessionProperty::averageBitRate: return "averageBitRate";
        case SessionProperty::profileLevel: return "profileLevel";
        case SessionProperty::fieldCount: return "fieldCount";
        case SessionProperty::fieldDetail: return "fieldDetail";
        case SessionProperty::colorPrimaries: return "colorPrimaries";
        case SessionProperty::transferFunction: return "transferFunction";
        case SessionProperty::yCbCrMatrix: return "yCbCrMatrix";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "";
}

}  // namespace velmorant
