/*
 * Looks each frame up in the source's ring first and turns to the segment index only when the ring
 * has no answer. `readers_` owns the open readers and `lru_` orders the same segment ids for
 * eviction, so the two must change together. A lookup may open, reorder or close readers without
 * taking a lock.
 */
#include "replay/FrameLocator.h"

#include <algorithm>
#include <unordered_set>

namespace velmorant {

FrameLocator::FrameLocator(std::shared_ptr<FrameSource> source, SegmentAssetCache& assets)
    : source_(std::move(source)), assets_(assets) {}

FrameLocator::Scope::Scope(FrameLocator& locator) : locator_(locator) {
    if (locator_.scopeDepth_++ == 0) locator_.scopeIndex_ = locator_.source_->index();
}

FrameLocator::Scope::~Scope() {
    if (--locator_.scopeDepth_ == 0) locator_.scopeIndex_.reset();
}

std::shared_ptr<const SegmentIndex> FrameLocator::index() const {
    // The depth decides, not the pointer: a scope begun with no index published keeps answering
    // null instead of loading again.
    return scopeDepth_ > 0 ? scopeIndex_ : source_->index();
}

std::optional<FrameRange> FrameLocator::availableRange() const {
    std::optional<FrameRange> ring = source_->ringRange();
    std::optional<FrameRange> files;
    if (auto index = this->index()) {
        auto oldest = index->oldestFrame();
        auto newest = index->newestFrame();
        if (oldest && newest && *newest >= *oldest) files = FrameRange{*oldest, *newest};
    }
    // The union may span a gap: ring 900…1000 and files 100…880 give 100…1000, though neither
    // holds 881…899.
    if (ring && files)
        return FrameRange{std::min(ring->lowerBound, files->lowerBound), std::max(ring->upperBound, files->upperBound)};
    return ring ? ring : files;
}

std::optional<int64_t> FrameLocator::newestFrame() const {
    if (auto ring = source_->ringRange()) return ring->upperBound;
    if (auto index = this->index()) return index->newestFrame();
    return std::nullopt;
}

std::optional<EncodedSample> FrameLocator::sample(int64_t n) {
    if (auto fromRing = source_->ringSample(n)) return fromRing;
    auto index = this->index();
    if (!index) return std::nullopt;
    if (index.get() != checkedIndex_) {
        closeReadersOutside(*index);
        checkedIndex_ = index.get();
    }
    // `segment` points into the index, which the local `index` keeps alive until the return.
    const RecordingSegment* segment = index->segment(n);
    // A frame the segment lists as missing is a gap: never looked for in the file.
    if (!segment || segment->state != RecordingSegment::State::complete || !segment->holds(n)) return std::nullopt;

    auto found = readers_.find(segment->id);
    if (found == readers_.end()) {
        found = readers_.emplace(segment->id, std::make_unique<SegmentFrameReader>(*segment, assets_)).first;
        lru_.push_back(segment->id);
        // With A, B, C, D open, adding E closes A and leaves B, C, D, E. The new id is at the
        // back, so it is not the one evicted, and erasing another entry leaves `found` valid.
        if (lru_.size() > maxReaders) {
            Uuid oldest = lru_.front();
            lru_.erase(lru_.begin());
            if (auto it = readers_.find(oldest); it != readers_.end()) {
                it->second->close();
                readers_.erase(it);
            }
        }
    }
    // Repeated reads from one segment skip the linear search; `lru_` is not empty here, since the
    // segment has a reader.
    if (lru_.back() != segment->id) {
        std::erase(lru_, segment->id);
        lru_.push_back(segment->id);
    }
    return found->second->sample(n);
}

std::vector<EncodedSample> FrameLocator::decodingRun(int64_t forFrame) {
    Scope scope(*this);  // one index for the whole run
    auto wanted = sample(forFrame);
    if (!wanted) return {};
    // Collected newest first, then reversed. For frame 1000 with 998 absent and 997 a key frame,
    // it gathers 1000, 999, 997 and returns 997, 999, 1000.
    std::vector<EncodedSample> run{std::move(*wanted)};
    // Frame numbers may have holes where capture dropped pictures; the stream itself has none.
    for (int64_t f = forFrame - 1; !run.back().keyFrame && f > forFrame - maxRunLength; --f)
        if (auto earlier = sample(f)) run.push_back(std::move(*earlier));
    std::reverse(run.begin(), run.end());
    return run;
}

void FrameLocator::closeAll() {
    for (auto& [id, reader] : readers_) reader->close();
    readers_.clear();
    lru_.clear();
    checkedIndex_ = nullptr;
}

void FrameLocator::closeReadersOutside(const SegmentIndex& index) {
    if (readers_.empty()) return;
    std::unordered_set<Uuid> listed;
    for (const RecordingSegment& segment : index.segments) listed.insert(segment.id);
    // Walking `lru_` reaches every open reader, as both containers hold the same ids.
    std::erase_if(lru_, [&](const Uuid& id) {
        if (listed.contains(id)) return false;
        if (auto it = readers_.find(id); it != readers_.end()) {
            it->second->close();
            readers_.erase(it);
        }
        return true;
    });
}

const SegmentFrameReader* FrameLocator::reader(const Uuid& segment) const {
    auto it = readers_.find(segment);
    return it == readers_.end() ? nullptr : it->second.get();
}

}  // namespace velmorant
