#pragma once

#include "ui/layout/Color.h"
#include "ui/layout/Container.h"
#include "ui/layout/Design.h"

#include <string>

// The effect's whole editor as one tree of layout values, built once per instance. The processor numbers
// its paged containers; their order is part of the saved state, so paged containers are never
// reordered and none is inserted before an existing one.
class VeltoDesign : public Korvel::UI::Design
{
public:
    using Container = Korvel::UI::Container;
    using Parameter = Korvel::Nullable<unsigned long>;

    VeltoDesign();
    ~VeltoDesign() override = default;

    Container& getStack() override { return stack; }
    PluginSize getPluginSize() const override { return pluginSize; }

private:
    void buildMainPage();
    void buildEffectBlocks();
    void buildModulationPages();

    // One modulator's destination slots: a page per slot. The slot parameters are those of slot 1,
    // in the order destination, amount, curve, polarity, stereo, multiplier, visualiser; slot n adds 7 (n -
    // 1).
    Container makeNodes(const std::string& name, unsigned long slotCount, Parameter destination,
                        Parameter amount, Parameter curve, Parameter polarity, Parameter stereo,
                        Parameter multiplier, Parameter visualizer);
    Container makeMacro(const std::string& name, Korvel::UI::Color colour, Parameter macro,
                        unsigned long slotCount, Parameter destination, Parameter amount, Parameter curve,
                        Parameter polarity, Parameter stereo, Parameter multiplier, Parameter visualizer);
    Container makeLfoPage(const std::string& name, Parameter lfoVisualizer, Parameter freeRate,
                          Parameter syncRate, Parameter lfoCurve, Parameter phase, Parameter timeOffset,
                          Parameter smooth, Parameter waveform, Parameter syncMode, Parameter noTriplets,
                          unsigned long slotCount, Parameter destination, Parameter amount, Parameter curve,
                          Parameter polarity, Parameter stereo, Parameter multiplier, Parameter visualizer);
    Container makeEnvelopeFollowerPage(const std::string& name, Parameter followerVisualizer, Parameter gain,
                                       Parameter followerCurve, Parameter attack, Parameter release,
                                       unsigned long slotCount, Parameter destination, Parameter amount,
                                       Parameter curve, Parameter polarity, Parameter stereo,
                                       Parameter multiplier, Parameter visualizer);

    PluginSize pluginSize{1200, 640, 0.5f, 2.0f};
    float mixSectionWeight = 1.7f;     // the mix column's width share on both main pages
    float filterControlsWeight = 0.6f; // the knob row under a filter block's response display

    // In construction order. Each part is moved into the tree once built (the mix section copied first, as
    // it shows on two pages): after construction only `stack` holds the design.
    Container inputFilterSection;
    Container delaySection;
    Container mixSection;
    Container inputGainSection;
    Container delayPage;
    Container frequencyShifterBlock;
    Container dustBlock;
    Container gateBlock;
    Container utilityBlock;
    Container highPassBlock;
    Container lowPassBlock;
    Container bandPassBlock;
    Container peakFilterBlock;
    Container distortionBlock;
    Container bitcrushBlock;
    Container pitchShifterBlock;
    Container ringModulatorBlock;
    Container delayBlock;
    Container feedbackEffectsPage;
    Container mainPages;
    Container macrosPage;
    Container lfo1Page;
    Container lfo2Page;
    Container lfo3Page;
    Container envelopeFollower1Page;
    Container envelopeFollower2Page;
    Container gatePage;
    Container modulationPages;
    Container stack;
};
