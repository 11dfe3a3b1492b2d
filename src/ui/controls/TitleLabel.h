#pragma once

#include "ui/controls/UILabel.h"

namespace Korvel::UI
{
// A label in the skin's title font: container titles, footer notices, the preset browser. Message thread.
class TitleLabel : public UILabel
{
public:
    using UILabel::UILabel;

    void resized() override;
};
} // namespace Korvel::UI
