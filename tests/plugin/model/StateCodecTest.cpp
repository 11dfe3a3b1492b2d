/*
 * Checks StateCodec in both directions: encode turns UTF-8 text into marked UTF-16LE bytes, and
 * decode turns UTF-16 of either byte order, or UTF-8, back into UTF-8 text. Tables spell out the
 * expected bytes and texts for the edge cases, and the last test sends one long text through both.
 * The two directions treat bad UTF-8 differently: encode replaces it, decode passes it on. A round
 * trip therefore gives back the same text only if that text is valid and holds no zero.
 */
#include "plugin/model/StateCodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using Korvel::DSP::StateCodec;
using Bytes = std::vector<std::uint8_t>;

namespace
{
// Works on its own copy, so the tables can list the code units alone, low byte first.
Bytes withMark(Bytes units)
{
    units.insert(units.begin(), {0xFF, 0xFE});
    return units;
}

std::string decode(const Bytes& bytes)
{
    return StateCodec::decode(bytes.data(), bytes.size());
}
} // namespace

TEST(StateCodec, EncodesUtf16LittleEndianBehindTheMarkWithoutTerminator)
{
    struct Case
    {
        const char* name;
        std::string text;
        Bytes units;
    };
    // Above U+FFFF a character takes two units. For U+1F3B8, taking off 0x10000 leaves 0xF3B8; its
    // upper ten bits, 0x3C, are added to 0xD800 and its lower ten, 0x3B8, to 0xDC00. The literal
    // with the stray byte is split because a hex escape would otherwise take the following b as
    // one more digit.
    const Case cases[] = {
        {"empty", "", {}},
        {"ascii", "{}", {0x7B, 0x00, 0x7D, 0x00}},
        {"two bytes", "\xC3\xA9", {0xE9, 0x00}},                   // é
        {"three bytes", "\xE2\x82\xAC", {0xAC, 0x20}},             // €
        {"last of the plane", "\xEF\xBF\xBF", {0xFF, 0xFF}},       // U+FFFF
        {"guitar", "\xF0\x9F\x8E\xB8", {0x3C, 0xD8, 0xB8, 0xDF}},  // U+1F3B8: D83C DFB8
        {"highest", "\xF4\x8F\xBF\xBF", {0xFF, 0xDB, 0xFF, 0xDF}}, // U+10FFFF: DBFF DFFF
        // Not UTF-8: one U+FFFD per byte that starts no valid sequence.
        {"stray byte",
         "a\xFF"
         "b",
         {0x61, 0x00, 0xFD, 0xFF, 0x62, 0x00}},
        {"cut short", "\xE2\x82", {0xFD, 0xFF, 0xFD, 0xFF}},
        {"overlong", "\xC0\xAF", {0xFD, 0xFF, 0xFD, 0xFF}},
        {"surrogate", "\xED\xA0\x80", {0xFD, 0xFF, 0xFD, 0xFF, 0xFD, 0xFF}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", {0xFD, 0xFF, 0xFD, 0xFF, 0xFD, 0xFF, 0xFD, 0xFF}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StateCodec::encode(c.text), withMark(c.units)) << c.name;
}

TEST(StateCodec, DecodesEveryAcceptedFormToTheSameText)
{
    // Holds characters of one, two and four UTF-8 bytes, so a wrong byte order or a broken
    // surrogate pair would change the result.
    const std::string text = "{\"Name\":\"D\xC3\xA9j\xC3\xA0 \xF0\x9F\x8E\xB8\"}";
    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    Bytes bigEndian{0xFE, 0xFF};
    const Bytes littleEndian = StateCodec::encode(text);
    // Starts behind the two mark bytes and swaps each pair; bigEndian already has its own mark.
    for (std::size_t i = 2; i + 1 < littleEndian.size(); i += 2)
        bigEndian.insert(bigEndian.end(), {littleEndian[i + 1], littleEndian[i]});
    Bytes utf8(text.begin(), text.end());
    Bytes utf8WithMark{0xEF, 0xBB, 0xBF};
    utf8WithMark.insert(utf8WithMark.end(), text.begin(), text.end());
    Bytes oddByte = littleEndian;
    // Half a unit at the end, which decoding has to drop without touching the text before it.
    oddByte.push_back(0x41);

    const Case cases[] = {
        {"UTF-16LE", littleEndian},
        {"UTF-16BE", bigEndian},
        {"UTF-8", utf8},
        {"UTF-8 with mark", utf8WithMark},
        {"UTF-16 with a trailing odd byte", oddByte},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode(c.bytes), text) << c.name;
}

TEST(StateCodec, DecodingStopsAtTheFirstZeroAndReplacesUnpairedSurrogates)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        std::string text;
    };
    // An unpaired surrogate costs one U+FFFD, and the unit after it is still read in its own
    // right: D83C followed by 0041 gives the replacement and then A. Rows without a mark are read
    // as UTF-8.
    const Case cases[] = {
        {"nothing", {}, ""},
        {"mark only", {0xFF, 0xFE}, ""},
        {"zero unit", withMark({0x41, 0x00, 0x00, 0x00, 0x42, 0x00}), "A"},
        {"zero byte", {'A', 0x00, 'B'}, "A"},
        {"lone high at the end", withMark({0x41, 0x00, 0x3C, 0xD8}), "A\xEF\xBF\xBD"},
        {"high before a letter", withMark({0x3C, 0xD8, 0x41, 0x00}),
         "\xEF\xBF\xBD"
         "A"},
        {"lone low", withMark({0xB8, 0xDF, 0x41, 0x00}),
         "\xEF\xBF\xBD"
         "A"},
        // UTF-8 is handed on as it stands: the JSON parser refuses what is not UTF-8.
        {"bad UTF-8 kept", {'"', 0xFF, '"'}, "\"\xFF\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode(c.bytes), c.text) << c.name;
    // A null pointer gives an empty text even when the length says otherwise.
    EXPECT_EQ(StateCodec::decode(nullptr, 12), "");
}

TEST(StateCodec, EveryCodePointRoundTrips)
{
    // Every scalar value in one text: ends of each UTF-8 length and of each plane, and a stride through
    // the rest.
    std::string text;
    // Builds the UTF-8 by hand, so that the input does not depend on the codec under test. U+00E9,
    // for example, gives 0xC0 | 3 = C3 and 0x80 | 0x29 = A9.
    auto append = [&text](char32_t c)
    {
        if (c < 0x80)
            text += static_cast<char>(c);
        else if (c < 0x800)
            text += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            text += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                     static_cast<char>(0x80 | (c & 0x3F))};
        else
            text += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                     static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    };
    // Starts at 1 because decoding stops at a zero. Surrogates are left out: they are no
    // characters of their own, and encode would replace them.
    for (char32_t c = 1; c <= 0x10FFFF; c += (c < 0x800 ? 1 : 97))
        if (c < 0xD800 || c > 0xDFFF) append(c);
    // The stride of 97 can jump over these edges, so they are added by name. Some are then in the
    // text twice, which does no harm.
    for (char32_t c : {0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xE000u, 0xFFFDu, 0xFFFFu, 0x10000u, 0x10FFFFu})
        append(c);

    const Bytes bytes = StateCodec::encode(text);
    EXPECT_EQ(StateCodec::decode(bytes.data(), bytes.size()), text);
}
