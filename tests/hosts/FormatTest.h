/*
 * Lets a suite written once run against both plug-in formats: the fixture turns the test's
 * parameter into a loader, and the macro supplies the two values and their readable names.
 */
#pragma once

#include "hosts/PluginLoader.h"

#include <gtest/gtest.h>

#include <string>

namespace Korvel::Test
{
// A test run once per plug-in format, named after it ("VST3", "LV2").
class FormatTest : public testing::TestWithParam<PluginFormat>
{
protected:
    const PluginLoader& loader() const { return PluginLoader::forFormat(GetParam()); }
};

inline std::string formatTestName(const testing::TestParamInfo<PluginFormat>& info)
{
    return formatName(info.param);
}
} // namespace Korvel::Test

// Use it once per suite, at namespace scope after the fixture class.
#define VELTO_FOR_EVERY_FORMAT(Suite)                                                                        \
    INSTANTIATE_TEST_SUITE_P(                                                                                \
        Formats, Suite, testing::Values(Korvel::Test::PluginFormat::Vst3, Korvel::Test::PluginFormat::Lv2),  \
        Korvel::Test::formatTestName)
