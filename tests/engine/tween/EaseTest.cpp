#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/tween/Ease.h"

namespace {

using qv::Ease;

struct EaseCase {
  Ease ease;
  const char* name;
  float at25, at50, at75;
};

// Values worked out from each curve's formula (Back overshoot 1.70158).
const EaseCase kCases[] = {
    {Ease::Linear, "Linear", 0.2500000f, 0.5000000f, 0.7500000f},
    {Ease::InSine, "InSine", 0.0761205f, 0.2928932f, 0.6173166f},
    {Ease::OutSine, "OutSine", 0.3826834f, 0.7071068f, 0.9238795f},
    {Ease::InOutSine, "InOutSine", 0.1464466f, 0.5000000f, 0.8535534f},
    {Ease::InQuad, "InQuad", 0.0625000f, 0.2500000f, 0.5625000f},
    {Ease::OutQuad, "OutQuad", 0.4375000f, 0.7500000f, 0.9375000f},
    {Ease::InOutQuad, "InOutQuad", 0.1250000f, 0.5000000f, 0.8750000f},
    {Ease::InCubic, "InCubic", 0.0156250f, 0.1250000f, 0.4218750f},
    {Ease::OutCubic, "OutCubic", 0.5781250f, 0.8750000f, 0.9843750f},
    {Ease::InOutCubic, "InOutCubic", 0.0625000f, 0.5000000f, 0.9375000f},
    {Ease::InQuart, "InQuart", 0.0039062f, 0.0625000f, 0.3164062f},
    {Ease::OutQuart, "OutQuart", 0.6835938f, 0.9375000f, 0.9960938f},
    {Ease::InOutQuart, "InOutQuart", 0.0312500f, 0.5000000f, 0.9687500f},
    {Ease::InQuint, "InQuint", 0.0009766f, 0.0312500f, 0.2373047f},
    {Ease::OutQuint, "OutQuint", 0.7626953f, 0.9687500f, 0.9990234f},
    {Ease::InOutQuint, "InOutQuint", 0.0156250f, 0.5000000f, 0.9843750f},
    {Ease::InExpo, "InExpo", 0.0055243f, 0.0312500f, 0.1767767f},
    {Ease::OutExpo, "OutExpo", 0.8232233f, 0.9687500f, 0.9944757f},
    {Ease::InOutExpo, "InOutExpo", 0.0156250f, 0.5000000f, 0.9843750f},
    {Ease::InCirc, "InCirc", 0.0317542f, 0.1339746f, 0.3385622f},
    {Ease::OutCirc, "OutCirc", 0.6614378f, 0.8660254f, 0.9682458f},
    {Ease::InOutCirc, "InOutCirc", 0.0669873f, 0.5000000f, 0.9330127f},
    {Ease::InElastic, "InElastic", -0.0055243f, -0.0156250f, 0.0883883f},
    {Ease::OutElastic, "OutElastic", 0.9116117f, 1.0156250f, 1.0055243f},
    {Ease::InOutElastic, "InOutElastic", 0.0119694f, 0.5000000f, 0.9880306f},
    {Ease::InBack, "InBack", -0.0641366f, -0.0876975f, 0.1825903f},
    {Ease::OutBack, "OutBack", 0.8174097f, 1.0876975f, 1.0641366f},
    {Ease::InOutBack, "InOutBack", -0.0996818f, 0.5000000f, 1.0996818f},
    {Ease::InBounce, "InBounce", 0.0273438f, 0.2343750f, 0.5273438f},
    {Ease::OutBounce, "OutBounce", 0.4726562f, 0.7656250f, 0.9726562f},
    {Ease::InOutBounce, "InOutBounce", 0.1171875f, 0.5000000f, 0.8828125f},
};

TEST(Ease, ValuesAtKnownPoints) {
  for (const EaseCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(qv::easeValue(c.ease, 0.f), 0.f);
    EXPECT_NEAR(qv::easeValue(c.ease, 0.25f), c.at25, 2e-6f);
    EXPECT_NEAR(qv::easeValue(c.ease, 0.5f), c.at50, 2e-6f);
    EXPECT_NEAR(qv::easeValue(c.ease, 0.75f), c.at75, 2e-6f);
    EXPECT_EQ(qv::easeValue(c.ease, 1.f), 1.f);
    // Outside 0..1 the curve holds its ends (a play head clamped a hair past the end).
    EXPECT_EQ(qv::easeValue(c.ease, 1.5f), 1.f);
    EXPECT_EQ(qv::easeValue(c.ease, -0.5f), 0.f);
  }
}

TEST(Ease, NamesRoundTripAndParseAsTemplatesWriteThem) {
  for (const EaseCase& c : kCases) {
    EXPECT_EQ(qv::easeName(c.ease), c.name);
    EXPECT_EQ(qv::parseEase(c.name), c.ease) << c.name;
  }
  EXPECT_EQ(qv::parseEase("outback"), Ease::OutBack);
  EXPECT_EQ(qv::parseEase(" InOutSine "), Ease::InOutSine);
  EXPECT_EQ(qv::parseEase("Ease.InCubic"), Ease::InCubic);
  EXPECT_EQ(qv::parseEase(""), std::nullopt);
  EXPECT_EQ(qv::parseEase("OutBackk"), std::nullopt);
  EXPECT_EQ(qv::parseEase("Ease"), std::nullopt);
}

TEST(Ease, UnknownNameFallsBackWithAWarning) {
  qv::LogCapture capture;
  EXPECT_EQ(qv::parseEaseOr("Wobbly"), qv::kDefaultEase);
  EXPECT_EQ(qv::parseEaseOr("Wobbly", Ease::Linear), Ease::Linear);
  EXPECT_TRUE(capture.contains("Wobbly"));
}

}  // namespace
