/*
 * Translates AMF0 values to bytes and back, and implements the value type's accessors, comparison
 * and description. Encoding appends to one buffer and recurses through `encode` and
 * `appendProperties` for nested values. Decoding moves a single position through the input, with
 * `value` and `properties` calling each other under a depth limit. Unreadable data is not reported
 * as an error: the decoder stops and the values read before it are returned.
 */
#include "streaming/AMF0.h"

#include <bit>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "ingest/srt/SRTUnicode.h"

namespace velmorant {

namespace {

// The byte in front of each value that tells its type. The decoder treats a marker not listed here
// as unreadable, which ends the decoding.
enum Marker : uint8_t {
    numberMarker = 0x00,
    booleanMarker = 0x01,
    stringMarker = 0x02,
    objectMarker = 0x03,
    nullMarker = 0x05,
    undefinedMarker = 0x06,
    ecmaArrayMarker = 0x08,
    strictArrayMarker = 0x0A,
    dateMarker = 0x0B,
    longStringMarker = 0x0C,
};
// An empty key (length 0 in two bytes) followed by the end marker 0x09.
constexpr std::array<uint8_t, 3> objectEnd{0x00, 0x00, 0x09};

// High byte first: 300 becomes 01 2C.
void appendUInt16(Bytes& bytes, size_t value) {
    bytes.push_back(uint8_t(value >> 8));
    bytes.push_back(uint8_t(value));
}

void appendText(Bytes& bytes, std::string_view text) { bytes.insert(bytes.end(), text.begin(), text.end()); }

// Keys carry a length but no type marker; only the values have one. An empty list writes just the
// three end bytes.
void appendProperties(const AMF0Value::Properties& pairs, Bytes& into) {
    for (const AMF0Property& pair : pairs) {
        appendUInt16(into, pair.key.size());
        appendText(into, pair.key);
        AMF0::encode(pair.value, into);
    }
    append(into, objectEnd);
}

// Reads values from a buffer; every read checks the bytes left first, and none allocates
// more than the bytes it has already seen can fill.
class Decoder {
public:
    explicit Decoder(ByteView bytes) : bytes_(bytes) {}

    // The position can lie beyond the end after a shortened date, hence `>=` and not `==`.
    bool atEnd() const { return position_ >= bytes_.size(); }

    // Reads one value with everything nested in it. On failure the position returns to the value's
    // marker and nothing of a partly read container is kept. The depth is 0 at the top and grows
    // by one per container, which keeps nested data from deepening the call stack without limit.
    std::optional<AMF0Value> value(int depth) {
        if (depth > AMF0::maximumDepth || atEnd()) return std::nullopt;
        const size_t start = position_;
        const uint8_t marker = bytes_[position_++];
        std::optional<AMF0Value> result;
        switch (marker) {
        case numberMarker:
            // The eight bytes are the bit pattern of an IEEE double: 3F F0 followed by six zero
            // bytes reads as 1.0.
            if (auto bits = uint64(8)) result = AMF0Value::number(std::bit_cast<double>(*bits));
            break;
        case booleanMarker:
            // Any non-zero byte is true, so a 2 reads as true and would be encoded again as 1.
            if (auto b = uint64(1)) result = AMF0Value::boolean(*b != 0);
            break;
        case stringMarker:
            if (auto length = uint64(2)) result = text(*length);
            break;
        // Long and short strings give the same kind of value; which marker was used is not kept,
        // and `encode` chooses anew by length.
        case longStringMarker:
            if (auto length = uint64(4)) result = text(*length);
            break;
        case objectMarker:
            if (auto pairs = properties(depth + 1)) result = AMF0Value::object(std::move(*pairs));
            break;
        case ecmaArrayMarker:
            // The count is read and ignored: the pairs end at the end marker.
            if (uint64(4))
                if (auto pairs = properties(depth + 1)) result = AMF0Value::ecmaArray(std::move(*pairs));
            break;
        case strictArrayMarker:
            if (auto count = uint64(4)) {
                // No reservation by the count: each element needs at least one byte, so a
                // count larger than the data ends with the data.
                std::vector<AMF0Value> elements;
                bool complete = true;
                for (uint64_t i = 0; i < *count; ++i) {
                    auto element = value(depth + 1);
                    if (!element) {
                        complete = false;
                        break;
                    }
                    elements.push_back(std::move(*element));
                }
                if (complete) result = AMF0Value::strictArray(std::move(elements));
            }
            break;
        case nullMarker:
            result = AMF0Value::null();
            break;
        case undefinedMarker:
            result = AMF0Value::undefined();
            break;
        // The 11 bytes are the marker, an eight-byte time and a two-byte time zone.
        case dateMarker:
            // A date reads as 0 without its content; a short one still reads, and the
            // position past the end stops the decoding.
            position_ = start + 11;
            result = AMF0Value::number(0);
            break;
        default:
            break;
        }
        if (!result) position_ = start;
        return result;
    }

private:
    // Reads `count` bytes, at most 8, as a big-endian number, or moves nothing when too few are
    // left.
    std::optional<uint64_t> uint64(size_t count) {
        // Inside a container, a short date can leave the position past the end. With 5 bytes and
        // position 11 the `min` gives 5 - 5 = 0 left; a plain subtraction would wrap to a huge
        // number and let the read through.
        if (bytes_.size() - std::min(position_, bytes_.size()) < count) return std::nullopt;
        uint64_t value = 0;
        // For 01 2C the value goes from 1 to 1 × 256 + 44 = 300.
        for (size_t i = 0; i < count; ++i) value = value << 8 | bytes_[position_ + i];
        position_ += count;
        return value;
    }

