#pragma once
// A file size as the file manager shows it. Stateless; callable from any thread.
#include <cstdint>
#include <string>

namespace velmorant::UIFormat {

/// Decimal units: "512 bytes", "4.1 MB", "1.2 GB", "12 GB" (one decimal below 10 unless whole,
/// rounded half away from zero; C-locale digits). Negative counts as 0.
std::string byteCount(int64_t bytes);

}  // namespace velmorant::UIFormat
