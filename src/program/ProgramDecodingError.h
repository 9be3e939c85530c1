#pragma once
// Why a stored Program value could not be read. The kinds follow the decoder's own: a value of
// the wrong shape, a value of the right shape that names nothing known, or a missing member.
#include <string>

#include "base/Json.h"

namespace velmorant {

class ProgramDecodingError : public JsonDecodeError {
public:
    enum class Kind { typeMismatch, dataCorrupted, keyNotFound };
    ProgramDecodingError(Kind kind, const std::string& description) : JsonDecodeError(description), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

}  // namespace velmorant
