#pragma once
// A check for both formats: the tail the host reads, and where the output of
// noise followed by silence really ends.

#include "tools/testhost/Checks.h"
#include "tools/testhost/ResetCheck.h"

namespace testhost {

// For FFT sizes 512 and 8192: the size is set and taken with a block, then
// the host stops and starts processing (what it does on a VST3 latency
// change, and a VST2 suspend and resume) and reads latency and tail. One
// second of noise and then silence is rendered: the last output sample that
// is not exactly 0, counted from the input's end, must lie before the tail
// (which includes the latency), and no more than a hop and a sample before
// it (the last frame that holds input comes out whole). Prints the figures.
void CheckTailRender(const PluginOpener& open, Checks& c);

}  // namespace testhost
