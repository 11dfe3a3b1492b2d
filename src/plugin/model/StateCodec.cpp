/*
 * Converts the state text between UTF-8 and the bytes the host stores. Encoding walks the UTF-8
 * one code point at a time and writes each as one or two little-endian units after the mark.
 * Decoding picks the format from the first bytes, then either rebuilds code points from units or
 * copies the UTF-8 bytes. Malformed UTF-8 is replaced while encoding and unpaired surrogates while
 * decoding UTF-16, whereas UTF-8 input is passed through unchecked. A zero character is written by
 * encode but ends the text in decode, so what follows it does not survive a round trip.
 */
#include "plugin/model/StateCodec.h"

#include <cstring>

namespace Korvel::DSP
{
namespace
{
// High surrogates run from D800 to DBFF and low ones from DC00 to DFFF; each carries ten bits of a
// code point above U+FFFF.
constexpr char32_t kHighSurrogateStart = 0xD800;
constexpr char32_t kLowSurrogateStart = 0xDC00;
constexpr char32_t kSurrogateEnd = 0xDFFF;
constexpr char32_t kLargestCodePoint = 0x10FFFF;

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The code point at `at`, and how many bytes it takes. An invalid sequence (stray continuation, short,
// overlong, surrogate, beyond U+10FFFF) gives U+FFFD for its first byte only.
char32_t nextCodePoint(std::string_view text, std::size_t at, std::size_t& length)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    // `length` stays 1 on every replacement return, so the caller resumes at the very next byte.
    // `at` must be inside the text.
    length = 1;
    if (lead < 0x80) return lead;

    std::size_t count = 0;
    char32_t value = 0;
    // The smallest value that needs this many bytes; anything lower is an overlong form, such as
    // C0 80 for zero.
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0)
    {
        count = 1;
        value = lead & 0x1F;
        smallest = 0x80;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        count = 2;
        value = lead & 0x0F;
        smallest = 0x800;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        count = 3;
        value = lead & 0x07;
        smallest = 0x10000;
    }
    else
        return StateCodec::kReplacementCharacter;

    // The lead and its `count` continuation bytes must all be there, which takes count + 1 bytes
    // from `at`.
    if (text.size() - at <= count) return StateCodec::kReplacementCharacter;
    for (std::size_t i = 1; i <= count; ++i)
    {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        if (!isContinuation(byte)) return StateCodec::kReplacementCharacter;
        // Each continuation byte adds six bits: E2 82 AC gives 2, then 0x82, then 0x20AC.
        value = (value << 6) | (byte & 0x3F);
    }
    const bool surrogate = value >= kHighSurrogateStart && value <= kSurrogateEnd;
    if (value < smallest || surrogate || value > kLargestCodePoint) return StateCodec::kReplacementCharacter;
    length = count + 1;
    return value;
}

// Low byte first. Only 16 bits are kept, so encode splits larger code points beforehand.
void appendUnit(std::vector<std::uint8_t>& bytes, char32_t unit)
{
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((unit >> 8) & 0xFF));
}

// Does not check `c`: decodeUtf16 has already replaced lone surrogates. U+00E9 takes the two-byte
// form, C3 A9.
void appendUtf8(std::string& text, char32_t c)
{
    if (c < 0x80)
        text += static_cast<char>(c);
    else if (c < 0x800)
    {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string decodeUtf16(const unsigned char* units, std::size_t count, bool bigEndian)
{
    auto unitAt = [&](std::size_t i) -> char32_t
    {
        const unsigned char a = units[2 * i];
        const unsigned char b = units[2 * i + 1];
        return bigEndian ? static_cast<char32_t>((a << 8) | b) : static_cast<char32_t>((b << 8) | a);
    };

    std::string text;
    text.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
    {
        const char32_t unit = unitAt(i);
        if (unit == 0) break;
        if (unit < kHighSurrogateStart || unit > kSurrogateEnd)
        {
            appendUtf8(text, unit);
            continue;
        }
        // A high surrogate pairs only with a low one directly after it. Otherwise it alone is
        // replaced and the next unit is read again on its own, so a valid character after it is
        // kept.
        const bool high = unit < kLowSurrogateStart;
        if (high && i + 1 < count)
        {
            const char32_t low = unitAt(i + 1);
            if (low >= kLowSurrogateStart && low <= kSurrogateEnd)
            {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                appendUtf8(text, 0x10000 + ((unit - kHighSurrogateStart) << 10) + (low - kLowSurrogateStart));
                ++i;
                continue;
            }
        }
        appendUtf8(text, StateCodec::kReplacementCharacter);
    }
    return text;
}
} // namespace

std::vector<std::uint8_t> StateCodec::encode(std::string_view utf8)
{
    std::vector<std::uint8_t> bytes;
    // Enough for any input: a byte yields at most one unit, and four bytes yield two.
    bytes.reserve(2 + 2 * utf8.size());
    bytes.push_back(0xFF);
    bytes.push_back(0xFE);
    for (std::size_t at = 0; at < utf8.size();)
    {
        std::size_t length = 1;
        const char32_t c = nextCodePoint(utf8, at, length);
        at += length;
        if (c < 0x10000)
        {
            appendUnit(bytes, c);
            continue;
        }
        // The reverse of the pairing in decodeUtf16: U+1F600 has offset 0xF600, which splits into
        // 0x3D and 0x200, so D83D DE00.
        const char32_t offset = c - 0x10000;
        appendUnit(bytes, kHighSurrogateStart + (offset >> 10));
        appendUnit(bytes, kLowSurrogateStart + (offset & 0x3FF));
    }
    return bytes;
}

std::string StateCodec::decode(const void* data, std::size_t size)
{
    if (data == nullptr || size == 0) return {};
    // Unsigned, because a signed char would never compare equal to 0xFF.
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        return decodeUtf16(bytes + 2, (size - 2) / 2, false);
    if (size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        return decodeUtf16(bytes + 2, (size - 2) / 2, true);

    std::size_t start = 0;
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) start = 3;
    const auto* first = reinterpret_cast<const char*>(bytes + start);
    const void* zero = std::memchr(first, 0, size - start);
    const std::size_t length =
        zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - first) : size - start;
    return std::string(first, length);
}
} // namespace Korvel::DSP
