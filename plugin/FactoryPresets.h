#pragma once
// The plug-in's built-in presets as base64 text of their state chunks.
// The data is generated (plugin/FactoryPresets.cpp, by tools/presetgen).

struct TFactoryPresetBlob {
  const char* name;
  const char* base64;  // standard alphabet, '=' padding
  int byteCount;       // length of the decoded state chunk
};

constexpr int kFactoryPresetCount = 21;

// The state of a freshly built plug-in, which the constructor captures as
// "Default" (kept here so that the two can be compared).
extern const TFactoryPresetBlob kDefaultPresetBlob;

// The factory presets in the order they follow "Default".
extern const TFactoryPresetBlob kFactoryPresetBlobs[kFactoryPresetCount];
