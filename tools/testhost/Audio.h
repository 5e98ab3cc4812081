#pragma once
// Test signals, rendering through a hosted plug-in, level measurement and WAV
// output.

#include <string>
#include <vector>

#include "tools/testhost/HostedPlugin.h"

namespace testhost {

struct Stereo {
  std::vector<double> left, right;
  size_t Frames() const { return left.size(); }
};

// A tone sequence: each frequency for toneSeconds, amplitude amp, with short
// fades so that the steps do not click.
struct ToneSequence {
  std::vector<double> frequencies;
  double toneSeconds = 0.5;
  double amplitude = 0.5;
};

Stereo MakeTones(const ToneSequence& tones, double sampleRate);

// White noise in both channels, uniform in -0.7 .. 0.7, the same for a seed.
Stereo MakeNoise(size_t length, unsigned seed);

// Runs the signal through the plug-in in blocks of blockSize; appends extra
// frames of silence so that the delayed tail comes out too.
bool Render(HostedPlugin& plugin, const Stereo& input, int blockSize, int extraFrames, Stereo& output);

// Level of a tone in dB relative to amplitude 1: the magnitude of one
// frequency over [start, start + count) (a single-bin DFT).
double ToneLevelDb(const std::vector<double>& x, size_t start, size_t count, double frequency, double sampleRate);

// Writes 32-bit float stereo WAV.
bool WriteWav(const std::wstring& path, const Stereo& signal, int sampleRate);

}  // namespace testhost
