#include "capture/namz/NamzReader.h"
#include "tools/factory/CaptureWriter.h"
#include "tools/factory/DemoLoops.h"
#include "tools/factory/NamzWriter.h"

#include <gtest/gtest.h>

using namespace vesper::factory;

TEST (NamzWriter, PackedCaptureDecodesToTheSameWeightsAndMetadata)
{
    const auto& voicing = factoryVoicings().back();
    const auto capture = CaptureWriter::capture (voicing, 5, DemoLoops::referencePhrase());
    const auto packed = NamzWriter::pack (capture);

    const auto decoded = namz::decode (packed.getData(), packed.getSize(), 1 << 20);
    ASSERT_TRUE (decoded.valid);
    const auto* weights = decoded.weightsOf (decoded.json);
    ASSERT_NE (weights, nullptr);
    ASSERT_EQ (weights->size(), capture["weights"].size());
    for (std::size_t i = 0; i < weights->size(); ++i)
        ASSERT_EQ ((*weights)[i], capture["weights"][i].get<float>()) << i;
    EXPECT_EQ (decoded.json["config"], capture["config"]);

    const auto meta = namz::readMeta (packed.getData(), packed.getSize());
    EXPECT_EQ (meta.at ("tone_type"), "hi-gain");
    EXPECT_EQ (meta.at ("gear_model"), voicing.name);
    EXPECT_FALSE (meta.at ("loudness").empty());
}
