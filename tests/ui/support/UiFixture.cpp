/*
 * Builds a miniature product for editor tests: a parameter list, a layout bound to it and a
 * processor that joins the two. The parameter ids are the link, since the list registers them and
 * the layout refers to them for controls, switches, alternatives and slot order, so a change to an
 * id or a choice has to be made on both sides. The layout is assembled from the inside out,
 * finished containers being put into rows and pages of larger ones.
 */
#include "ui/support/UiFixture.h"

#include "dsp/framework/BoolParameter.h"
#include "dsp/framework/ChoiceParameter.h"
#include "dsp/framework/FloatParameter.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/StringArrayParameter.h"
#include "plugin/model/ResourcesManager.h"
#include "ui/layout/Colors.h"
#include "ui/layout/ControlType.h"
#include "ui/layout/Draggable.h"
#include "ui/layout/Page.h"
#include "ui/layout/Section.h"

#include <filesystem>

namespace Korvel::Test
{
namespace
{
using UI::Container;

// Parameters are added in enum order, so each one's position equals its id, and UiParameterCount
// gives the list its size.
std::shared_ptr<DSP::ParameterList> makeList()
{
    using namespace DSP;
    auto list = std::make_shared<ParameterList>(UiParameterCount);
    list->addParameter(std::make_unique<FloatParameter>(UiLevel, "Level", 0.5f,
                                                        FloatParameterAttributes(0, 1, ParameterUnit::None)));
    list->addParameter(std::make_unique<BoolParameter>(UiEnabled, "Enabled", true, BoolParameterAttributes()));
    list->addParameter(std::make_unique<ChoiceParameter>(UiShape, "Shape", 0,
                                                         ChoiceParameterAttributes({"Knob", "Slider", "Both"})));
    list->addParameter(std::make_unique<BoolParameter>(UiAlphaOn, "AlphaOn", true, BoolParameterAttributes()));
    list->addParameter(std::make_unique<BoolParameter>(UiBetaOn, "BetaOn", false, BoolParameterAttributes()));
    list->addParameter(std::make_unique<BoolParameter>(UiGammaOn, "GammaOn", true, BoolParameterAttributes()));
    const StringArrayParameter::Value none{Nullable<unsigned long>(), StringArrayParameter::kNoneText};
    // The first vector holds the selectable values, the second the defaults. The length of the
    // second gives two slots for three blocks, so one block is always left over.
    list->addParameter(std::make_unique<StringArrayParameter>(
        UiOrder, "Order",
        std::vector<StringArrayParameter::Value>{{0ul, "Alpha"}, {1ul, "Beta"}, {2ul, "Gamma"}},
        std::vector<StringArrayParameter::Value>(2, none)));
    list->addParameter(std::make_unique<FloatParameter>(UiTrim, "TrimAfterTheOutputStageBeforeTheMeterAndTheLimiter",
                                                        0.0f, FloatParameterAttributes(0, 1, ParameterUnit::None)));
    return list;
}

PluginProperties fixtureProperties()
{
    PluginProperties p;
    p.productId = "uifixture";
    p.presetExtension = "uif";
    return p;
}

// The path is fixed, so processors built on the same machine share these folders instead of
// getting fresh ones.
DSP::ResourcesManager temporaryFolders()
{
    const auto root = std::filesystem::temp_directory_path() / "velto-ui-fixture";
    DSP::ResourcesManager::Bases bases;
    bases.documents = root / "documents";
    bases.factory = root / "factory";
    bases.userData = root / "userData";
    return DSP::ResourcesManager(bases);
}

// Taking and returning Container by value means a Page, Section or Draggable passed in comes out
// as a plain Container with the settings it carried.
Container titled(Container c, const std::string& title)
{
    c.title = title;
    return c;
}

// The id must match the block's number in UiOrder's values, as Beta has 1 in both. The state
// parameter serves twice: as the switch, and as the condition that holds when it equals 1.
Container block(const std::string& title, unsigned long id, unsigned long state, UI::Color colour)
{
    Container c = titled(UI::Draggable(), title);
    c.color = colour;
    c.slotIndex = id;
    c.activationParameter = state;
    return c.withActivationCondition({state, ParameterCondition::Equal, 1.0f, {}});
}
} // namespace

UiFixtureDesign::UiFixtureDesign()
{
    // The design is itself the helper that withControl asks for.
    UI::ControlTypeHelper* tags = this;

    Container knob = titled(Container().withControl<UI::ControlType::Knob>(tags, UiLevel), "Level");
    knob.alternatives.push_back(
        titled(Container().withControl<UI::ControlType::HorizontalSlider>(tags, UiLevel), "Level"));
    knob.alternativeParameter = UiShape;
    // Indexed by the choice: 0 stands for the knob container itself and 1 for the first entry of
    // alternatives, so choice 1, "Slider", gives the slider.
    knob.alternativeIndices = {0, 1, 0};
    const Container shape =
        titled(Container().withControl<UI::ControlType::HorizontalRadioButton>(tags, UiShape), "Shape");
    const Container one = titled(UI::Page(), "One").withRow({knob, shape});

    Container gamma = block("Gamma", 2, UiGammaOn, UI::Colors::mauve);
    gamma.hasWeight = false;
    Container chain;
    chain.showTitle = false;
    chain.marginLeft = chain.marginRight = chain.marginTop = chain.marginBottom = false;
    chain.slotParameter = UiOrder;
    // Beta comes first although its id is 1, so a test can tell a block's position from its id.
    chain = chain.withRow({block("Beta", 1, UiBetaOn, UI::Colors::yellow),
                           block("Alpha", 0, UiAlphaOn, UI::Colors::red), gamma});
    const Container two = titled(UI::Page(), "Two").withRow({chain});

    Container main = titled(UI::Section(), "Main");
    main.weight = 2.0f;
    main.color = UI::Colors::blue;
    main.pages = {one, two};
    // Called once colour and pages are both set, so it works on the complete section.
    main.onColorChanged(main.color);

    Container output = titled(UI::Section(), "Output");
    output.color = UI::Colors::green;
    output.activationParameter = UiEnabled;
    output = output.withActivationCondition({UiEnabled, ParameterCondition::Equal, 1.0f, {}});
    output = output.withRow({Container().withControl<UI::ControlType::Knob>(tags, UiTrim)});

    stack = UI::Page();
    stack.showTitle = false;
    stack.marginLeft = stack.marginRight = stack.marginTop = stack.marginBottom = false;
    // The row takes main and output as they are now; later changes to these locals would not reach
    // the stack.
    stack = stack.withRow({main, output});
}

// Each core gets a newly built list, so parameter values don't carry over between processors.
UiFixtureCore::UiFixtureCore() : DSPCore(makeList(), fixtureProperties()) {}

// Clears just the current block: with an offset of 64 and n of 32, samples 64 to 95 of each
// channel become zero and the rest stay. outputBus must be a valid index, as it is used unchecked.
void UiFixtureCore::process(unsigned long n, unsigned long outputBus)
{
    for (unsigned long c = 0; c < outputBuses[outputBus].count; ++c)
        std::fill_n(outputBuses[outputBus].channels[c] + blockBufferOffset, n, 0.0f);
}

UiFixtureProcessor::UiFixtureProcessor(std::unique_ptr<UI::Design> design)
    : PluginProcessor(std::make_unique<UiFixtureCore>(), std::move(design), temporaryFolders())
{
}
} // namespace Korvel::Test