    std::optional<AMF0Value> text(uint64_t length) {
        auto view = textBytes(length);
        if (!view) return std::nullopt;
        return AMF0Value::string(SRT::decodeUTF8(*view));
    }

    std::optional<ByteView> textBytes(uint64_t length) {
        // No `min` is needed: each caller has just read the length with `uint64`, whose success
        // proves that the position is within the data.
        if (bytes_.size() - position_ < length) return std::nullopt;
        // The view points into the input and copies nothing, so a large announced length costs no
        // memory.
        ByteView view = bytes_.subspan(position_, size_t(length));
        position_ += size_t(length);
        return view;
    }

    // `depth` is that of the values inside, already raised by the caller. Pairs keep their order,
    // and duplicate keys are all kept.
    std::optional<AMF0Value::Properties> properties(int depth) {
        AMF0Value::Properties pairs;
        for (;;) {
            auto keyLength = uint64(2);
            if (!keyLength) return std::nullopt;
            // Length 0 never starts a property: it must be followed by 0x09, and anything else
            // makes the whole container unreadable.
            if (*keyLength == 0) {
                auto end = uint64(1);
                if (!end || *end != 0x09) return std::nullopt;
                return pairs;
            }
            auto key = textBytes(*keyLength);
            if (!key) return std::nullopt;
            // `this->` is needed because the new variable hides the method of the same name.
            auto value = this->value(depth);
            if (!value) return std::nullopt;
            pairs.push_back({SRT::decodeUTF8(*key), std::move(*value)});
        }
    }

