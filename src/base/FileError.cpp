#include "base/FileError.h"

#include <system_error>

namespace velmorant {

void throwFileError(const char* what, const std::filesystem::path& path, int err) {
    throw std::filesystem::filesystem_error(what, path, std::error_code(err, std::generic_category()));
}

}  // namespace velmorant
