#pragma once

#include "dsp/framework/ParameterList.h"
#include "effect/engine/ParameterTemplates.h"
#include "effect/engine/VeltoParamEnum.h"

// The product's parameter list: every row of VeltoParameterTable.inc as a parameter at its enumerator's
// index. Built once on the message thread by the core, before anything reads a parameter; afterwards
// only values change.
class VeltoParameterList : public Korvel::DSP::ParameterList
{
public:
    VeltoParameterList();
    // The templates go first, then the base with the parameters.
    ~VeltoParameterList() override;

private:
    ParameterTemplates templates;
};
