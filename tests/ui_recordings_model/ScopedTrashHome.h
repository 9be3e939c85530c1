#pragma once
// Points the freedesktop Trash at a folder of the test while it lives: `XDG_DATA_HOME` holds the
// home trash, and `HOME` the same folder, so that a folder on the test's own volume counts as
// home and goes to `<folder>/Trash`, never to the machine's.
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmorant::test {

class ScopedTrashHome {
public:
    explicit ScopedTrashHome(const std::string& folder) {
        for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
            const char* old = std::getenv(name);
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            setenv(name, folder.c_str(), 1);
        }
    }
    ~ScopedTrashHome() {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    ScopedTrashHome(const ScopedTrashHome&) = delete;
    ScopedTrashHome& operator=(const ScopedTrashHome&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace velmorant::test
