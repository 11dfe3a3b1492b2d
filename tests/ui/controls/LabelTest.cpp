/*
 * Checks the two kinds of label, which take different fonts from the skin, mostly by running the
 * same test over both through labelCases. A label picks up its font when it is resized, so the
 * order of setSkin and setSize decides which font it shows. The last test renders a label and
 * measures its pixels.
 */
#include "ui/controls/TitleLabel.h"
#include "ui/controls/UILabel.h"
#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"
#include "ui/support/RecordingSkin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace Korvel;
using Korvel::Test::RecordingSkin;

namespace
{
// Two skins whose fonts all differ from each other and from JUCE's default.
struct TwoSkins
{
    TwoSkins()
    {
        first.valueFont = juce::Font(17.0f);
        first.titleFont = juce::Font(19.0f, juce::Font::bold);
        second.valueFont = juce::Font(23.0f);
        second.titleFont = juce::Font(29.0f, juce::Font::italic);
    }

    RecordingSkin first, second;
};

// The pointer to member names the skin font a label should take, so one loop serves both kinds:
// skins.first.*c.font is valueFont for UILabel and titleFont for TitleLabel.
struct LabelCase
{
    const char* name;
    std::function<std::unique_ptr<UI::UILabel>()> make;
    juce::Font RecordingSkin::*font;
};

std::vector<LabelCase> labelCases()
{
    return {{"UILabel", [] { return std::make_unique<UI::UILabel>("value", "1.5 dB"); }, &RecordingSkin::valueFont},
            {"TitleLabel", [] { return std::make_unique<UI::TitleLabel>("title", "Delay"); },
             &RecordingSkin::titleFont}};
}
} // namespace

TEST(Labels, TakeTheirSkinFontAtTheNextResizeOnly)
{
    for (const auto& c : labelCases())
    {
        SCOPED_TRACE(c.name);
        // Declared before the label, so the skins outlive the label that uses them.
        TwoSkins skins;
        auto label = c.make();

        label->setSkin(&skins.first);
        label->setSize(80, 20);
        EXPECT_EQ(label->getFont(), skins.first.*c.font);

        // A new skin alone changes nothing; the owner's next layout brings its font.
        label->setSkin(&skins.second);
        EXPECT_EQ(label->getFont(), skins.first.*c.font);
        // The width has to differ, because JUCE calls resized only when the size really changes.
        label->setSize(90, 20);
        EXPECT_EQ(label->getFont(), skins.second.*c.font);
    }
}

TEST(Labels, ResizedBeforeTheyHaveASkinKeepTheirFont)
{
    for (const auto& c : labelCases())
    {
        SCOPED_TRACE(c.name);
        auto label = c.make();
        const juce::Font own(31.0f);
        label->setFont(own);
        label->setSize(80, 20);
        EXPECT_EQ(label->getFont(), own);
    }
}

TEST(Labels, AreHiddenFromScreenReadersAndCentred)
{
    for (const auto& c : labelCases())
    {
        SCOPED_TRACE(c.name);
        auto label = c.make();
        EXPECT_FALSE(label->isAccessible());
        EXPECT_EQ(label->getJustificationType().getFlags(), juce::Justification::centred);
    }
}

TEST(Labels, ANewLabelDrawsItsTextCentredInThePalettesTextColour)
{
    // H is symmetrical, so centred text leaves centred ink.
    UI::UILabel label("value", "HHH");
    label.setFont(juce::Font(18.0f));
    label.setSize(120, 30);
    const auto image = label.createComponentSnapshot(label.getLocalBounds(), true, 1.0f);
    const auto text = UI::toJuceColour(UI::Colors::text);

    // Starts past both ends, so the first pixel with any ink sets left and right alike.
    int left = image.getWidth(), right = -1, covered = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = image.getPixelAt(x, y);
            if (pixel.getAlpha() == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            // Wholly covered pixels show the colour itself; edges only blend it.
            if (pixel.getAlpha() == 255)
            {
                ++covered;
                EXPECT_EQ(pixel.getARGB(), text.getARGB()) << x << "," << y;
            }
        }
    ASSERT_GT(covered, 0);
    // The middle of the ink is compared with 120 / 2 = 60; two pixels of slack allow for glyph
    // spacing and blended edges.
    EXPECT_NEAR((left + right) / 2.0, image.getWidth() / 2.0, 2.0);
}
