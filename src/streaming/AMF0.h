#pragma once
// Action Message Format version 0: the value model, the encoder and the decoder of RTMP
// commands and stream metadata. Only the types this system sends or reads are modelled; the
// decoder takes any bytes and gives the values it could read from the start, never failing as
// a whole and never sizing memory by a count it read.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace velmorant {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

struct AMF0Property;

/// One AMF0 value. An immutable value type: copying copies the whole tree.
class AMF0Value {
public:
    enum class Kind : uint8_t { number, boolean, string, object, ecmaArray, strictArray, null, undefined };
    using Properties = std::vector<AMF0Property>;

    // Everything that builds the variant is defined after `AMF0Property`, once it is complete:
    // the variant holds vectors of it.
    AMF0Value();

    static AMF0Value number(double value);
    static AMF0Value boolean(bool value);
    static AMF0Value string(std::string value);
    static AMF0Value object(Properties pairs);
    static AMF0Value ecmaArray(Properties pairs);
    static AMF0Value strictArray(std::vector<AMF0Value> elements);
    static AMF0Value null();
    static AMF0Value undefined();

    Kind kind() const { return Kind(value_.index()); }
    bool isNumber() const { return kind() == Kind::number; }
    bool isString() const { return kind() == Kind::string; }
    /// The payload of a `number`, `boolean` or `string`; the caller checks the kind first.
    double numberValue() const { return std::get<double>(value_); }
    bool boolValue() const { return std::get<bool>(value_); }
    const std::string& stringValue() const { return std::get<std::string>(value_); }
    /// The pairs of an `object` or `ecmaArray` (empty for every other kind), in order.
    const Properties& pairs() const;
    /// The elements of a `strictArray` (empty for every other kind).
    const std::vector<AMF0Value>& elements() const;

    /// The value of the first pair whose key is `key`, for an `object` or `ecmaArray`;
    /// null for every other kind or when no key matches.
    const AMF0Value* operator[](std::string_view key) const;

    /// Same kind and equal payloads; numbers compare as doubles (a NaN equals nothing).
    bool operator==(const AMF0Value& other) const;

    /// A short readable form for debug log lines, e.g. `number(1)` or `string("_result")`.
    std::string description() const;

private:
    struct ObjectPairs { Properties pairs; };
    struct EcmaPairs { Properties pairs; };
    struct Null {};
    struct Undefined {};
    // The alternatives' order is `Kind`'s.
    using Storage = std::variant<double, bool, std::string, ObjectPairs, EcmaPairs, std::vector<AMF0Value>, Null, Undefined>;

    explicit AMF0Value(Storage value);

    Storage value_;
};

struct AMF0Property {
    std::string key;
    AMF0Value value;
    bool operator==(const AMF0Property& other) const { return key == other.key && value == other.value; }
};

inline AMF0Value::AMF0Value(Storage value) : value_(std::move(value)) {}
inline AMF0Value::AMF0Value() : value_(Null{}) {}
inline AMF0Value AMF0Value::number(double value) { return AMF0Value(Storage(std::in_place_type<double>, value)); }
inline AMF0Value AMF0Value::boolean(bool value) { return AMF0Value(Storage(std::in_place_type<bool>, value)); }
inline AMF0Value AMF0Value::string(std::string value) {
    return AMF0Value(Storage(std::in_place_type<std::string>, std::move(value)));
}
inline AMF0Value AMF0Value::null() { return AMF0Value(Storage(Null{})); }
inline AMF0Value AMF0Value::undefined() { return AMF0Value(Storage(Undefined{})); }

namespace AMF0 {
/// The encodings of `values` one after another.
Bytes encode(const std::vector<AMF0Value>& values);
/// Appends the encoding of one value.
void encode(const AMF0Value& value, Bytes& into);
/// The values read from the start of `bytes` until it ends or a value cannot be read.
/// Takes any input (a fuzz entry point).
std::vector<AMF0Value> decode(ByteView bytes);
/// Objects nested deeper than this (counting the top level as 0) cannot be read.
inline constexpr int maximumDepth = 32;
}  // namespace AMF0

/// `value` as 4 bytes, most significant first.
std::array<uint8_t, 4> bigEndianBytes(uint32_t value);
/// `value` as 4 bytes, least significant first.
std::array<uint8_t, 4> littleEndianBytes(uint32_t value);
/// The low 24 bits of `value` as 3 bytes, most significant first.
std::array<uint8_t, 3> be24(uint32_t value);

/// Appends a fixed group of bytes (one of the helpers above) to a buffer.
template <size_t N>
void append(Bytes& bytes, const std::array<uint8_t, N>& group) {
    bytes.insert(bytes.end(), group.begin(), group.end());
}

}  // namespace velmorant
