#pragma once
// The error of the child process runner, the yt-dlp tool layer and its installer; the message
// is the text the operator reads.
#include <cstdint>
#include <string>

#include "base/OperatorError.h"
#include "youtube/YTDLPInfo.h"

namespace velmorant {

class YTDLPError : public OperatorError {
public:
    enum class Kind { failed, spawnFailed, installFailed, notInstalled, timedOut, checksumMismatch, notAppManaged };

    /// The tool ended with a non-zero status: its first "ERROR:" line with web addresses reduced
    /// to their host, else "yt-dlp stopped with code N.".
    static YTDLPError failed(int32_t code, std::string stderrText);
    /// "yt-dlp could not be started: " + text.
    static YTDLPError spawnFailed(std::string text);
    /// "YouTube Support could not be installed: " + text.
    static YTDLPError installFailed(std::string text);
    static YTDLPError notInstalled();
    static YTDLPError timedOut();
    static YTDLPError checksumMismatch();
    /// The found copy is not the application's own; the text says how to update it for its source.
    static YTDLPError notAppManaged(YTDLPInfo::Source source);

    Kind kind() const { return kind_; }
    /// The exit code of `failed`.
    int32_t code() const { return code_; }
    /// The payload text: the tool's standard error of `failed`, the reason of `spawnFailed` and
    /// `installFailed`; empty otherwise.
    const std::string& detail() const { return detail_; }
    YTDLPInfo::Source source() const { return source_; }
    std::string errorDescription() const { return message(); }

    bool operator==(const YTDLPError& other) const {
        return kind_ == other.kind_ && code_ == other.code_ && detail_ == other.detail_ && source_ == other.source_;
    }

private:
    YTDLPError(Kind kind, std::string message, int32_t code = 0, std::string detail = {},
               YTDLPInfo::Source source = YTDLPInfo::Source::other);

    Kind kind_;
    int32_t code_;
    std::string detail_;
    YTDLPInfo::Source source_;
};

}  // namespace velmorant
