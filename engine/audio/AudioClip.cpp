/*
 * Gives a clip's samples back to SDL_mixer on destruction.
 */
#include "engine/audio/AudioClip.h"

#include <SDL_mixer.h>

namespace qv {

AudioClip::~AudioClip() {
  if (chunk_) Mix_FreeChunk(chunk_);
}

}  // namespace qv
