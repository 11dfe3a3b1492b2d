#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Korvel::DSP
{
// The text encoding of the state handed to the host. Written as UTF-16LE behind a byte-order mark, one
// unit per character of the Basic Multilingual Plane and a surrogate pair above it (the host framework's
// writer truncates those, which would mangle an emoji in a preset name). Read back from UTF-16 of either
// byte order, or UTF-8 with or without its mark. JUCE-free; never throws on bad input.
class StateCodec
{
public:
    static constexpr char32_t kReplacementCharacter = 0xFFFD;

    // FF FE, then the text's units, no terminator. Bytes that are not UTF-8 become U+FFFD each.
    static std::vector<std::uint8_t> encode(std::string_view utf8);
    // The text as UTF-8 up to its first zero character. A UTF-16 mark selects UTF-16 of its byte order (a
    // trailing odd byte is dropped, an unpaired surrogate becomes U+FFFD); a UTF-8 mark is skipped;
    // anything else is taken as UTF-8 as it stands, for the JSON parser to judge.
    static std::string decode(const void* data, std::size_t size);
};
} // namespace Korvel::DSP
