/*
 * Checks the link between a filter band's host parameters and a listener in both directions. Host
 * changes reach the listener as a full set of frequency, resonance and gain; the setters write to
 * the parameter, and the value comes back the same way. While a delivery is running,
 * isDeliveringChange is true and writes are dropped, which keeps the listener's reaction from
 * feeding back to the host.
 */
#include "ui/displays/BiquadFilterPointAttachment.h"
#include "FilterBands.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

using namespace Korvel;
using Korvel::Test::FilterBands;
using UI::BiquadFilterPointAttachment;

namespace
{
struct Values
{
    float frequency, resonance, gain;
    bool operator==(const Values&) const = default;
};

// Lets gtest print the numbers when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Values& v)
{
    return os << "{" << v.frequency << ", " << v.resonance << ", " << v.gain << "}";
}

struct RecordingListener : BiquadFilterPointAttachment::Listener
{
    void onFilterParameterChanged(float f, float r, float g) override
    {
        // Stored before the reaction runs, so a call whose reaction throws is still recorded.
        calls.push_back({f, r, g});
        if (attachment != nullptr) ignoringDuringCall.push_back(attachment->isDeliveringChange());
        if (react) react();
    }

    std::vector<Values> calls;
    std::vector<bool> ignoringDuringCall;
    BiquadFilterPointAttachment* attachment = nullptr;
    std::function<void()> react;
};
} // namespace

TEST(BiquadFilterPointAttachment, SendsTheBandAtOnceAndEveryHostChangeWithoutWritingBack)
{
    FilterBands bands;
    auto& band = bands.bands[0];
    band.gain->setValueNotifyingHost(band.gain->convertTo0to1(6.0f));
    bands.valuesSet = 0;
    RecordingListener listener;
    BiquadFilterPointAttachment attachment(listener, {band.frequency, band.resonance, band.gain});
    // The constructor has already sent its updates by now, so the flag is recorded only for later
    // calls.
    listener.attachment = &attachment;

    ASSERT_EQ(listener.calls.size(), 3u) << "one initial update per parameter";
    EXPECT_EQ(listener.calls.back(), (Values{1000.0f, 0.0f, 6.0f}));

    listener.calls.clear();
    band.frequency->setValueNotifyingHost(band.frequency->convertTo0to1(250.0f));
    ASSERT_EQ(listener.calls.size(), 1u);
    // Near, because the frequency goes through the 0..1 scale and back.
    EXPECT_NEAR(listener.calls[0].frequency, 250.0f, 0.01f);
    EXPECT_EQ(listener.calls[0].gain, 6.0f);
    EXPECT_EQ(listener.ignoringDuringCall.back(), true);
    EXPECT_FALSE(attachment.isDeliveringChange());
    EXPECT_EQ(bands.gesturesBegun, 0);

    // The point's reaction inside a delivery writes nothing.
    listener.react = [&] { attachment.setGain(12.0f); };
    band.resonance->setValueNotifyingHost(band.resonance->convertTo0to1(3.0f));
    // A write that got through would read 12 here.
    EXPECT_EQ(band.gain->get(), 6.0f);
    EXPECT_EQ(bands.gesturesBegun, 0);
}

TEST(BiquadFilterPointAttachment, AWriteIsOneCompleteGestureThatComesBackAsTheParameterHoldsIt)
{
    FilterBands bands;
    auto& band = bands.bands[0];
    RecordingListener listener;
    BiquadFilterPointAttachment attachment(listener, {band.frequency, band.resonance, band.gain});
    // Drops the updates from construction, so that the calls below come from writes.
    listener.calls.clear();

    attachment.setFrequency(3557.0f);
    EXPECT_EQ(bands.gesturesBegun, 1);
    EXPECT_EQ(bands.gesturesEnded, 1);
    EXPECT_TRUE(bands.everyValueInsideAGesture);
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_NEAR(listener.calls[0].frequency, 3557.0f, 0.1f);

    // Beyond the range: the parameter clamps, and the clamped value is what comes back.
    attachment.setGain(40.0f);
    EXPECT_EQ(listener.calls.back().gain, 24.0f);
    // The value it already has: JUCE sends nothing, no gesture.
    const int gestures = bands.gesturesBegun;
    // 40 is clamped to 24, which the gain already holds; the resonance has been 0 from the start.
    attachment.setGain(40.0f);
    attachment.setResonance(0.0f);
    EXPECT_EQ(bands.gesturesBegun, gestures);
}

TEST(BiquadFilterPointAttachment, AbsentParametersReadTheirDefaultsAndAreNeverWritten)
{
    FilterBands bands;
    auto& band = bands.bands[0];
    RecordingListener listener;
    BiquadFilterPointAttachment attachment(listener, {nullptr, nullptr, band.gain});
    // One call for the single parameter present, with 1000 Hz and 0 filled in for the absent ones.
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_EQ(listener.calls[0], (Values{1000.0f, 0.0f, 0.0f}));

    attachment.setFrequency(50.0f);
    attachment.setResonance(5.0f);
    EXPECT_EQ(bands.gesturesBegun, 0);
    EXPECT_EQ(band.frequency->get(), 1000.0f);

    BiquadFilterPointAttachment none(listener, {});
    EXPECT_EQ(listener.calls.size(), 1u) << "nothing to send";
}

TEST(BiquadFilterPointAttachment, AThrowingListenerLeavesTheAttachmentWriting)
{
    FilterBands bands;
    auto& band = bands.bands[0];
    RecordingListener listener;
    BiquadFilterPointAttachment attachment(listener, {band.frequency, nullptr, nullptr});
    listener.react = [] { throw std::runtime_error("listener"); };
    EXPECT_THROW(band.frequency->setValueNotifyingHost(0.5f), std::runtime_error);
    // The exception leaves through the delivery, so the flag has to be cleared on that path too;
    // left set, it would swallow the write below.
    EXPECT_FALSE(attachment.isDeliveringChange());

    listener.react = nullptr;
    attachment.setFrequency(100.0f);
    EXPECT_NEAR(band.frequency->get(), 100.0f, 0.01f);
}
