// AMF0 values: the bytes written for each kind, what reads back from good and damaged input,
// equality and key lookup.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SRTTestBytes.h"
#include "streaming/AMF0.h"

namespace velmorant {
namespace {

using SRT::test::hex;

Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }
Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The innermost object is empty and each level wraps it once more, so `levels` counts the
// wrappers: 0 gives one empty object, 32 gives 33 objects in all.
AMF0Value nestedObjects(int levels) {
    AMF0Value value = AMF0Value::object({});
    for (int i = 0; i < levels; ++i) value = AMF0Value::object({{"n", value}});
    return value;
}

TEST(AMF0, EncodesEachKind) {
    // A string is marker 02, a 16-bit length and the text without a terminator; a number is marker
    // 00 and a big-endian double, where 1.0 is 3FF0000000000000.
    EXPECT_EQ(AMF0::encode({AMF0Value::string("connect"), AMF0Value::number(1)}),
              concat({hex("02 0007"), text("connect"), hex("00 3FF0000000000000")}));
    // The end of an object is an empty key (length 0000) followed by 09, so even an object without
    // properties takes four bytes.
    EXPECT_EQ(AMF0::encode({AMF0Value::object({})}), hex("03 000009"));
    // An ECMA array adds a 32-bit count after its marker but still closes with the same three end
    // bytes.
    EXPECT_EQ(AMF0::encode({AMF0Value::ecmaArray({})}), hex("08 00000000 000009"));
    EXPECT_EQ(AMF0::encode({AMF0Value::boolean(true), AMF0Value::boolean(false), AMF0Value::null(),
                            AMF0Value::undefined()}),
              hex("0101 0100 05 06"));
    // A strict array has no end marker: its count of 2 alone tells a reader where it stops.
    EXPECT_EQ(AMF0::encode({AMF0Value::strictArray({AMF0Value::null(), AMF0Value::number(0)})}),
              hex("0A 00000002 05 00 0000000000000000"));
    // Properties: 16-bit key length in UTF-8 bytes, the key without marker, the value.
    EXPECT_EQ(AMF0::encode({AMF0Value::ecmaArray({{"\xC3\xA9", AMF0Value::null()}, {"a", AMF0Value::boolean(true)}})}),
              hex("08 00000002 0002 C3A9 05 0001 61 0101 000009"));
    EXPECT_TRUE(AMF0::encode({}).empty());
}

TEST(AMF0, LongTextsSwitchToTheLongStringMarkerPast65535Bytes) {
    // 65,535 is FFFF, the largest length a 16-bit field can hold, so the header is still one
    // marker byte and two length bytes.
    const Bytes exact = AMF0::encode({AMF0Value::string(std::string(65'535, 'x'))});
    ASSERT_EQ(exact.size(), 3u + 65'535);
    EXPECT_EQ(Bytes(exact.begin(), exact.begin() + 3), hex("02 FFFF"));
    // One byte more needs the 32-bit length 00010000, which makes the header five bytes.
    const Bytes longer = AMF0::encode({AMF0Value::string(std::string(65'536, 'x'))});
    ASSERT_EQ(longer.size(), 5u + 65'536);
    EXPECT_EQ(Bytes(longer.begin(), longer.begin() + 5), hex("0C 00010000"));
    // Both read back as the same kind.
    EXPECT_EQ(AMF0::decode(longer), std::vector{AMF0Value::string(std::string(65'536, 'x'))});
}

TEST(AMF0, DecodesWhatItCanAndStopsAtTheFirstUnreadableValue) {
    const AMF0Value two[] = {AMF0Value::string("ab"), AMF0Value::number(2)};
    // `values` holds the complete top-level values ahead of the first unreadable one. A container
    // that fails part way adds nothing, not even the elements already read from it.
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<AMF0Value> values;
    };
    // A date is eight bytes of double and two of time zone, and reads as a plain number. With its
    // ten bytes present the following 05 is read as null; with only three bytes left it still
    // gives 0, but decoding ends there. In the last row the byte FF becomes U+FFFD (EF BF BD), and
    // the literal is split before "b" because b is a hex digit and would otherwise join the \xBD
    // escape.
    const Case cases[] = {
        {"empty object", hex("03 000009"), {AMF0Value::object({})}},
        {"wrong end marker", hex("03 000008"), {}},
        {"object cut short", hex("03 00"), {}},
        {"object without its end byte", hex("03 0000"), {}},
        {"text length past the data", concat({hex("02 0005"), text("ab")}), {}},
        {"long text length past the data", concat({hex("0C 00000005"), text("ab")}), {}},
        {"number cut short", hex("00 3FF000"), {}},
        {"boolean without its byte", hex("01"), {}},
        {"two values then an unknown marker", concat({AMF0::encode({two[0], two[1]}), hex("07")}), {two[0], two[1]}},
        {"unknown markers", hex("04"), {}},
        {"reference marker", hex("09"), {}},
        {"marker 0x0D", hex("0D"), {}},
        {"ecma array count ignored", hex("08 00000007 0001 61 05 000009"),
         {AMF0Value::ecmaArray({{"a", AMF0Value::null()}})}},
        {"ecma array count of 0xFFFFFFFF", hex("08 FFFFFFFF 000009"), {AMF0Value::ecmaArray({})}},
        {"strict array with an unreadable element", hex("0A 00000002 05 07"), {}},
        {"strict array count of 0xFFFFFFFF", hex("0A FFFFFFFF 05 05 05"), {}},
        {"strict array count cut short", hex("0A 0000"), {}},
        {"date then a value", hex("0B 0000000000000000 0000 05"), {AMF0Value::number(0), AMF0Value::null()}},
        {"short date ends the decoding", hex("0B 0000 05"), {AMF0Value::number(0)}},
        {"property key past the data", hex("03 0009 6162"), {}},
        {"property without a value", hex("03 0001 61"), {}},
        {"true for any non-zero byte", hex("0102"), {AMF0Value::boolean(true)}},
        {"invalid UTF-8 repaired", hex("02 0003 61FF62"), {AMF0Value::string("a\xEF\xBF\xBD" "b")}},
    };
    for (const Case& c : cases) EXPECT_EQ(AMF0::decode(c.bytes), c.values) << c.name;
}

TEST(AMF0, ReadsThirtyTwoNestedLevelsButNotThirtyThree) {
    // Thirty-two wrappers around the innermost object are the deepest nesting that still reads
    // back whole.
    const AMF0Value deepest = nestedObjects(32);
    EXPECT_EQ(AMF0::decode(AMF0::encode({deepest})), std::vector{deepest});
    // The null after the deep object is readable by itself, so an empty result shows that decoding
    // stops at the failure and does not resume behind it.
    const Bytes tooDeep = AMF0::encode({nestedObjects(33), AMF0Value::null()});
    EXPECT_TRUE(AMF0::decode(tooDeep).empty());
    // Arrays count as levels too.
    AMF0Value arrays = AMF0Value::strictArray({});
    // This is the same limit as for objects: 33 wrappers around an empty array are one too many.
    for (int i = 0; i < 33; ++i) arrays = AMF0Value::strictArray({arrays});
    EXPECT_TRUE(AMF0::decode(AMF0::encode({arrays})).empty());
}

TEST(AMF0, RoundTripsEveryKind) {
    // "width" appears twice on purpose: both pairs must survive in their order, which a map keyed
    // by name would not allow. Numbers travel as all eight bytes of the double, so even 59.94 and
    // 29.97 compare exactly equal afterwards.
    const std::vector<AMF0Value> values = {
        AMF0Value::string("@setDataFrame"),
        AMF0Value::ecmaArray({{"width", AMF0Value::number(1920)},
                              {"framerate", AMF0Value::number(59.94)},
                              {"stereo", AMF0Value::boolean(true)},
                              {"encoder", AMF0Value::string("Velmorant")},
                              {"list", AMF0Value::strictArray({AMF0Value::number(29.97), AMF0Value::undefined()})},
                              {"width", AMF0Value::number(1280)}}),
        AMF0Value::null(),
        AMF0Value::number(-0.5),
    };
    EXPECT_EQ(AMF0::decode(AMF0::encode(values)), values);
}

TEST(AMF0, EqualityFollowsKindsAndFloatingPointRules) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN is unequal to itself, so a decoded NaN can't be checked by comparing values.
    EXPECT_NE(AMF0Value::number(nan), AMF0Value::number(nan));
    // The two zeros differ in their sign bit, so equality here compares numbers, not encoded
    // bytes.
    EXPECT_EQ(AMF0Value::number(0.0), AMF0Value::number(-0.0));
    const AMF0Value::Properties pairs = {{"a", AMF0Value::number(1)}};
    // Identical pairs are not enough, since the container kind is part of the value.
    EXPECT_NE(AMF0Value::object(pairs), AMF0Value::ecmaArray(pairs));
    EXPECT_EQ(AMF0Value::object(pairs), AMF0Value::object(pairs));
    // Order matters.
    EXPECT_NE(AMF0Value::object({{"a", AMF0Value::null()}, {"b", AMF0Value::null()}}),
              AMF0Value::object({{"b", AMF0Value::null()}, {"a", AMF0Value::null()}}));
    EXPECT_NE(AMF0Value::null(), AMF0Value::undefined());
    EXPECT_NE(AMF0Value::number(1), AMF0Value::boolean(true));
    // The NaN rule reaches through containers, because arrays are compared element by element.
    EXPECT_NE(AMF0Value::strictArray({AMF0Value::number(nan)}), AMF0Value::strictArray({AMF0Value::number(nan)}));
}

// Lookup returns a pointer, null when the key is absent, so callers must test it before use. With
// duplicate keys the earlier pair wins, although both stay stored.
TEST(AMF0, KeyLookupFindsTheFirstPairOnObjectsOnly) {
    const AMF0Value::Properties pairs = {{"code", AMF0Value::string("first")}, {"code", AMF0Value::string("second")}};
    for (const AMF0Value& container : {AMF0Value::object(pairs), AMF0Value::ecmaArray(pairs)}) {
        // ASSERT rather than EXPECT, because the next line dereferences the pointer.
        ASSERT_NE(container["code"], nullptr);
        EXPECT_EQ(*container["code"], AMF0Value::string("first"));
        EXPECT_EQ(container["missing"], nullptr);
    }
    // Holding the text "code" as an element or as the string itself does not make it a key, so
    // both lookups give null.
    EXPECT_EQ(AMF0Value::strictArray({AMF0Value::string("code")})["code"], nullptr);
    EXPECT_EQ(AMF0Value::string("code")["code"], nullptr);
}

TEST(AMF0, ByteHelpers) {
    EXPECT_EQ(bigEndianBytes(0x01020304), (std::array<uint8_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(littleEndianBytes(0x01020304), (std::array<uint8_t, 4>{4, 3, 2, 1}));
    // Only the low 24 bits are written: the top byte AA disappears.
    EXPECT_EQ(be24(0xAA010203), (std::array<uint8_t, 3>{1, 2, 3}));
}

}  // namespace
}  // namespace velmorant
