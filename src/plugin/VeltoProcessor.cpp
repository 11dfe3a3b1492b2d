#include "plugin/VeltoProcessor.h"

#include "dsp/framework/DSPCore.h"
#include "dsp/vector/Vec.h"
#include "effect/engine/VeltoParameterList.h"
#include "effect/ui/VeltoDesign.h"

#include <memory>

namespace
{
// Stands in for the effect core until it is built: the product's parameters and identity, and the input
// passed through unchanged.
class InterimCore : public Korvel::DSP::DSPCore
{
public:
    InterimCore() : DSPCore(std::make_shared<VeltoParameterList>(), properties()) {}

    static Korvel::PluginProperties properties()
    {
        Korvel::PluginProperties p;
        p.productId = "krvlvelto";
        p.presetExtension = "krvlvlt";
        return p;
    }

    Korvel::DSP::WorkBufCount requiredWorkBufCount() const override { return {0, 0}; }

    void process(unsigned long n, unsigned long outputBus) override
    {
        if (inputBuses.empty() || outputBus >= outputBuses.size()) return;
        auto& in = inputBuses[0];
        auto& out = outputBuses[outputBus];
        for (unsigned long c = 0; c < in.count && c < out.count; ++c)
            if (in.channels[c] != nullptr && out.channels[c] != nullptr && in.channels[c] != out.channels[c])
                Korvel::DSP::Vec::copy(in.channels[c] + blockBufferOffset,
                                       out.channels[c] + blockBufferOffset, n);
    }
};
} // namespace

VeltoProcessor::VeltoProcessor(Korvel::DSP::ResourcesManager presetFolders)
    : PluginProcessor(std::make_unique<InterimCore>(), std::make_unique<VeltoDesign>(),
                      std::move(presetFolders))
{
}

juce::AudioProcessorEditor* VeltoProcessor::createEditor()
{
    // Until the product's editor exists.
    return new juce::GenericAudioProcessorEditor(*this);
}

// The plug-in's entry point: the host wrapper's instance constructor calls it.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VeltoProcessor();
}
