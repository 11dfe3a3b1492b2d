/*
 * Checks how the component turns layout heights into base sizes and a scale. The first positive
 * height becomes the reference and fixes the base sizes in proportion to it. Later heights change
 * only the scale, which is the current height over the reference height, times the pixel scale.
 * Until a reference exists the scale is 0, so nothing is divided by zero.
 */
#include "ui/skin/SizeReferenceComponent.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Korvel::UI
{
namespace
{
void resizeTo(SizeReferenceComponent& component, int height)
{
    component.setBounds(0, 0, 2 * height, height);
}

// Compares the stored sizes, which neither the current height nor the pixel scale affects. They
// are proportional to the reference height: 720 gives a border of 3 and a font of 24, 360 gives
// 1.5 and 12.
void expectBaseSizes(const SizeReference& reference, float border, float thickness, float fontSize,
                     float margin, float cornerSize)
{
    EXPECT_FLOAT_EQ(reference.border, border);
    EXPECT_FLOAT_EQ(reference.thickness, thickness);
    EXPECT_FLOAT_EQ(reference.fontSize, fontSize);
    EXPECT_FLOAT_EQ(reference.margin, margin);
    EXPECT_FLOAT_EQ(reference.cornerSize, cornerSize);
}

TEST(SizeReferenceComponent, StartsUnsetAndLetsTheMouseThrough)
{
    SizeReferenceComponent component;
    EXPECT_FALSE(component.isInitialised);
    EXPECT_EQ(component.currentHeight, 0.0f);
    EXPECT_EQ(component.referenceHeight, 0.0f);
    expectBaseSizes(component, 0, 0, 0, 0, 0);
    EXPECT_EQ(component.pixelScale, 1.0f);

    // Both start as true, so the expected false values have to come from the component.
    bool childrenIntercept = true, selfIntercepts = true;
    component.getInterceptsMouseClicks(selfIntercepts, childrenIntercept);
    EXPECT_FALSE(selfIntercepts);
    EXPECT_FALSE(childrenIntercept);
}

TEST(SizeReferenceComponent, FirstLayoutFixesTheUnit)
{
    SizeReferenceComponent component;
    resizeTo(component, 720);

    EXPECT_TRUE(component.isInitialised);
    EXPECT_EQ(component.referenceHeight, 720.0f);
    EXPECT_EQ(component.currentHeight, 720.0f);
    expectBaseSizes(component, 3, 14, 24, 4, 8);
    EXPECT_FLOAT_EQ(component.scaled(component.fontSize), 24.0f);
}

TEST(SizeReferenceComponent, LaterLayoutsScaleButNeverMoveTheReference)
{
    struct Case
    {
        int height;
        float pixelScale;
        float scaledFontSize; // 24 at the reference
        float scaledBorder;   // 3 at the reference, at least 1
        float scale;
    };
    // The scale is height / 720 x pixel scale: 1440 at 1.5 gives 2 x 1.5 = 3, so the font is 72
    // and the border 9. At height 180 the border would be 3 x 0.25 = 0.75 and is raised to 1, and
    // at height 0 it is 1 as well, while the font goes to 0.
    const Case cases[] = {
        {720, 1.0f, 24.0f, 3.0f, 1.0f},  {360, 1.0f, 12.0f, 1.5f, 0.5f},  {360, 2.0f, 24.0f, 3.0f, 1.0f},
        {1440, 1.0f, 48.0f, 6.0f, 2.0f}, {1440, 1.5f, 72.0f, 9.0f, 3.0f}, {180, 1.0f, 6.0f, 1.0f, 0.25f},
        {0, 1.0f, 0.0f, 1.0f, 0.0f},     {0, 2.0f, 0.0f, 1.0f, 0.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "height " << c.height << ", pixel scale " << c.pixelScale);
        SizeReferenceComponent component;
        resizeTo(component, 720);
        resizeTo(component, c.height);
        // Set after both layouts, so it has to take effect without another resize.
        component.pixelScale = c.pixelScale;

        EXPECT_EQ(component.referenceHeight, 720.0f);
        EXPECT_EQ(component.currentHeight, static_cast<float>(c.height));
        expectBaseSizes(component, 3, 14, 24, 4, 8);
        EXPECT_FLOAT_EQ(component.scaled(component.fontSize), c.scaledFontSize);
        EXPECT_FLOAT_EQ(component.scaledAtLeastOne(component.border), c.scaledBorder);
        EXPECT_FLOAT_EQ(component.getScale(), c.scale);
    }
}

TEST(SizeReferenceComponent, NothingBeforeAPositiveLayoutFixesTheReferenceOrMakesNaN)
{
    SizeReferenceComponent component;
    // A pixel scale other than 1 shows that it cannot lift the scale above 0 before there is a
    // reference.
    component.pixelScale = 2.0f;
    const auto expectZeroScale = [&]
    {
        EXPECT_EQ(component.getScale(), 0.0f);
        EXPECT_EQ(component.scaled(component.fontSize), 0.0f);
        EXPECT_EQ(component.scaled(12.0f), 0.0f);
        EXPECT_EQ(component.scaledAtLeastOne(component.border), 1.0f);
        // Even a large size is multiplied by the scale of 0 first and then raised to the minimum,
        // so the result is 1 and not 100.
        EXPECT_EQ(component.scaledAtLeastOne(100.0f), 1.0f);
    };

    expectZeroScale();
    resizeTo(component, 0);
    EXPECT_FALSE(component.isInitialised);
    EXPECT_EQ(component.referenceHeight, 0.0f);
    expectZeroScale();

    // The first positive layout, even after a zero one, is the reference.
    resizeTo(component, 360);
    EXPECT_TRUE(component.isInitialised);
    EXPECT_EQ(component.referenceHeight, 360.0f);
    expectBaseSizes(component, 1.5f, 7, 12, 2, 4);
    // The base font is 12 at the reference height of 360 and the height ratio is 1, so the pixel
    // scale of 2 set at the start gives 24.
    EXPECT_FLOAT_EQ(component.scaled(component.fontSize), 24.0f);
}
} // namespace
} // namespace Korvel::UI
