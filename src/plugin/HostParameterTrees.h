#pragma once

#include "dsp/framework/ParameterList.h"
#include "plugin/AudioParameterData.h"
#include "plugin/DummyProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <utility>
#include <vector>

namespace Korvel::UI
{
class Design;
}

namespace Korvel::DSP
{
class Parameter;

// The host's side of the parameter model: "ExposedParameters" lives on the plug-in processor, so the
// host lists and automates it; "HiddenParameters" and "SystemParameters" (the page selectors) live on an
// inert processor no host sees, so controls reach them through the tables without their being
// published. Owned by the processor and built once in its constructor; afterwards the tables, tree
// pointers and model links are read-only and may be read from any thread.
class HostParameterTrees
{
public:
    using Tree = juce::AudioProcessorValueTreeState;

    explicit HostParameterTrees(juce::AudioProcessor& processor);
    ~HostParameterTrees();
    HostParameterTrees(const HostParameterTrees&) = delete;
    HostParameterTrees& operator=(const HostParameterTrees&) = delete;

    // Constructing thread, once, before anything else calls the processor: numbers the design's paged
    // containers, adds their page selectors to the list, builds the three trees and both tables, and
    // registers `listener` (may be null) for every host parameter. A parameter index beyond its table
    // throws std::out_of_range.
    void build(ParameterList& list, UI::Design& design, Tree::Listener* listener);
    // As above, from the page records numberPageContainers gave for the design.
    void build(ParameterList& list, const ParameterList::SystemParametersData& pageRecords,
               Tree::Listener* listener);

    // Message thread, or any thread holding the message manager's lock: destroys the three trees, whose
    // timers flush the host values into their state on the message thread. The tables keep pointing at
    // the host parameters, which their processors own.
    void tearDown();

    // The design's page records, its paged containers numbered from 0 in walk order.
    static ParameterList::SystemParametersData numberPageContainers(UI::Design& design);
    // One "PageSelector<number>" choice over the page titles per record with two or more pages, in slot
    // <number> of the list's system table; outside the undo history. A single page keeps its number
    // and an empty slot.
    static void addPageSelectors(ParameterList& list, const ParameterList::SystemParametersData& records);
    // One host parameter per float, bool, int or choice parameter, in the given order; other kinds are
    // skipped. Reads the model and keeps pointers into it; changes nothing there.
    static Tree::ParameterLayout createParameterLayout(const std::vector<Parameter*>& parameters);

    // Declared before the trees: it owns the hidden and system host parameters, which the trees'
    // destructors still reach. Destruction runs system, hidden, exposed, then this.
    DummyProcessor dummyProcessor;
    std::unique_ptr<Tree> exposedParameters;
    std::unique_ptr<Tree> hiddenParameters;
    std::unique_ptr<Tree> systemParameters;
    // Exposed, hidden, system: in step with the model's exposed, hidden and system lists.
    std::vector<Tree*> valueTreeStates;
    // By model parameter index, as long as the model's table of all parameters.
    std::vector<AudioParameterData> audioParameters;
    // By system index (the container number), as long as the model's system table.
    std::vector<AudioParameterData> systemAudioParameters;
    // Every host parameter the trees hold with its model parameter: exposed, hidden, system, each in its
    // list's order.
    std::vector<std::pair<juce::RangedAudioParameter*, Parameter*>> linkedParameters;

private:
    juce::AudioProcessor& processor;
};
} // namespace Korvel::DSP
