#pragma once
// The configuration record a plug-in hands to the kit when it is constructed.
// Everything here is fixed for the life of the instance.

namespace kit {

struct Config {
  int nParams = 0;                 // number of host parameters
  int nPresets = 0;                // number of preset records
  const char* channelIOStr = "";   // channel layout, e.g. "2-2" (inputs-outputs); only the first layout is used
  const char* pluginName = "";
  const char* productName = "";
  const char* mfrName = "";        // maker name
  int vendorVersion = 0;           // major in the upper 16 bits, minor and patch in the two lower bytes
  int uniqueID = 0;                // four characters, see MakeFourCC
  int mfrID = 0;                   // four characters, see MakeFourCC
  int latency = 0;                 // initial latency in samples
  bool plugDoesMidiIn = false;
  bool plugDoesMidiOut = false;
  bool plugDoesMPE = false;
  bool plugDoesChunks = false;     // the state is one opaque chunk
  int plugType = 0;                // 0 effect, 1 instrument, 2 MIDI effect
  bool plugHasUI = false;
  int plugWidth = 0;               // editor size in pixels
  int plugHeight = 0;
  const char* bundleID = "";
};

// Reads "I-O" (e.g. "2-2"); only the first layout of a space-separated list
// counts. Returns false and leaves the counts at 0 for text it cannot read.
bool ParseChannelIOStr(const char* str, int& nInputs, int& nOutputs);

}  // namespace kit
