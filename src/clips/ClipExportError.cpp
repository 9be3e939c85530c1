#include "clips/ClipExportError.h"

namespace velmorant {

ClipExportError ClipExportError::writerFailed(const std::string& detail) {
    return ClipExportError(Kind::writerFailed, detail, "Export failed: " + detail);
}

ClipExportError ClipExportError::noSegments() {
    static const std::string text = "The requested range is no longer in the buffer.";
    return ClipExportError(Kind::noSegments, text, text);
}

ClipExportError ClipExportError::segmentsNotReady() {
    static const std::string text = "The segment covering the out point did not finish in time.";
    return ClipExportError(Kind::segmentsNotReady, text, text);
}

ClipExportError ClipExportError::invalidRange() {
    static const std::string text = "The clip's out point lies before its in point.";
    return ClipExportError(Kind::invalidRange, text, text);
}

ClipExportError ClipExportError::fileSystem(const std::string& text) {
    return ClipExportError(Kind::fileSystem, text, text);
}

}  // namespace velmorant
