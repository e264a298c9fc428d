/*
 * Turns board columns and rows, and places in the figures' row, into coordinates. All sizes derive
 * from the GameStatic tile scale, hero radius and grid size, so results follow those values at the
 * moment of the call.
 */
#include "game/board/UtilitiesBoard.h"

#include "game/shared/GameStatic.h"

int32_t UtilitiesBoard::GetMaxGridYByGridX(int32_t x) {
  return (x % 2 != 0) ? GameStatic::GridSizeY - 1 : GameStatic::GridSizeY;
}

float UtilitiesBoard::GetXByCol(int32_t col) {
  const float b = GetRangeSizeTile(GameStatic::ScaleTile);
  // With 7 columns, column 3 is at 0. With 6 there is no middle column, so the half step below
  // puts columns 2 and 3 at -0.5b and +0.5b.
  if (GameStatic::GridSizeX % 2 != 0) return b * float(col - GameStatic::GridSizeX / 2);
  return b * 0.5f + b * float(col - GameStatic::GridSizeX / 2);
}

float UtilitiesBoard::GetYByRow(int32_t row, int32_t col) {
  const float h = GameStatic::ScaleTile * 1.1f * 0.9f;
  const float s = (col % 2 != 0) ? GameStatic::ScaleTile * 0.9f * 0.5f : 0.0f;
  // Rows grow downwards, and s lowers the odd columns further.
  return GameStatic::OffsetYByRatio + (h * -0.5f - h * float(row - GameStatic::GridSizeY / 2) - s);
}

qv::Vec3 UtilitiesBoard::GetScaleOne() {
  return {GameStatic::ScaleTile, GameStatic::ScaleTile, GameStatic::ScaleTile};
}

float UtilitiesBoard::GetRangeSizeTile(float scale) {
  return scale * 0.9f;
}

float UtilitiesBoard::GetXByCol(int32_t col, int32_t maxSize) {
  // Rows of up to three figures are spaced wider. Four figures use u = 2R, which gives -3R, -R, R
  // and 3R.
  const float u = GetRangeSizeHero(maxSize < 4 ? 3.0f : 2.0f);
  float x = float(col - maxSize / 2) * u;
  if (maxSize % 2 == 0) x += u * 0.5f;
  return x;
}

float UtilitiesBoard::GetRangeSizeHero(float scale) {
  return GameStatic::HeroRadius * scale;
}
