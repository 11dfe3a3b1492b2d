/*
 * Gets the plug-in's own state out of what a host saved, and puts another in its place. Both
 * directions unpack the host's container first, XML for VST3 and Turtle text for LV2, then JUCE's
 * base64 inside it. Reading then looks for the marker that starts our bytes; writing encodes the
 * JSON with the plug-in's codec and swaps only the encoded text. A container that lacks an
 * expected part yields empty bytes, which the other functions test for.
 */
#include "hosts/HostState.h"

#include "plugin/model/StateCodec.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace Korvel::Test
{
namespace
{
// How every state of ours starts: the UTF-16LE byte-order mark and "{".
constexpr std::array<std::uint8_t, 4> kStateStart{0xFF, 0xFE, 0x7B, 0x00};

std::vector<std::uint8_t> fromStateStart(const juce::MemoryBlock& block)
{
    const auto* begin = static_cast<const std::uint8_t*>(block.getData());
    const auto* end = begin + block.getSize();
    // Skips whatever the wrapper put in front, however long it is. Without a match the search
    // returns `end`, and the result is an empty vector.
    const auto* start = std::search(begin, end, kStateStart.begin(), kStateStart.end());
    return std::vector<std::uint8_t>(start, end);
}
} // namespace

std::vector<std::uint8_t> productStateBytes(const juce::MemoryBlock& hostState, PluginFormat format)
{
    juce::MemoryBlock decoded;
    if (format == PluginFormat::Vst3)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(),
                                                                static_cast<int>(hostState.getSize()));
        if (xml == nullptr) return {};
        const auto* component = xml->getChildByName("IComponent");
        if (component == nullptr || !decoded.fromBase64Encoding(component->getAllSubText())) return {};
        // The wrapper writes its header and bank record first and our bytes last.
        return fromStateStart(decoded);
    }
    // The wrapper's property ends in ":StateString"; its value, the next quoted text, is in JUCE's base64.
    const auto turtle = hostState.toString();
    // The closing ">" belongs to the search text, so a longer property name that merely begins the
    // same way does not match.
    const auto property = turtle.indexOf(":StateString>");
    if (property < 0) return {};
    const auto open = turtle.indexOfChar(property, '"');
    // Base64 contains no quotes, so the next quote ends the value. The -1 carries a missing
    // opening quote into the check below.
    const auto close = open < 0 ? -1 : turtle.indexOfChar(open + 1, '"');
    if (close < 0 || !decoded.fromBase64Encoding(turtle.substring(open + 1, close))) return {};
    return fromStateStart(decoded);
}

juce::MemoryBlock withProductState(const juce::MemoryBlock& hostState, PluginFormat format,
                                   const nlohmann::ordered_json& json)
{
    // This check also covers the code below: once it passes, the XML, its component and both
    // quotes are known to exist, so they are used without further tests.
    if (productStateBytes(hostState, format).empty())
        throw std::invalid_argument("no state of ours to replace");
    const auto bytes = DSP::StateCodec::encode(json.dump());
    const juce::MemoryBlock ours(bytes.data(), bytes.size());
    juce::MemoryBlock result;
    if (format == PluginFormat::Vst3)
    {
        // Without a VST2 to replace, the component's stream is our bytes alone.
        auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(),
                                                          static_cast<int>(hostState.getSize()));
        auto* component = xml->getChildByName("IComponent");
        // The old text has to go first, because adding a text element appends and would leave both
        // encodings in the component.
        component->deleteAllTextElements();
        component->addTextElement(ours.toBase64Encoding());
        juce::AudioProcessor::copyXmlToBinary(*xml, result);
        return result;
    }
    auto turtle = hostState.toString();
    const auto open = turtle.indexOfChar(turtle.indexOf(":StateString>"), '"');
    const auto close = turtle.indexOfChar(open + 1, '"');
    // Both quotes survive: with `open` at 20 and `close` at 50, the kept parts are characters 0 to
    // 20 and everything from 50 on.
    turtle = turtle.substring(0, open + 1) + ours.toBase64Encoding() + turtle.substring(close);
    // The byte count leaves out the terminating null, so the state ends with the text itself.
    result.append(turtle.toRawUTF8(), turtle.getNumBytesAsUTF8());
    return result;
}

nlohmann::ordered_json productStateJson(const juce::MemoryBlock& hostState, PluginFormat format)
{
    const auto bytes = productStateBytes(hostState, format);
    if (bytes.empty()) return nullptr;
    return nlohmann::ordered_json::parse(DSP::StateCodec::decode(bytes.data(), bytes.size()), nullptr, false);
}
} // namespace Korvel::Test
