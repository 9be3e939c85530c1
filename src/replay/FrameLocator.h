#pragma once
// Finds recorded pictures of one series by frame number: the newest from the recording's RAM
// ring, older ones from its finished segment movies through one SegmentFrameReader per segment
// (the 4 most recently used stay open).
//
// Used from the owner's serial queue only. Each query loads the source's published index once
// (no copy); within a `Scope` every query reads the index loaded when the scope began, so a
// whole tick costs one load and its answers agree with one another.
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "base/EncodedSample.h"
#include "base/FrameRange.h"
#include "base/Uuid.h"
#include "recording/FrameSource.h"
#include "replay/SegmentAssetCache.h"
#include "replay/SegmentFrameReader.h"

namespace velmorant {

class FrameLocator {
public:
    static constexpr size_t maxReaders = 4;
    /// How far `decodingRun` looks back for a key frame.
    static constexpr int64_t maxRunLength = 600;

    explicit FrameLocator(std::shared_ptr<FrameSource> source,
                          SegmentAssetCache& assets = SegmentAssetCache::shared());
    FrameLocator(const FrameLocator&) = delete;
    FrameLocator& operator=(const FrameLocator&) = delete;

    /// Holds the index as published when made, for every query until it ends. Scopes nest: an
    /// inner one reads what the outermost loaded.
    class Scope {
    public:
        explicit Scope(FrameLocator& locator);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        FrameLocator& locator_;
    };

    /// The frames readable now: the smallest range covering the RAM ring and the segments of
    /// the index (oldest…newest frame of the segments that have not failed); absent when
    /// neither holds anything.
    std::optional<FrameRange> availableRange() const;
    /// The ring's newest frame, else the index's; absent without either.
    std::optional<int64_t> newestFrame() const;
    /// The compressed picture of `forFrame`: from the RAM ring when it has it, else from a
    /// complete segment; absent otherwise (segments still being written or failed are not read).
    std::optional<EncodedSample> sample(int64_t forFrame);
    /// The pictures a decoder needs for `forFrame` when it cannot decode alone: from the
    /// nearest key frame before it (at most `maxRunLength` frames back) up to the frame
    /// itself. Just the frame when it is a key frame; empty when it is not found.
    std::vector<EncodedSample> decodingRun(int64_t forFrame);
    /// Closes every open reader and forgets them.
    void closeAll();
    /// Closes the readers of segments `index` no longer lists (the rolling buffer deleted them):
    /// an open reader would keep the deleted file, and its drive, busy.
    void closeReadersOutside(const SegmentIndex& index);

    const std::shared_ptr<FrameSource>& source() const { return source_; }
    SegmentAssetCache& assets() const { return assets_; }
    size_t openReaderCount() const { return readers_.size(); }
    /// Open readers' segments, least recently used first.
    const std::vector<Uuid>& lru() const { return lru_; }
    /// The open reader of a segment, or null.
    const SegmentFrameReader* reader(const Uuid& segment) const;

private:
    /// The scope's index, else the source's as published now.
    std::shared_ptr<const SegmentIndex> index() const;

    std::shared_ptr<FrameSource> source_;
    std::shared_ptr<const SegmentIndex> scopeIndex_;
    int scopeDepth_ = 0;
    SegmentAssetCache& assets_;
    std::unordered_map<Uuid, std::unique_ptr<SegmentFrameReader>> readers_;
    std::vector<Uuid> lru_;
    /// The index the open readers were last checked against.
    const SegmentIndex* checkedIndex_ = nullptr;
};

}  // namespace velmorant
