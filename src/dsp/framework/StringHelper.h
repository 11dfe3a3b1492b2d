#pragma once

#include <string>

namespace Korvel
{
class StringHelper
{
public:
    // The number at the start of the text (leading blanks skipped, anything after it ignored).
    // Text that holds no number, or a number beyond the float range, gives 0 and one console line;
    // it never throws.
    static float stringToFloat(const std::string& text);
    // Case-insensitive (ASCII) substring test; an empty word is in every text.
    static bool contains(const std::string& text, const std::string& word);
    // Byte by byte with the C library's tolower, each byte taken as unsigned char (UTF-8 bytes above 0x7F).
    static std::string toLowerCase(std::string text);
};
} // namespace Korvel
