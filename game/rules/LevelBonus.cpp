/*
 * Gives a level's multiplier by table lookup, and can work the same figure out again by repeated
 * float multiplication. The two paths share no data, so computed() can serve as an independent
 * check on the table that of() reads.
 */
#include "game/rules/LevelBonus.h"

#include <array>
#include <cstddef>

namespace qv::rules {
namespace {

// Levels -4 to 19, as computed() gives them.
constexpr std::array<float, 24> kTable = {
    0x1.9b85c8p-2f, 0x1.edd3bcp-2f, 0x1.284bd8p-1f, 0x1.638e38p-1f,  // -4 .. -1
    0x1.aaaaaap-1f, 0x1p+0f,        0x1.333334p+0f, 0x1.70a3d8p+0f,  // 0 .. 3
    0x1.ba5e38p+0f, 0x1.096bbcp+1f, 0x1.313be4p+1f, 0x1.5f04ep+1f,   // 4 .. 7
    0x1.93ac02p+1f, 0x1.d03902p+1f, 0x1.0aed94p+2f, 0x1.2af59cp+2f,  // 8 .. 11
    0x1.4ed5a4p+2f, 0x1.7703c2p+2f, 0x1.a40436p+2f, 0x1.d66b1ep+2f,  // 12 .. 15
    0x1.02baeap+3f, 0x1.1c9a68p+3f, 0x1.39104p+3f,  0x1.585eaep+3f,  // 16 .. 19
};
constexpr int32_t kFirst = -4;

float power(float base, int32_t exponent) {
  float p = 1.0f;
  for (int32_t i = 0; i < exponent; ++i)
    p = p * base;
  return p;
}

}  // namespace

float LevelBonus::computed(int32_t level) {
  // Integer division truncates towards zero, so levels -4 to -1 stay in band 0 with a negative r,
  // while level -5 gives q = -1 and falls to the default 0. Level 7 gives q = 1, r = 2: 1.15 *
  // 1.15 * 2.0736 is about 2.742.
  const int32_t q = level / 5;
  const int32_t r = level % 5;
  switch (q) {
    case 0: {
      const int32_t k = r - 1;
      return k >= 0 ? power(1.2f, k) : 1.0f / power(1.2f, -k);
    }
    case 1:
      return power(1.15f, r) * 2.0736003f;
    case 2:
      return power(1.12f, r) * 4.1707506f;
    case 3:
      return power(1.1f, r) * 7.350288f;
    default:
      return 0.0f;
  }
}

float LevelBonus::of(int32_t level) {
  if (level < kFirst || level >= kFirst + int32_t(kTable.size())) return 0.0f;
  return kTable[size_t(level - kFirst)];
}

}  // namespace qv::rules
