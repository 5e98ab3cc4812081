/*
 * Builds test signals, runs them through a hosted plug-in and inspects or saves the result.
 * MakeTones and MakeNoise fill a Stereo, Render feeds it to HostedPlugin::Process block by block
 * into a second Stereo, ToneLevelDb measures one frequency in the output, and WriteWav stores any
 * Stereo as float WAV. Frame counts come from the left channel, so both channels are expected to
 * have equal length.
 */
#include "tools/testhost/Audio.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <random>

namespace testhost {

Stereo MakeTones(const ToneSequence& tones, double sampleRate) {
  Stereo s;
  const size_t perTone = static_cast<size_t>(tones.toneSeconds * sampleRate);
  // The fade is a quarter of a tone or 5 ms, whichever is shorter: 0.5 s at 48000 Hz gives perTone
  // 24000 and fade 240. A fade of 0 skips both ramps, so nothing divides by zero.
  const size_t fade = std::min<size_t>(perTone / 4, static_cast<size_t>(0.005 * sampleRate));
  for (double f : tones.frequencies) {
    for (size_t n = 0; n < perTone; ++n) {
      double env = 1.0;
      if (n < fade) env = static_cast<double>(n) / static_cast<double>(fade);
      // The last sample (n = perTone - 1) gets envelope 0.
      if (perTone - n <= fade) env = static_cast<double>(perTone - n - 1) / static_cast<double>(fade);
      // The phase uses n within the tone, so every tone starts at phase 0.
      const double v = tones.amplitude * env * std::sin(2.0 * std::numbers::pi * f * static_cast<double>(n) / sampleRate);
      s.left.push_back(v);
      s.right.push_back(v);
    }
  }
  return s;
}

Stereo MakeNoise(size_t length, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> dist(-0.7, 0.7);
  Stereo s;
  s.left.resize(length);
  s.right.resize(length);
  for (size_t i = 0; i < length; ++i) {
    s.left[i] = dist(rng);
    // Both channels draw alternately from one generator, so they differ, yet the seed fixes the
    // whole signal.
    s.right[i] = dist(rng);
  }
  return s;
}

bool Render(HostedPlugin& plugin, const Stereo& input, int blockSize, int extraFrames, Stereo& output) {
  // A negative extraFrames counts as none.
  const size_t total = input.Frames() + static_cast<size_t>(std::max(0, extraFrames));
  output.left.assign(total, 0.0);
  output.right.assign(total, 0.0);
  std::vector<double> inL(static_cast<size_t>(blockSize)), inR(static_cast<size_t>(blockSize));
  for (size_t pos = 0; pos < total; pos += static_cast<size_t>(blockSize)) {
    // The last block may be shorter than blockSize.
    const int frames = static_cast<int>(std::min<size_t>(static_cast<size_t>(blockSize), total - pos));
    for (int i = 0; i < frames; ++i) {
      const size_t k = pos + static_cast<size_t>(i);
      inL[static_cast<size_t>(i)] = k < input.Frames() ? input.left[k] : 0.0;
      inR[static_cast<size_t>(i)] = k < input.Frames() ? input.right[k] : 0.0;
    }
    const double* in[2] = {inL.data(), inR.data()};
    // The plug-in writes straight into output at pos, which is why output is sized to total first.
    double* out[2] = {output.left.data() + pos, output.right.data() + pos};
    // On the first failure the output keeps whatever was rendered so far.
    if (!plugin.Process(in, out, frames)) return false;
  }
  return true;
}

double ToneLevelDb(const std::vector<double>& x, size_t start, size_t count, double frequency, double sampleRate) {
  // A Hann-weighted single-bin DFT: leakage from other tones stays far down.
  double re = 0.0, im = 0.0, wsum = 0.0;
  const size_t end = std::min(x.size(), start + count);
  for (size_t n = start; n < end; ++n) {
    const double t = static_cast<double>(n - start);
    const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * t / static_cast<double>(count));
    // The phase uses the absolute n; the magnitude does not depend on it.
    const double ph = 2.0 * std::numbers::pi * frequency * static_cast<double>(n) / sampleRate;
    re += w * x[n] * std::cos(ph);
    im += w * x[n] * std::sin(ph);
    wsum += w;
  }
  if (wsum <= 0.0) return -400.0;
  // Doubling and dividing by the window sum scale a sine of amplitude A back to about A: 0.5 gives
  // about -6.02 dB.
  const double amp = 2.0 * std::sqrt(re * re + im * im) / wsum;
  return amp > 1e-20 ? 20.0 * std::log10(amp) : -400.0;
}

namespace {

void Put32(std::FILE* f, uint32_t v) {
  // Little-endian, as RIFF requires.
  const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  std::fwrite(b, 1, 4, f);
}

void Put16(std::FILE* f, uint16_t v) {
  const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
  std::fwrite(b, 1, 2, f);
}

}  // namespace

bool WriteWav(const std::wstring& path, const Stereo& signal, int sampleRate) {
  std::FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return false;
  const uint32_t frames = static_cast<uint32_t>(signal.Frames());
  const uint32_t dataBytes = frames * 2u * 4u;
  std::fwrite("RIFF", 1, 4, f);
  // Sums "WAVE", the fmt chunk (18 bytes), the fact chunk (4 bytes) and the data chunk, each with
  // its 8-byte header.
  Put32(f, 4 + (8 + 18) + (8 + 4) + (8 + dataBytes));
  std::fwrite("WAVE", 1, 4, f);
  std::fwrite("fmt ", 1, 4, f);
  // 18 bytes include the extension size written as 0 at the end of the chunk.
  Put32(f, 18);
  Put16(f, 3);  // IEEE float
  Put16(f, 2);
  Put32(f, static_cast<uint32_t>(sampleRate));
  // Eight bytes per frame: two channels of 4-byte floats.
  Put32(f, static_cast<uint32_t>(sampleRate) * 8u);
  Put16(f, 8);
  Put16(f, 32);
  Put16(f, 0);
  std::fwrite("fact", 1, 4, f);
  Put32(f, 4);
  Put32(f, frames);
  std::fwrite("data", 1, 4, f);
  Put32(f, dataBytes);
  for (uint32_t i = 0; i < frames; ++i) {
    const float lr[2] = {static_cast<float>(signal.left[i]), static_cast<float>(signal.right[i])};
    std::fwrite(lr, sizeof(float), 2, f);
  }
  // Write errors are read before fclose, which also must succeed.
  const bool ok = std::ferror(f) == 0;
  return std::fclose(f) == 0 && ok;
}

}  // namespace testhost
