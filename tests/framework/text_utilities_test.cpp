/*
 * Checks MD5 digests and some small text conversions: integers as four bytes, shifted characters
 * and the scrambler. Results are compared with fixed values or sent back through the opposite
 * function. The damage tests treat scrambled text as a marker byte, four length bytes and then the
 * data.
 */
#include <gtest/gtest.h>

#include <set>

#include "framework/md5.h"
#include "framework/public_functions.h"

namespace vx {
namespace {

TEST(MD5, RfcTestSuite) {
    // The 62- and 80-character texts need two 64-byte blocks, since MD5 padding adds at least nine
    // bytes.
    const std::pair<const char*, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : cases) EXPECT_EQ(MD5Hex(text), digest) << '"' << text << '"';
}

TEST(MD5, PiecewiseUpdateEqualsOneShotAndFinalClearsContext) {
    const std::string text(1000, 'q');
    // Pieces just below, at and above the 64-byte block size test the buffering between calls.
    // With 333, three full pieces leave one byte for the last call.
    for (size_t piece : {1u, 55u, 56u, 63u, 64u, 65u, 333u}) {
        TMD5Context context;
        MD5Init(context);
        for (size_t i = 0; i < text.size(); i += piece) MD5Update(context, text.data() + i, std::min(piece, text.size() - i));
        EXPECT_EQ(MD5Print(MD5Final(context)), MD5Hex(text)) << piece;
        // Looks at the context as plain bytes, so one field left uncleared by MD5Final fails the
        // test.
        const auto* raw = reinterpret_cast<const uint8_t*>(&context);
        EXPECT_TRUE(std::all_of(raw, raw + sizeof context, [](uint8_t b) { return b == 0; }));
    }
}

TEST(RawStr4, RoundTripsLeastSignificantFirst) {
    EXPECT_EQ(IntToRawStr4(0x04030201), std::string("\x01\x02\x03\x04", 4));
    for (int32_t v : {0, 1, -1, 0x7FFFFFFF, int32_t(0x80000000), 123456789}) EXPECT_EQ(RawStr4ToInt(IntToRawStr4(v)), v);
    // With fewer than four bytes, the missing high ones count as zero.
    EXPECT_EQ(RawStr4ToInt("\x05"), 5);
}

TEST(ShiftChars, WrapsModulo256BothWays) {
    EXPECT_EQ(ShiftChars("AB", 1), "BC");
    // 0xFF plus 2 is 257, which wraps to 1.
    EXPECT_EQ(ShiftChars(std::string("\xFF", 1), 2), std::string("\x01", 1));
    EXPECT_EQ(ShiftChars(ShiftChars("Hello", 77), -77), "Hello");
}

TEST(Scrambler, LengthsFollowTwentyBytePaddingAndRoundTrip) {
    // Multiples of 20, zero included, grow by 5, so 20 gives 25. Other lengths are rounded up to
    // the next multiple of 20 and grow by 4, so 21 gives 40 + 4 = 44.
    const std::pair<size_t, size_t> cases[] = {{0, 5}, {5, 24}, {19, 24}, {20, 25}, {21, 44}, {39, 44}, {40, 45}};
    for (const auto& [plainLength, scrambledLength] : cases) {
        std::string plain;
        // Every third character has 150 added, so that bytes outside ASCII are covered too.
        for (size_t i = 0; i < plainLength; ++i) plain += static_cast<char>('a' + i % 26 + (i % 3 == 0 ? 150 : 0));
        const std::string s = ScrambleString(plain);
        EXPECT_EQ(s.size(), scrambledLength) << plainLength;
        EXPECT_EQ(UnscrambleString(s), plain) << plainLength;
    }
}

TEST(Scrambler, ConsecutiveScramblesStartWithDifferentRows) {
    std::set<char> markers;
    std::string previous = ScrambleString("secret");
    for (int i = 0; i < 50; ++i) {
        const std::string next = ScrambleString("secret");
        EXPECT_NE(next[0], previous[0]);
        markers.insert(next[0]);
        previous = next;
    }
    // Switching between just two rows would pass the check in the loop, so more than two markers
    // are required.
    EXPECT_GT(markers.size(), 2u);
}

TEST(Scrambler, RejectsShortOrUnknownInput) {
    EXPECT_EQ(UnscrambleString("abcde"), "");
    std::string s = ScrambleString("hello world");
    s[0] = 0;  // no row has marker 0
    EXPECT_EQ(UnscrambleString(s), "");
    std::string damaged = ScrambleString("hello");
    damaged.replace(1, 4, IntToRawStr4(100000));  // a length beyond the data reads what is there
    // Only the start is compared, because padding may follow the text once its length is wrong.
    EXPECT_EQ(UnscrambleString(damaged).substr(0, 5), "hello");
}

}  // namespace
}  // namespace vx
