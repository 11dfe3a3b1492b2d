/*
 * Reads numbers from typed text and compares text without regard to case; the functions share no
 * state.
 */
#include "dsp/framework/StringHelper.h"

#include <cctype>
#include <charconv>
#include <iostream>
#include <system_error>

namespace Korvel
{
float StringHelper::stringToFloat(const std::string& text)
{
    const char* first = text.data();
    const char* last = text.data() + text.size();
    while (first != last && std::isspace(static_cast<unsigned char>(*first)))
        ++first;
    // from_chars takes no plus sign; a typed "+5" is still a number.
    if (last - first >= 2 && *first == '+' && first[1] != '-' && first[1] != '+') ++first;

    float result = 0.0f;
    // Parsing stops at the first character that does not fit and the rest is ignored: " +5 ms"
    // gives 5. The decimal sign is a point in every locale, so "1,5" gives 1.
    const auto [end, error] = std::from_chars(first, last, result, std::chars_format::general);
    if (error == std::errc::invalid_argument)
    {
        std::cout << "Invalid argument: no number at the start of \"" << text << "\"" << std::endl;
        return 0.0f;
    }
    if (error == std::errc::result_out_of_range)
    {
        std::cout << "Out of range error: \"" << text << "\" is beyond the float range" << std::endl;
        return 0.0f;
    }
    return result;
}

// An empty word is found in every text.
bool StringHelper::contains(const std::string& text, const std::string& word)
{
    auto lower = [](std::string s)
    {
        // Changes A to Z alone, whatever the locale, so the bytes of multi-byte characters stay as
        // they are.
        for (auto& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    return lower(text).find(lower(word)) != std::string::npos;
}

std::string StringHelper::toLowerCase(std::string text)
{
    // The cast matters: tolower is undefined for negative values other than EOF.
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
} // namespace Korvel