    ByteView bytes_;
    size_t position_ = 0;
};

std::string describePairs(const AMF0Value::Properties& pairs) {
    std::string out;
    for (const AMF0Property& pair : pairs) {
        if (!out.empty()) out += ", ";
        out += pair.key + ": " + pair.value.description();
    }
    return out;
}

}  // namespace

// Objects and ECMA arrays hold the same pairs; the separate wrapper types are what tells them
// apart in the storage.
AMF0Value AMF0Value::object(Properties pairs) { return AMF0Value(Storage(ObjectPairs{std::move(pairs)})); }
AMF0Value AMF0Value::ecmaArray(Properties pairs) { return AMF0Value(Storage(EcmaPairs{std::move(pairs)})); }
AMF0Value AMF0Value::strictArray(std::vector<AMF0Value> elements) {
    // The alternative is chosen by index, so the order of the storage's alternatives must match
    // the numbering of `Kind`.
    return AMF0Value(Storage(std::in_place_index<size_t(Kind::strictArray)>, std::move(elements)));
}

// Other kinds get a shared empty list, so callers can loop or look up a key without asking for the
// kind first.
const AMF0Value::Properties& AMF0Value::pairs() const {
    static const Properties none;
    if (auto* object = std::get_if<ObjectPairs>(&value_)) return object->pairs;
    if (auto* array = std::get_if<EcmaPairs>(&value_)) return array->pairs;
    return none;
}

const std::vector<AMF0Value>& AMF0Value::elements() const {
    static const std::vector<AMF0Value> none;
    if (auto* elements = std::get_if<std::vector<AMF0Value>>(&value_)) return *elements;
    return none;
}

// The first of several equal keys wins. The pointer leads into this value and must not be used
// after the value is changed or destroyed; it is null for a missing key or a kind without pairs.
const AMF0Value* AMF0Value::operator[](std::string_view key) const {
    for (const AMF0Property& pair : pairs())
        if (pair.key == key) return &pair.value;
    return nullptr;
}

bool AMF0Value::operator==(const AMF0Value& other) const {
    // An object never equals an ECMA array, even with the same pairs. After this test both sides
    // can be read with the same accessor.
    if (kind() != other.kind()) return false;
    switch (kind()) {
    // Compared as doubles: 0.0 equals -0.0, and a NaN differs even from itself.
    case Kind::number: return numberValue() == other.numberValue();
    case Kind::boolean: return boolValue() == other.boolValue();
    case Kind::string: return stringValue() == other.stringValue();
    case Kind::object:
    case Kind::ecmaArray: return pairs() == other.pairs();
    case Kind::strictArray: return elements() == other.elements();
    case Kind::null:
    case Kind::undefined: return true;
    }
    return false;
}

// Nested values are described recursively, for example `object{app: string("live")}`. Text is
// inserted as it is, without escaping quotes.
std::string AMF0Value::description() const {
    switch (kind()) {
    case Kind::number: return fmt::format("number({})", numberValue());
    case Kind::boolean: return boolValue() ? "bool(true)" : "bool(false)";
    case Kind::string: return fmt::format("string(\"{}\")", stringValue());
    case Kind::object: return "object{" + describePairs(pairs()) + "}";
    case Kind::ecmaArray: return "ecmaArray{" + describePairs(pairs()) + "}";
    case Kind::strictArray: {
        std::string out;
        for (const AMF0Value& element : elements()) out += (out.empty() ? "" : ", ") + element.description();
        return "strictArray[" + out + "]";
    }
    case Kind::null: return "null";
    case Kind::undefined: return "undefined";
    }
    return {};
}

namespace AMF0 {

Bytes encode(const std::vector<AMF0Value>& values) {
    Bytes out;
    for (const AMF0Value& value : values) encode(value, out);
    return out;
}

void encode(const AMF0Value& value, Bytes& into) {
    switch (value.kind()) {
    case AMF0Value::Kind::number:
        into.push_back(numberMarker);
        // The 64-bit pattern goes out as two 32-bit halves, the high one first: 1.0 gives
        // 3FF00000, then 00000000.
        append(into, bigEndianBytes(uint32_t(std::bit_cast<uint64_t>(value.numberValue()) >> 32)));
        append(into, bigEndianBytes(uint32_t(std::bit_cast<uint64_t>(value.numberValue()))));
        break;
    case AMF0Value::Kind::boolean:
        into.push_back(booleanMarker);
        into.push_back(value.boolValue() ? 1 : 0);
        break;
    case AMF0Value::Kind::string: {
        const std::string& text = value.stringValue();
        // The limit counts bytes, not characters: 65535 still fits the two-byte length, 65536
        // takes the long form with four.
        if (text.size() <= 0xFFFF) {
            into.push_back(stringMarker);
            appendUInt16(into, text.size());
        } else {
            into.push_back(longStringMarker);
            append(into, bigEndianBytes(uint32_t(text.size())));
        }
        appendText(into, text);
        break;
    }
    case AMF0Value::Kind::object:
        into.push_back(objectMarker);
        appendProperties(value.pairs(), into);
        break;
    case AMF0Value::Kind::ecmaArray:
        into.push_back(ecmaArrayMarker);
        // The count does not replace the end marker, which `appendProperties` still writes and by
        // which the decoder finds the end.
        append(into, bigEndianBytes(uint32_t(value.pairs().size())));
        appendProperties(value.pairs(), into);
        break;
    case AMF0Value::Kind::strictArray:
        into.push_back(strictArrayMarker);
        append(into, bigEndianBytes(uint32_t(value.elements().size())));
        // A strict array has no end marker, so the count written before must match the elements
        // exactly.
        for (const AMF0Value& element : value.elements()) encode(element, into);
        break;
    case AMF0Value::Kind::null: into.push_back(nullMarker); break;
    case AMF0Value::Kind::undefined: into.push_back(undefinedMarker); break;
    }
}

// A complete number followed by a cut-off string gives one value and no sign of the rest, so
// callers must check how many values they got.
std::vector<AMF0Value> decode(ByteView bytes) {
    std::vector<AMF0Value> values;
    Decoder decoder(bytes);
    // Each value read takes at least its marker byte, so the loop ends.
    while (!decoder.atEnd()) {
        auto value = decoder.value(0);
        if (!value) break;
        values.push_back(std::move(*value));
    }
    return values;
}

}  // namespace AMF0

std::array<uint8_t, 4> bigEndianBytes(uint32_t value) {
    return {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
}

// Lowest byte first: 0x01020304 becomes 04 03 02 01, the reverse of `bigEndianBytes`.
std::array<uint8_t, 4> littleEndianBytes(uint32_t value) {
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

// The top byte is dropped: 0x01020304 becomes 02 03 04, so only values up to 0xFFFFFF survive
// whole.
std::array<uint8_t, 3> be24(uint32_t value) { return {uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)}; }

}  // namespace velmorant
