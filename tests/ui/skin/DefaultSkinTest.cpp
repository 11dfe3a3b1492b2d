/*
 * Checks the fonts and row heights that the skin derives from the size reference it was built
 * with. The skin reads the reference at each call, so a test changes the layout or the pixel scale
 * and simply asks the getters again. The stored fonts supply typeface and style, the getters
 * return copies at the current height, and the row heights are multiples of the title font's
 * height. At a layout height of 720 and pixel scale 1 a font is 24 high, from which the other
 * expected numbers follow.
 */
#include "ui/skin/DefaultSkin.h"

#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"
#include "ui/skin/SizeReferenceComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace Korvel::UI
{
namespace
{
// Lets the tests see the fonts the skin keeps.
class ExposedSkin : public DefaultSkin
{
public:
    using DefaultSkin::boldFont;
    using DefaultSkin::DefaultSkin;
    using DefaultSkin::textColour;
    using DefaultSkin::titleFont;
    using DefaultSkin::valueFont;
};

class DefaultSkinTest : public testing::Test
{
protected:
    // The first positive height becomes the reference for later ones, so a test's first call fixes
    // the base sizes and later calls only scale them.
    void layOut(int height) { reference.setBounds(0, 0, 2 * height, height); }

    // Declared before the skin, which is constructed with a reference to it, so that it exists
    // first and is destroyed last.
    SizeReferenceComponent reference;
    ExposedSkin skin{reference};
};

TEST_F(DefaultSkinTest, LoadsTheThreeOswaldFacesFromMemory)
{
    // A set merges equal styles, so its size of 3 proves that no two fonts share a face.
    std::set<juce::String> styles;
    for (const auto* font : {&skin.valueFont, &skin.titleFont, &skin.boldFont})
    {
        auto typeface = font->getTypefacePtr();
        ASSERT_NE(typeface, nullptr);
        EXPECT_EQ(typeface->getName(), "Oswald");
        styles.insert(typeface->getStyle());
        // A face that failed to parse would have no glyphs.
        EXPECT_GT(typeface->getStringWidth("Velto"), 0.0f);
    }
    EXPECT_EQ(styles.size(), 3u);
    EXPECT_TRUE(styles.count("Light"));
    EXPECT_TRUE(styles.count("Regular"));
    EXPECT_TRUE(styles.count("Bold"));
    EXPECT_EQ(skin.textColour, toJuceColour(Colors::text));
}

TEST_F(DefaultSkinTest, GettersHandOutResizedCopiesAndKeepTheStoredFonts)
{
    layOut(720);
    struct Getter
    {
        // A call through this member pointer still dispatches virtually, so an override in the
        // skin's own class would be the one tested.
        juce::Font (DefaultSkin::*get)();
        const juce::Font& stored;
    };
    const Getter getters[] = {{&DefaultSkin::getValueFont, skin.valueFont},
                              {&DefaultSkin::getTitleFont, skin.titleFont},
                              {&DefaultSkin::getBoldFont, skin.boldFont}};

    for (const auto& getter : getters)
    {
        // Taken before the getters run, so that the comparison further down shows whether they
        // resized the stored font instead of a copy.
        const auto storedHeight = getter.stored.getHeight();
        const auto first = (skin.*getter.get)();
        reference.pixelScale = 2.0f;
        const auto second = (skin.*getter.get)();
        // Puts the scale back, since the next getter in the loop expects 24 for its first font
        // again.
        reference.pixelScale = 1.0f;

        EXPECT_FLOAT_EQ(first.getHeight(), 24.0f);
        EXPECT_FLOAT_EQ(second.getHeight(), 48.0f);
        EXPECT_EQ(getter.stored.getHeight(), storedHeight);
        for (const auto& copy : {first, second})
        {
            EXPECT_EQ(copy.getTypefacePtr(), getter.stored.getTypefacePtr());
            EXPECT_EQ(copy.getStyleFlags(), getter.stored.getStyleFlags());
            EXPECT_EQ(copy.getHorizontalScale(), getter.stored.getHorizontalScale());
            EXPECT_EQ(copy.getExtraKerningFactor(), getter.stored.getExtraKerningFactor());
        }
    }
}

TEST_F(DefaultSkinTest, FontsFollowTheCurrentHeightAndPixelScale)
{
    struct Case
    {
        int height;
        float pixelScale;
        float fontHeight;
    };
    const Case cases[] = {{720, 1.0f, 24.0f}, {360, 1.0f, 12.0f}, {360, 2.0f, 24.0f}, {1440, 1.0f, 48.0f}};

    // Fixes 720 as the reference independently of the order of the cases. Height 360 then gives 24
    // x 360 / 720 = 12, and pixel scale 2 brings that back to 24.
    layOut(720);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "height " << c.height << ", pixel scale " << c.pixelScale);
        layOut(c.height);
        reference.pixelScale = c.pixelScale;
        EXPECT_FLOAT_EQ(skin.getValueFont().getHeight(), c.fontHeight);
        EXPECT_FLOAT_EQ(skin.getTitleFont().getHeight(), c.fontHeight);
        EXPECT_FLOAT_EQ(skin.getBoldFont().getHeight(), c.fontHeight);
    }
}

