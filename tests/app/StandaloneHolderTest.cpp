#include "app/StandaloneHolder.h"
#include "processor/AmpProcessor.h"
#include "resources/ProductTable.h"
#include "tests/support/Fixtures.h"
#include "resources/ParameterIds.h"

#include <gtest/gtest.h>

using namespace meridian;

TEST (StandaloneHolder, IsFoundWhileAliveAndHostsAStandAloneProcessor)
{
    vesper::test::TemporaryFolder folder;
    juce::PropertiesFile settings (folder.get().getChildFile ("standalone.settings"), juce::PropertiesFile::Options());
    EXPECT_EQ (StandaloneHolder::currentHolder, nullptr);
    {
        StandaloneHolder holder (&settings);
        EXPECT_EQ (StandaloneHolder::currentHolder, &holder);
        auto* processor = dynamic_cast<AmpProcessor*> (holder.processor.get());
        ASSERT_NE (processor, nullptr);
        EXPECT_TRUE (processor->isStandalone());
        EXPECT_EQ (processor->parameterState().getRawParameterValue (ids::stereoMode)->load(), 2.0f);
        EXPECT_TRUE (productLink ("VesperAmp", processor->isStandalone()).endsWith ("utm_medium=app"));

        holder.savePluginState();
        EXPECT_TRUE (settings.containsKey ("filterState"));
    }
    EXPECT_EQ (StandaloneHolder::currentHolder, nullptr);
}
