#include "plugin/PresetManager.h"

#include "dsp/framework/BoolParameter.h"
#include "dsp/framework/ChoiceParameter.h"
#include "dsp/framework/FloatParameter.h"
#include "dsp/framework/FractionParameter.h"
#include "dsp/framework/IntParameter.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/StateListener.h"
#include "dsp/framework/StringArrayParameter.h"
#include "dsp/framework/StringParameter.h"

#include <algorithm>
#include <cmath>

namespace Korvel::DSP
{
PresetManager::PresetManager(std::shared_ptr<ParameterList> list, std::string presetExtension,
                             std::vector<std::string> categories)
    : extension(std::move(presetExtension)), presetCategories(std::move(categories))
{
    initParameterList(std::move(list));
    banks.push_back(std::make_unique<PresetBank>("All", PresetBank::kAll));
    banks.push_back(std::make_unique<PresetBank>("User", PresetBank::kUser));
    banks.push_back(std::make_unique<PresetBank>("Favorites", PresetBank::kFavorites));
    selectedBank = banks.front().get();
    factoryPresets.push_back(std::make_unique<Preset>(
        Preset::BuiltIn, "Default", "", std::vector<std::string>{}, std::vector<std::string>{}));
    currentPreset = factoryPresets.front().get();
    currentRecord = *currentPreset;
}

void PresetManager::loadDefaultPreset()
{
    for (auto* p : parameterList->parameters)
        p->setValue(p->defaultValue);
    for (auto* text : parameterList->stringParameters)
        text->setValue(text->defaultValue);
    for (auto* array : parameterList->stringArrayParameters)
        array->setValues(array->defaultValues);
    stateLoaded = true;
    if (stateListener != nullptr) stateListener->onStateLoaded(true, true);
}

nlohmann::ordered_json PresetManager::getPresetJson(const std::vector<std::string>& categories)
{
    nlohmann::ordered_json json;
    if (!categories.empty()) json["Categories"] = categories;

    for (auto* p : parameterList->parameters)
    {
        if (!p->isSavedInPreset) continue;
        const float raw = p->getRawValue();
        const float whole = std::round(raw);
        if (dynamic_cast<FloatParameter*>(p) != nullptr)
            json[p->ID] = static_cast<double>(raw);
        else if (dynamic_cast<BoolParameter*>(p) != nullptr)
            json[p->ID] = whole != 0.0f;
        else if (auto* fraction = dynamic_cast<FractionParameter*>(p))
            json[p->ID] = static_cast<double>(fraction->fractions.at(static_cast<std::size_t>(whole)).value);
        else if (dynamic_cast<IntParameter*>(p) != nullptr)
            json[p->ID] = static_cast<long long>(whole);
        else if (auto* choice = dynamic_cast<ChoiceParameter*>(p))
        {
            if (choice->choices.empty()) continue;
            const float last = static_cast<float>(choice->choices.size() - 1);
            const float index = std::isnan(whole) ? 0.0f : std::clamp(whole, 0.0f, last);
            json[p->ID] = choice->choices[static_cast<std::size_t>(index)];
        }
    }
    for (auto* text : parameterList->stringParameters)
        json[text->ID] = text->value;
    for (auto* array : parameterList->stringArrayParameters)
        json[array->ID] = array->valueTexts;
    return json;
}
} // namespace Korvel::DSP
