/*
 * Opens and closes editors on one processor to check that the size outlives the editor. The
 * processor holds the bounds, so a resize in one editor, or a direct setEditorBounds, decides how
 * the next one opens. Destroying an editor must also clear the processor's listener and its UI
 * flag.
 */
#include "effect/plugin/VeltoProcessor.h"
#include "plugin/model/TemporaryFolder.h"
#include "plugin/support/ProcessorFixture.h"
#include "ui/editor/PluginEditor.h"
#include "ui/editor/UIContainer.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Korvel;
using namespace Korvel::Test;

// The product's editor: the library's editor over the plain control factory, with the whole design.
TEST(VeltoEditor, OpensAtTheStoredOrTheDesignSizeWithinTheLimits)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    TemporaryFolder folder;
    VeltoProcessor processor(foldersBelow(folder.path()));
    processor.prepareToPlay(48000.0, 512);

    // gtest's ASSERT macros need a void function, so this value-returning lambda uses EXPECT; the
    // caller owns the editor.
    auto open = [&]
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
        EXPECT_NE(dynamic_cast<UI::PluginEditor*>(editor.get()), nullptr);
        return editor;
    };
    {
        auto editor = open();
        auto& plugin = dynamic_cast<UI::PluginEditor&>(*editor);
        EXPECT_EQ(editor->getBounds().withZeroOrigin(), juce::Rectangle<int>(1200, 640));
        EXPECT_NE(plugin.mainContainer, nullptr);
        EXPECT_NE(plugin.openGLContextHolder, nullptr);
        EXPECT_EQ(plugin.keyboard, nullptr); // the product has no keyboard
        EXPECT_EQ(processor.getListener(), &plugin.queues);
        EXPECT_TRUE(processor.getCore().getHasUI());
        // 900 / 480 is 1.875, the same ratio as 1200 / 640, so the size survives reopening
        // unchanged.
        editor->setSize(900, 480);
    }
    EXPECT_EQ(processor.getListener(), nullptr);
    EXPECT_FALSE(processor.getCore().getHasUI());
    EXPECT_EQ(open()->getBounds().withZeroOrigin(), juce::Rectangle<int>(900, 480));

    struct Case
    {
        juce::Rectangle<int> stored;
        int width, height;
    };
    // Limits are twice and half the design: 3000x1600 opens as 2400x1280, 100x100 as 600x320. A
    // zero width discards the stored height too, giving 1200x640.
    for (const auto& c : {Case{{0, 0, 3000, 1600}, 2400, 1280}, Case{{0, 0, 0, 1000}, 1200, 640},
                          Case{{0, 0, 100, 100}, 600, 320}})
    {
        processor.setEditorBounds(c.stored);
        auto editor = open();
        EXPECT_EQ(editor->getWidth(), c.width) << c.stored.toString();
        EXPECT_EQ(editor->getHeight(), c.height) << c.stored.toString();
        ASSERT_NE(editor->getConstrainer(), nullptr);
        EXPECT_DOUBLE_EQ(editor->getConstrainer()->getFixedAspectRatio(), 1.875);
        EXPECT_TRUE(editor->isResizable());
    }
}
