#include "dsp/framework/RandomManager.h"

#include "dsp/framework/BoolParameter.h"
#include "dsp/framework/DestinationParameter.h"
#include "dsp/framework/FloatParameter.h"
#include "dsp/framework/HistoryManager.h"
#include "dsp/framework/IntParameter.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/StateListener.h"
#include "dsp/framework/StringArrayParameter.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace Korvel::DSP
{
namespace
{
// rand() % range for a whole-number range; a range below 1 has only its start to offer.
int drawBelow(float range)
{
    const int whole = static_cast<int>(range);
    return whole < 1 ? 0 : std::rand() % whole;
}
} // namespace

float RandomManager::uniform()
{
    // rand() near 2^31 rounds to 2^31 in float; the largest float below 1 keeps the interval open.
    constexpr float kBelowOne = 0x1.fffffep-1f;
    const float u = static_cast<float>(static_cast<double>(std::rand()) * 0x1p-31);
    return std::min(u, kBelowOne);
}

float RandomManager::drawValue(Parameter& p)
{
    if (auto* f = dynamic_cast<FloatParameter*>(&p))
    {
        float x = uniform();
        if (!f->ratioToValueFunction) return p.minValue + x * (p.maxValue - p.minValue);
        f->ratioToValueFunction(p.minValue, p.maxValue, &x, 1);
        return x;
    }
    if (dynamic_cast<BoolParameter*>(&p) != nullptr) return std::rand() % 1000 >= 501 ? 1.0f : 0.0f;
    if (dynamic_cast<IntParameter*>(&p) != nullptr)
        return p.minValue + static_cast<float>(drawBelow(p.maxValue - p.minValue));
    if (dynamic_cast<DestinationParameter*>(&p) != nullptr)
    {
        // Never 0, the "- None -" entry, unless there is nothing else to choose.
        if (static_cast<int>(p.maxValue) < 1) return 0.0f;
        return 1.0f + static_cast<float>(drawBelow(p.maxValue));
    }
    if (dynamic_cast<ChoiceParameter*>(&p) != nullptr)
        return static_cast<float>(drawBelow(p.maxValue + 1.0f));
    return p.minValue + uniform() * (p.maxValue - p.minValue);
}

void RandomManager::randomizeEntries(StringArrayParameter& parameter)
{
    // Every item but the null value is a candidate, each as likely as the others.
    std::vector<StringArrayParameter::Value> candidates;
    for (const auto& v : parameter.getAllValues())
        if (v.index.has_value()) candidates.push_back(v);

    const std::size_t positions = parameter.defaultValues.size();
    std::size_t count = static_cast<std::size_t>(std::rand()) % (positions + 1);
    count = std::min(count, candidates.size());

    std::vector<StringArrayParameter::Value> chosen;
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::size_t at = static_cast<std::size_t>(std::rand()) % candidates.size();
        chosen.push_back(candidates[at]);
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(at));
    }
    parameter.setValues(chosen);
}

void RandomManager::randomize()
{
    if (parameterList == nullptr) return;
    if (auto* history = parameterList->getHistoryManager()) history->beginNewStep();

    // A list that is not ours to draw is skipped; the others still are.
    for (auto* array : parameterList->stringArrayParameters)
        if (array->isRandomizable && !customRandomize(array)) randomizeEntries(*array);

    for (auto* p : parameterList->parameters)
    {
        if (!p->isRandomizable || customRandomize(p)) continue;
        p->setValue(checkProbability(p) ? drawValue(*p) : p->defaultValue);
    }

    if (stateListener != nullptr) stateListener->onStateLoaded(true, false);
}
} // namespace Korvel::DSP
