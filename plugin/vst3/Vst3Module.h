#pragma once
// The VST3 module's program-specific part: the factory's records and the
// create function of the one plug-in class.

#include "kit/vst3/Vst3Interfaces.h"

// Constructs a plug-in object under the process-wide creation lock and
// returns its audio-processor interface (one reference), or null when the
// construction failed. The context is not used. Never throws.
kit::vst3::FUnknown* CreatePluginInstance(void* context);

// The factory information and the class record, as the factory hands them out.
const kit::vst3::PFactoryInfo& TarvoFactoryInfo();
const kit::vst3::PClassInfo2& TarvoClassRecord();
