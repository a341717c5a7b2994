// The wrapping layer: byte i of the payload gains base + (i + 1) * step; the step byte, the base
// byte and eight lane sums over everything before the sums follow.
#include <gtest/gtest.h>

#include "block/stored_block.h"

using namespace std::string_literals;

namespace {

TEST(Layer, StepAndBaseZeroKeepThePayloadAndSumItsLanes) {
  const std::string payload = "ABCDEFGHIJ";  // lanes 0 and 1 hold two payload bytes each
  const std::string layer = WrapLayer(payload, 0, 0);
  // Lane 0: 'A' + 'I' = 0x8A, lane 1: 'B' + 'J' = 0x8C; lanes 2 and 3 add the zero key bytes.
  EXPECT_EQ(layer, "ABCDEFGHIJ\x00\x00\x8A\x8C" "CDEFGH"s);
}

TEST(Layer, ScramblesByBasePlusPositionTimesStepModulo256) {
  // 0x10 + 1 * 0x80 + 0x7F = 0x10F, 0x20 + 2 * 0x80 + 0x7F = 0x19F.
  const std::string layer = WrapLayer("\x10\x20", 0x80, 0x7F);
  EXPECT_EQ(layer, "\x0F\x9F\x80\x7F\x0F\x9F\x80\x7F\x00\x00\x00\x00"s);
}

TEST(Layer, UnwrapRestoresWhatWrapScrambled) {
  std::string payload;
  for (int i = 0; i < 300; ++i) payload += static_cast<char>(i * 7);
  for (const LayerKey key :
       {LayerKey{0, 0}, LayerKey{1, 0}, LayerKey{59, 167}, LayerKey{255, 255}}) {
    SCOPED_TRACE(testing::Message() << "step " << int(key.step) << " base " << int(key.base));
    std::string block = WrapLayer(payload, key.step, key.base);
    ASSERT_EQ(block.size(), payload.size() + 10);
    EXPECT_TRUE(UnwrapLayer(block));
    EXPECT_EQ(block, payload);
  }
}

TEST(Layer, TenByteLayerComparesLanesZeroAndOneWithStepAndBase) {
  std::string valid = "\x07\x09\x07\x09\x00\x00\x00\x00\x00\x00"s;
  EXPECT_TRUE(UnwrapLayer(valid));
  EXPECT_EQ(valid, "");

  std::string laneSevenOff = "\x07\x09\x07\x09\x00\x00\x00\x00\x00\x01"s;
  EXPECT_FALSE(UnwrapLayer(laneSevenOff));
  EXPECT_EQ(laneSevenOff, "") << "the layer's fields go even when the check fails";
}

TEST(Layer, AnyChangedByteBeforeTheSumsFailsTheCheck) {
  const std::string layer = WrapLayer("some payload bytes", 13, 200);
  for (size_t p = 0; p + 8 < layer.size(); ++p) {
    SCOPED_TRACE(testing::Message() << "byte " << p);
    std::string damaged = layer;
    damaged[p] = static_cast<char>(damaged[p] + 1);
    EXPECT_FALSE(UnwrapLayer(damaged));
    EXPECT_EQ(damaged.size(), layer.size() - 10);
  }
}

TEST(Layer, ShorterThanTenBytesIsLeftAloneAndFails) {
  std::string block = "123456789";
  EXPECT_FALSE(UnwrapLayer(block));
  EXPECT_EQ(block, "123456789");
}

}  // namespace
