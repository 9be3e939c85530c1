#pragma once
// Which credential ids have a stream key stored. The secret store may answer slowly (it is a
// desktop service reached over the session bus), so the status tick reads this cache instead;
// it is read again from the store when the stream configuration or a key changes, and each
// key read by an operator action updates its entry. It holds whether a key is stored, never
// the key. Main thread.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace velmorant {

struct StreamPreset;

class StreamKeyCache {
public:
    /// Asks `stored` once for each credential id of `presets` and forgets the others.
    void refresh(const std::vector<StreamPreset>& presets, const std::function<bool(const std::string&)>& stored);
    /// Records what a read of `credentialID` found.
    void note(const std::string& credentialID, bool stored) { stored_[credentialID] = stored; }
    /// Whether a key was stored at the last read; false for an id never read.
    bool hasKey(const std::string& credentialID) const;

private:
    std::map<std::string, bool, std::less<>> stored_;
};

}  // namespace velmorant
