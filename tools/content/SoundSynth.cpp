/*
 * Builds each named clip as a buffer of float samples and encodes it as a WAV file in memory. A
 * clip is either a note table played by melody or a few layered addTone and addNoise calls. Both
 * of these add into the shared buffer and lengthen it when needed, so layers may start at any time
 * and in any order. Sums may pass full scale until wav clamps them, once, at the end.
 */
#include "tools/content/SoundSynth.h"

#include <algorithm>
#include <cmath>

namespace qv::content {
namespace {

constexpr double kTau = 6.283185307179586;

struct Note {
  int semitone;  // from A4; 99 is a rest
  double beats;
};

// Equal temperament: 12 semitones double the pitch, so 12 gives 880 Hz and -24 gives 110 Hz.
double freq(int semitone) {
  return 440.0 * std::pow(2.0, semitone / 12.0);
}

// Mixes one decaying tone into out from start for length seconds. The volume climbs over the first
// 5 ms (t * 200 reaches 1 at 0.005), which avoids a click at the onset.
void addTone(std::vector<float>& out, double start, double length, double hz, double volume,
             double decay, bool square = false) {
  auto first = static_cast<size_t>(start * SoundSynth::kSampleRate);
  auto count = static_cast<size_t>(length * SoundSynth::kSampleRate);
  if (out.size() < first + count) out.resize(first + count, 0.0f);
  for (size_t i = 0; i < count; ++i) {
    double t = double(i) / SoundSynth::kSampleRate;
    double env = std::min(1.0, t * 200.0) * std::exp(-t * decay);
    double s = std::sin(kTau * hz * t);
    if (square) s = s >= 0 ? 0.6 : -0.6;
    out[first + i] += static_cast<float>(s * env * volume);
  }
}

// Mixes in a burst of muffled noise. The generator starts from seed alone, so the same seed gives
// the same samples on every run.
void addNoise(std::vector<float>& out, double start, double length, double volume, double decay,
              std::uint32_t seed) {
  auto first = static_cast<size_t>(start * SoundSynth::kSampleRate);
  auto count = static_cast<size_t>(length * SoundSynth::kSampleRate);
  if (out.size() < first + count) out.resize(first + count, 0.0f);
  std::uint32_t state = seed * 2654435761u + 1;
  float low = 0;
  for (size_t i = 0; i < count; ++i) {
    state = state * 1664525u + 1013904223u;
    // The upper 24 bits fit a float exactly and map to -1 up to just below 1.
    float white = float(state >> 8) / float(1 << 24) * 2.0f - 1.0f;
    // One-pole low-pass: low moves 30 % of the way to each new value, which softens the hiss.
    low += (white - low) * 0.3f;
    double t = double(i) / SoundSynth::kSampleRate;
    out[first + i] += static_cast<float>(low * std::exp(-t * decay) * volume);
  }
}

// Plays the table repeats times, each note as a sine with a quieter square wave bassShift
// semitones away.
std::vector<float> melody(const std::vector<Note>& notes, double bpm, int repeats, int bassShift) {
  std::vector<float> out;
  double beat = 60.0 / bpm, t = 0;
  for (int r = 0; r < repeats; ++r) {
    for (const auto& n : notes) {
      if (n.semitone != 99) {
        // The extra 10 % lets a note ring into the next one.
        addTone(out, t, n.beats * beat * 1.1, freq(n.semitone), 0.22, 3.0);
        addTone(out, t, n.beats * beat, freq(n.semitone + bassShift), 0.12, 1.5, true);
      }
      // A rest only moves the time on, so one at the very end adds no silence to the buffer.
      t += n.beats * beat;
    }
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> SoundSynth::wav(const std::vector<float>& samples) {
  std::vector<std::uint8_t> out;
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      out.push_back(std::uint8_t(v >> (8 * i)));
  };
  auto put16 = [&](std::uint16_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
  };
  auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The size field leaves out its own 4 bytes and the 4 before it: 44 header bytes minus 8 is 36.
  put32(36 + dataBytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(16);
  put16(1);
  put16(1);
  put32(kSampleRate);
  put32(kSampleRate * 2);
  put16(2);
  put16(16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put32(dataBytes);
  for (float s : samples) {
    // Clamping first keeps loud mixes from wrapping round in 16 bits; full scale becomes 32000,
    // inside the limit of 32767.
    auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32000.0f));
    put16(static_cast<std::uint16_t>(v));
  }
  return out;
}

std::vector<std::uint8_t> SoundSynth::clip(std::string_view name) {
  std::vector<float> s;
  if (name == "MainHome") {
    s = melody({{0, 1},
                {4, 1},
                {7, 1},
                {4, 1},
                {5, 1},
                {9, 1},
                {7, 2},
                {2, 1},
                {5, 1},
                {9, 1},
                {5, 1},
                {4, 1},
                {2, 1},
                {0, 2}},
               112, 2, -24);
  } else if (name == "GamePlay") {
    s = melody({{-3, 0.5},
                {0, 0.5},
                {4, 0.5},
                {0, 0.5},
                {-1, 0.5},
                {2, 0.5},
                {5, 0.5},
                {2, 0.5},
                {-3, 0.5},
                {0, 0.5},
                {4, 0.5},
                {7, 0.5},
                {5, 1},
                {99, 1}},
               140, 3, -24);
  } else if (name == "piece_Buzz") {
    addTone(s, 0, 0.09, 880, 0.4, 30);
    addTone(s, 0, 0.09, 1320, 0.2, 40);
  } else if (name == "Attack_Boss") {
    addNoise(s, 0, 0.25, 0.6, 14, 3);
    addTone(s, 0, 0.2, 180, 0.4, 12);
  } else if (name == "Boss_Beat") {
    addNoise(s, 0, 0.35, 0.7, 9, 5);
    addTone(s, 0, 0.3, 90, 0.6, 8);
  } else if (name == "Boss_Skill") {
    // Six tones start 60 ms apart and rise from 300 to 750 Hz; the last ends at 0.6 s, together
    // with the noise.
    for (int i = 0; i < 6; ++i)
      addTone(s, i * 0.06, 0.3, 300.0 + i * 90, 0.25, 6);
    addNoise(s, 0, 0.6, 0.3, 4, 9);
  } else if (name == "Victory") {
    s = melody({{0, 0.5}, {4, 0.5}, {7, 0.5}, {12, 1.5}, {7, 0.5}, {12, 2}}, 130, 1, -12);
  } else if (name == "Defeat") {
    s = melody({{7, 1}, {6, 1}, {5, 1}, {4, 3}}, 90, 1, -12);
  } else {
    addTone(s, 0, 0.15, 660, 0.3, 10);
  }
  return wav(s);
}

}  // namespace qv::content
