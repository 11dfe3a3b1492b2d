/*
 * Supplies a small plug-in whose output can be worked out by hand, plus a listener that writes its
 * callbacks down as text. FixtureProcessor hands a core and a design to the base class; the core
 * gets its parameters from makeList and filters each sub-block while recording how it was called.
 * Tests compare those records and the recorded strings with what they expect.
 */
#include "plugin/support/ProcessorFixture.h"

#include "dsp/framework/BoolParameter.h"
#include "dsp/framework/ChoiceParameter.h"
#include "dsp/framework/FloatParameter.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/ScopedFlushToZero.h"
#include "dsp/framework/WorkBuf.h"
#include "ui/layout/Page.h"
#include "ui/layout/Section.h"

#include <algorithm>

namespace Korvel::Test
{
namespace
{
Nullable<unsigned long> at(unsigned long i)
{
    return i;
}

// Parameters are added in the order of FixtureParameter and carry its values as their index, which
// is what lets the FixtureCore constructor look one up by Gain. Keep the enum and this order in
// step.
std::shared_ptr<DSP::ParameterList> makeList()
{
    using namespace DSP;
    auto list = std::make_shared<ParameterList>(FixtureParameterCount);
    list->addParameter(std::make_unique<FloatParameter>(at(Gain), "Gain", 1.0f,
                                                        FloatParameterAttributes(0, 2, ParameterUnit::None)));
    list->addParameter(
        std::make_unique<ChoiceParameter>(at(Mode), "Mode", 0, ChoiceParameterAttributes({"A", "B", "C"})));
    list->addParameter(
        std::make_unique<BoolParameter>(at(Enabled), "Enabled", true, BoolParameterAttributes()));
    // Built separately because isHostParameter has to be switched off before the attributes are
    // passed on.
    FloatParameterAttributes internal(0, 1, ParameterUnit::None);
    internal.isHostParameter = false;
    list->addParameter(std::make_unique<FloatParameter>(at(Internal), "Internal", 0.25f, internal));
    return list;
}

UI::Container page(const std::string& title)
{
    UI::Container c = UI::Page();
    c.title = title;
    return c;
}
} // namespace

PluginProperties fixtureProperties(bool midiInput)
{
    PluginProperties p;
    p.productId = "fixture";
    p.presetExtension = "fxt";
    p.hasMidiInput = midiInput;
    return p;
}

// The outer page gets one row with a single section, and that section holds the two titled pages.
FixtureDesign::FixtureDesign() : stack(UI::Page())
{
    UI::Container paged = UI::Section();
    paged.pages = {page("One"), page("Two")};
    stack = stack.withRow({paged});
}

FixtureCore::FixtureCore(PluginProperties properties) : DSPCore(makeList(), properties)
{
    // The list holds its parameters through unique_ptr, so this pointer is borrowed and must not
    // be deleted here.
    gain = getParameterAt(Gain);
}

void FixtureCore::process(unsigned long n, unsigned long outputBus)
{
    // From the 65th call on nothing more is stored, while processCalls keeps counting, so it can
    // exceed the number of valid entries.
    if (processCalls < kRecorded)
    {
        lengths[processCalls] = n;
        // Stores the address, not the samples, so a test can see where in the host's buffer a
        // sub-block began.
        inputStarts[processCalls] = inputBuses[0].channels[0] + blockBufferOffset;
    }
    ++processCalls;
    if (readsTransport)
    {
        lastBpm = currentMusicalContext()->bpm;
        lastBpm = std::max(lastBpm, currentMusicalContext()->bpm);
    }
    flushedToZero = DSP::ScopedFlushToZero::isOn();

    // A loan of a whole pool buffer: a sub-block longer than the pool would run past it.
    DSP::WorkBuf<float> input(this);
    // The gain is either one value for the sub-block or a ramp with a value per sample; a null
    // channelData below selects the single value.
    const DSP::ValueContainer g = gain->parameterValue->getValue(voiceIndex);
    auto& in = inputBuses[0];
    auto& out = outputBuses[outputBus];
    // History exists for eight channels, so further ones, or those lacking an input or output, are
    // not written.
    for (unsigned long c = 0; c < std::min({in.count, out.count, history.size()}); ++c)
    {
        std::copy_n(in.channels[c] + blockBufferOffset, n, input.data());
        const float* gains = g.channelData(c);
        float* y = out.channels[c] + blockBufferOffset;
        auto& h = history[c];
        auto& p = historyPosition[c];
        for (unsigned long i = 0; i < n; ++i)
        {
            // The slot at p still holds the output from three samples earlier, and is overwritten
            // right after being read. With gain 1 and cleared history, an input of 1, 0, 0, 0
            // gives 1, 0, 0, 0.5. History and position persist between calls, so for the same
            // gains, splitting a block differently doesn't change the sound.
            const float v = input.data()[i] * (gains != nullptr ? gains[i] : g.value) + 0.5f * h[p];
            h[p] = v;
            p = (p + 1) % h.size();
            y[i] = v;
        }
    }
}

FixtureProcessor::FixtureProcessor(const DSP::ResourcesManager& folders, PluginProperties properties)
    : PluginProcessor(std::make_unique<FixtureCore>(properties), std::make_unique<FixtureDesign>(), folders)
{
}

DSP::ResourcesManager foldersBelow(const std::string& root)
{
    DSP::ResourcesManager::Bases bases;
    bases.documents = std::filesystem::path(root) / "documents";
    bases.factory = std::filesystem::path(root) / "factory";
    bases.userData = std::filesystem::path(root) / "userData";
    return DSP::ResourcesManager(bases);
}

void RecordingEditor::onNewVersionAvailable(juce::String current, juce::String latest)
{
    calls.push_back("version " + current.toStdString() + " " + latest.toStdString());
}

void RecordingEditor::noteOnMIDI(int note)
{
    calls.push_back("on " + std::to_string(note));
}

void RecordingEditor::noteOffMIDI(int note)
{
    calls.push_back("off " + std::to_string(note));
}

void RecordingEditor::pitchWheelMIDI(float value)
{
    // std::to_string writes a float with six decimals, so 0.5 is recorded as "bend 0.500000".
    calls.push_back("bend " + std::to_string(value));
}

void RecordingEditor::modWheelMIDI(float value)
{
    calls.push_back("mod " + std::to_string(value));
}

void RecordingEditor::updateParameter(Nullable<unsigned long> index, float value, bool noHistory)
{
    // An absent index is recorded as 999, well above the fixture's own indices.
    calls.push_back("parameter " + std::to_string(index.value_or(999)) + " " + std::to_string(value) +
                    (noHistory ? " no history" : ""));
}
} // namespace Korvel::Test
