/*
 * Splits two version texts at their dots and compares the pieces from left to right, the first
 * difference deciding. Pieces made of digits alone compare as numbers and other pairs as text, so
 * "1.10" comes after "1.9", while "1" and "1.0" are equal.
 */
#include "plugin/VersionCompare.h"

#include <string>
#include <vector>

namespace Korvel
{
namespace
{
// Empty parts are kept: an empty text gives one empty part, and "1..2" gives "1", "" and "2".
std::vector<std::string> components(const juce::String& version)
{
    const auto text = version.toStdString();
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;)
    {
        const auto dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos)
            return parts;
        start = dot + 1;
    }
}

bool isNumber(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Compares digit strings of any length without converting them, so huge numbers cannot overflow.
int compareNumbers(const std::string& a, const std::string& b)
{
    // Leading zeros are stepped over. A text of zeros finds nothing and gives npos, which the
    // minimum turns into a length of 0, so "00" equals "0" and "007" equals "7".
    const auto aStart = std::min(a.find_first_not_of('0'), a.size());
    const auto bStart = std::min(b.find_first_not_of('0'), b.size());
    const auto aLength = a.size() - aStart;
    const auto bLength = b.size() - bStart;
    // Without leading zeros the longer number is the larger, and at equal length text order is
    // number order.
    if (aLength != bLength)
        return aLength < bLength ? -1 : 1;
    const int order = a.compare(aStart, aLength, b, bStart, bLength);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int compareComponents(const std::string& a, const std::string& b)
{
    if (isNumber(a) && isNumber(b))
        return compareNumbers(a, b);
    // UTF-8 byte order is code point order.
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}
} // namespace

int compareVersions(const juce::String& a, const juce::String& b)
{
    const auto aParts = components(a);
    const auto bParts = components(b);
    const auto count = std::max(aParts.size(), bParts.size());
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::string aPart = i < aParts.size() ? aParts[i] : "0";
        const std::string bPart = i < bParts.size() ? bParts[i] : "0";
        if (const int order = compareComponents(aPart, bPart); order != 0)
            return order;
    }
    return 0;
}
} // namespace Korvel
