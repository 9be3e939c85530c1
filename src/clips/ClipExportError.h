#pragma once
// Why an export failed, with the text the operator reads.
#include <string>
#include <string_view>

#include "base/OperatorError.h"

namespace velmorant {

class ClipExportError : public OperatorError {
public:
    enum class Kind {
        writerFailed,      // the movie writer or a segment reader failed; "Export failed: " + detail
        noSegments,        // nothing of the range is left in the buffer
        segmentsNotReady,  // the segment holding the out point was still being written
        invalidRange,      // the out point lies before the in point
        fileSystem,        // the clip folder or a clip file could not be made; the system's text
    };

    static ClipExportError writerFailed(const std::string& detail);
    static ClipExportError noSegments();
    static ClipExportError segmentsNotReady();
    static ClipExportError invalidRange();
    static ClipExportError fileSystem(const std::string& text);

    Kind kind() const { return kind_; }
    /// The detail of `writerFailed`; the whole text otherwise.
    const std::string& detail() const { return detail_; }

private:
    ClipExportError(Kind kind, std::string detail, const std::string& message)
        : OperatorError(message), kind_(kind), detail_(std::move(detail)) {}

    Kind kind_;
    std::string detail_;
};

}  // namespace velmorant
