// "file://" URL texts of segment files as the index stores them.
#include "FuzzTarget.h"
#include "base/FileUrl.h"

using namespace velmorant;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto path = FileUrl::toPath(fuzz::text(data, size));
    if (!path) return 0;
    fuzz::expect(path->is_absolute(), "a file URL read as a relative path");
    fuzz::expect(FileUrl::toPath(FileUrl::fromPath(*path)) == path, "a file URL does not read back as written");
    return 0;
}
