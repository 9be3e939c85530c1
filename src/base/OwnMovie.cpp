/*
 * Vets a movie's box structure by hand, then hands it to FFmpeg under tight limits. openOwnMovie
 * asks headerFault first; a reason from it ends the opening with the file marked damaged, and
 * libavformat never sees the file. headerFault walks the top-level boxes to the movie header, then
 * its tracks, reading each box through readBox, which tells plain end of data from a bad size by
 * whether it fills in the fault text. When FFmpeg itself fails, the cause decides between damaged
 * and merely not openable.
 */
#include "base/OwnMovie.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <fstream>
#include <set>
#include <system_error>
#include <vector>

#include <fmt/format.h>

namespace velmorant {

namespace {

/// One box header: where its contents begin and end, and its type.
struct Box {
    uint64_t contents = 0, end = 0;
    std::array<char, 4> type{};
    bool is(const char* t) const { return std::equal(type.begin(), type.end(), t); }
};

// Big-endian, as box fields are stored: the bytes 00 00 01 0A give 266. Up to 8 bytes fit the
// result.
uint64_t be(const unsigned char* p, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | p[i];
    return v;
}

/// The box at `at`, which must end by `limit` (`open`: a top-level box that may run past the
/// file's end, as the last one of a file cut short does); none at the end, a fault otherwise.
std::optional<Box> readBox(std::ifstream& in, uint64_t at, uint64_t limit, bool open, std::string& fault) {
    unsigned char h[16];
    // A stream left failed by an earlier short read would ignore the seek.
    in.clear();
    in.seekg(std::streamoff(at));
    if (!in.read(reinterpret_cast<char*>(h), 8)) return std::nullopt;
    Box box;
    std::copy(h + 4, h + 8, box.type.begin());
    uint64_t size = be(h, 4), header = 8;
    // A 32-bit size of 1 means the real size follows the type as 64 bits, so the header takes 16
    // bytes.
    if (size == 1) {
        if (!in.read(reinterpret_cast<char*>(h + 8), 8)) return std::nullopt;
        size = be(h + 8, 8);
        header = 16;
    } else if (size == 0 && open) {
        size = limit - at;  // to the end of the file
    }
    // A size below the header's own, such as 4, is refused because callers step to the box's end
    // and would stall or land inside the header. Within a parent a size of 0 ends here too.
    if (size < header || (!open && at + size > limit)) {
        fault = fmt::format("a box of {} bytes at byte {} does not fit where it stands", size, at);
        return std::nullopt;
    }
    box.contents = at + header;
    box.end = at + size;
    return box;
}

}  // namespace

std::string OwnMovie::damagedText(const std::string& reason) { return "the file is damaged (" + reason + ")"; }

std::optional<std::string> OwnMovie::headerFault(const std::filesystem::path& path) {
    std::error_code ec;
    const uint64_t fileSize = std::filesystem::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    if (ec || !in) return std::nullopt;
    std::string fault;
    // The top level: "ftyp" first, then the movie header within the first few boxes.
    std::optional<Box> moov;
    uint64_t at = 0;
    for (int n = 0; n < 8 && !moov; ++n) {
        auto box = readBox(in, at, fileSize, true, fault);
        // The fault text is set only just before a failing return, so an empty one here means the
        // data simply ran out.
        if (!box) return fault.empty() ? std::optional<std::string>("it has no movie header") : fault;
        if (n == 0 && !box->is("ftyp")) return "it does not begin with a file type box";
        if (box->is("moov")) {
            // Top-level boxes may overrun the file, but this one is walked inside, and its end is
            // the limit for its children.
            if (box->end > fileSize) return "its movie header runs past the end of the file";
            moov = box;
        }
        // Contents are skipped by seeking, so a large media box costs one header read.
        at = box->end;
    }
    if (!moov) return "it has no movie header where we write one";
    // The tracks, numbered 1 … n by our muxer.
    std::vector<uint64_t> trackIds;
    for (uint64_t child = moov->contents; child < moov->end;) {
        auto box = readBox(in, child, moov->end, false, fault);
        if (!box) return fault.empty() ? std::optional<std::string>("its movie header is cut short") : fault;
        if (box->is("trak")) {
            if (trackIds.size() >= maxTracks) return fmt::format("it has more than {} tracks", maxTracks);
            bool found = false;
            for (uint64_t inner = box->contents; inner < box->end && !found;) {
                auto part = readBox(in, inner, box->end, false, fault);
                if (!part) return fault.empty() ? std::optional<std::string>("a track header is cut short") : fault;
                if (part->is("tkhd")) {
                    unsigned char t[24];
                    in.clear();
                    in.seekg(std::streamoff(part->contents));
                    // 24 bytes cover the track number in both layouts: bytes 12 to 15 in version
                    // 0, 20 to 23 in version 1.
                    if (part->end - part->contents < 24 || !in.read(reinterpret_cast<char*>(t), 24))
                        return "a track header is cut short";
                    const bool wide = t[0] == 1;  // version 1: 64-bit times before the number
                    trackIds.push_back(be(t + (wide ? 20 : 12), 4));
                    found = true;
                }
                inner = part->end;
            }
            if (!found) return fmt::format("track {} has no track header", trackIds.size() + 1);
        }
        child = box->end;
    }
    std::set<uint64_t> seen;
    // The numbers must be 1 to n without repeats, in whatever order: 2, 1 passes, while 1, 3
    // yields "track 2 of 2 is numbered 3". No tracks at all passes too.
    for (size_t i = 0; i < trackIds.size(); ++i)
        if (trackIds[i] < 1 || trackIds[i] > trackIds.size() || !seen.insert(trackIds[i]).second)
            return fmt::format("track {} of {} is numbered {}", i + 1, trackIds.size(), trackIds[i]);
    return std::nullopt;
}

OwnMovie openOwnMovie(const std::filesystem::path& path, bool streamInfo, int64_t readDeadlineNanos) {
    OwnMovie movie;
    // A missing or unreadable file yields no fault here, so it goes on to openInput, whose error
    // text is then reported.
    if (auto fault = OwnMovie::headerFault(path)) {
        movie.damaged = true;
        movie.error = OwnMovie::damagedText(*fault);
        return movie;
    }
    ffmpeg::InputOptions options;
    options.format = "mov";
    options.probeBytes = OwnMovie::probeBytes;
    options.analyzeMicroseconds = OwnMovie::analyzeMicroseconds;
    options.openTimeoutNanos = OwnMovie::openDeadlineNanos;
    options.deadlineNanos = readDeadlineNanos;
    options.streamInfo = streamInfo;
    options.problem = std::make_shared<std::atomic<ffmpeg::InputProblem>>(ffmpeg::InputProblem::none);
    std::string error;
    movie.context = ffmpeg::openInput(path.string(), options, &error);
    if (movie.context) return movie;
    std::error_code ec;
    // The error_code overload does not throw; a path that is absent gives false, which keeps it
    // from being called damaged below.
    const bool there = std::filesystem::is_regular_file(path, ec);
    // Checked before the error text, so a timeout is reported as one whatever text came with it.
    if (options.problem->load() == ffmpeg::InputProblem::openTimedOut) {
        movie.damaged = true;
        movie.error = OwnMovie::damagedText(fmt::format("it did not open within {} s", OwnMovie::openDeadlineNanos / 1'000'000'000));
    } else if (there && error == ffmpeg::errorText(AVERROR_INVALIDDATA)) {
        movie.damaged = true;
        movie.error = OwnMovie::damagedText(error);
    } else {
        // Other failures leave the damaged flag false, since they say nothing certain about the
        // file's contents.
        movie.error = error.empty() ? "the file cannot be opened" : error;
    }
    return movie;
}

}  // namespace velmorant
