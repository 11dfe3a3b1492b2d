#include "dsp/framework/FloatParameter.h"
#include "dsp/framework/StringArrayParameter.h"
#include "dsp/framework/StringParameter.h"
#include "effect/engine/VeltoParameterList.h"
#include "plugin/model/PresetManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Korvel::DSP;
using Json = nlohmann::ordered_json;

namespace
{
std::vector<float> rawValues(ParameterList& list)
{
    std::vector<float> values;
    for (auto* p : list.parameters)
        values.push_back(p->getRawValue());
    return values;
}
} // namespace

TEST(ProductPreset, HoldsEveryPresetParameterInListOrderAndLoadsBack)
{
    auto list = std::make_shared<VeltoParameterList>();
    PresetManager manager(list, "krvlvlt", {});
    manager.loadDefaultPreset();
    const auto defaults = rawValues(*list);

    const Json json = manager.getPresetJson();
    std::vector<std::string> expectedKeys;
    for (auto* p : list->parameters)
        if (p->isSavedInPreset) expectedKeys.push_back(p->ID);
    for (auto* s : list->stringParameters)
        expectedKeys.push_back(s->ID);
    for (auto* a : list->stringArrayParameters)
        expectedKeys.push_back(a->ID);
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items())
        keys.push_back(key);
    EXPECT_EQ(keys, expectedKeys);
    EXPECT_EQ(keys.size(), 298u);
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.back(), "FeedbackEffects");

    // Through the text of a file: away from the defaults and back.
    const std::string text = json.dump(4);
    for (auto* p : list->parameters)
        p->setValue(p->maxValue);
    for (auto* a : list->stringArrayParameters)
        a->setValues(std::vector<StringArrayParameter::Value>{});
    manager.loadJsonPreset(Json::parse(text));
    EXPECT_EQ(rawValues(*list), defaults);
    EXPECT_EQ(manager.getPresetJson(), json);

    // A state away from the defaults survives the same road; what presets leave out returns to its default.
    // (whole values for every kind but the float one, which presets store as whole numbers or texts).
    for (auto* p : list->parameters)
    {
        const float v = p->minValue + 0.7f * (p->maxValue - p->minValue);
        p->setValue(dynamic_cast<FloatParameter*>(p) != nullptr ? v : std::round(v));
    }
    const auto changed = rawValues(*list);
    const std::string changedText = manager.getPresetJson().dump(4);
    manager.loadDefaultPreset();
    manager.loadJsonPreset(Json::parse(changedText));
    for (std::size_t i = 0; i < list->parameters.size(); ++i)
    {
        auto* p = list->parameters[i];
        EXPECT_EQ(p->getRawValue(), p->isSavedInPreset ? changed[i] : defaults[i]) << p->ID;
    }
}