TEST_F(DefaultSkinTest, RowHeightsAreTitleFontHeights)
{
    layOut(720);
    // The factors on the title font's 24 are 1.5, 1, 1.8, 2.2 and 3.5, in the order of these
    // lines: 1.8 x 24 = 43.2 and 2.2 x 24 = 52.8.
    EXPECT_FLOAT_EQ(skin.getSectionTitleHeight(), 36.0f);
    EXPECT_FLOAT_EQ(skin.getControlTitleHeight(), 24.0f);
    EXPECT_FLOAT_EQ(skin.getPageSelectorHeight(), 43.2f);
    EXPECT_FLOAT_EQ(skin.getHeaderHeight(), 52.8f);
    EXPECT_FLOAT_EQ(skin.getKeyboardHeight(), 84.0f);

    reference.pixelScale = 2.0f;
    EXPECT_FLOAT_EQ(skin.getSectionTitleHeight(), 72.0f);
    EXPECT_FLOAT_EQ(skin.getKeyboardHeight(), 168.0f);
}

TEST_F(DefaultSkinTest, RowHeightsAskTheSkinsOwnTitleFont)
{
    class TallTitles : public DefaultSkin
    {
    public:
        using DefaultSkin::DefaultSkin;
        // A fixed height of 10 that ignores the layout. The rows become 1.5 x 10 = 15 and 2.2 x 10
        // = 22, which shows that they call the virtual getter and do not read the stored font,
        // whose copy would be 24 high.
        juce::Font getTitleFont() override { return juce::Font(10.0f); }
    };
    TallTitles tall{reference};
    layOut(720);
    EXPECT_FLOAT_EQ(tall.getSectionTitleHeight(), 15.0f);
    EXPECT_FLOAT_EQ(tall.getHeaderHeight(), 22.0f);
}

TEST_F(DefaultSkinTest, BeforeTheFirstLayoutAndAtZeroHeightEverythingIsFiniteAndTiny)
{
    // Shared by three states: before a layout, after one of height 0, and at height 0 after a real
    // layout. Division by a reference height of 0 would show up here as NaN or infinity.
    const auto expectTiny = [this]
    {
        for (const auto& font : {skin.getValueFont(), skin.getTitleFont(), skin.getBoldFont()})
        {
            // The font raises 0 to its smallest height.
            EXPECT_TRUE(std::isfinite(font.getHeight()));
            EXPECT_GT(font.getHeight(), 0.0f);
            EXPECT_LE(font.getHeight(), 0.1f);
        }
        for (const auto height :
             {skin.getSectionTitleHeight(), skin.getControlTitleHeight(), skin.getPageSelectorHeight(),
              skin.getHeaderHeight(), skin.getKeyboardHeight()})
        {
            EXPECT_TRUE(std::isfinite(height));
            EXPECT_LT(height, 1.0f);
        }
    };

    expectTiny();
    layOut(0);
    expectTiny();
    // A layout of height 0 must not count as the first one, or the base sizes would be fixed at 0.
    EXPECT_FALSE(reference.isInitialised);

    layOut(720);
    layOut(0);
    expectTiny();
    layOut(360);
    EXPECT_FLOAT_EQ(skin.getValueFont().getHeight(), 12.0f);
}
} // namespace
} // namespace Korvel::UI
