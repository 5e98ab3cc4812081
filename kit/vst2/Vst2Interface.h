/*
 * Declares the VST 2.4 binary interface the VST2 wrapper shares with a host, as plain structs,
 * enums and function-pointer types. It covers the effect record whose callbacks and counts the
 * host reads, the opcode numbers for calls in each direction, and the event, pin, speaker and
 * rectangle records passed through the dispatcher's ptr argument. Nothing here runs. Each field
 * keeps the order and width a host reads, and the compile-time checks below the records stop the
 * build if a field moves.
 */
#pragma once
// The VST 2.4 plug-in binary interface as far as the kit uses it: the effect
// record a host receives from the module entry, the dispatcher and host
// callback opcodes, events, pin and speaker records, and the string limits.
//
// Layouts are those of a 64-bit Windows host (natural alignment, 8-byte
// pointers); the static_asserts below pin every offset a host reads.

#include <cstddef>
#include <cstdint>

namespace kit::vst2 {

// Declared ahead because each callback type below takes an AEffect pointer as its first argument,
// before the record itself can be defined.
struct AEffect;

using HostCallback = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt);
using DispatcherProc = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                    float opt);
using ProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames);
using ProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs, int32_t sampleFrames);
using SetParameterProc = void (*)(AEffect* effect, int32_t index, float value);
using GetParameterProc = float (*)(AEffect* effect, int32_t index);

// Four characters packed into a 32-bit code, the first one in the top byte.
constexpr int32_t FourCC(char a, char b, char c, char d) {
  // Each char goes through uint8_t first, so a char above 127 on a signed-char platform adds only
  // its own 8 bits rather than sign-extending over the bytes to its left. The shifts run in
  // unsigned arithmetic, and the result is cast back to int32_t only at the end.
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) |
                              (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
                              (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) |
                              static_cast<uint32_t>(static_cast<uint8_t>(d)));
}

// Built at compile time from four letters, 'V' in the top byte and 'P' in the bottom one; the
// value belongs in AEffect::magic.
constexpr int32_t kEffectMagic = FourCC('V', 's', 't', 'P');

struct AEffect {
  int32_t magic;
  // On 64-bit the int32_t magic is followed by 4 bytes of padding, which puts this first pointer
  // at offset 8.
  DispatcherProc dispatcher;
  ProcessProc process;  // accumulating process, obsolete; kept for old hosts
  SetParameterProc setParameter;
  GetParameterProc getParameter;
  int32_t numPrograms;
  int32_t numParams;
  int32_t numInputs;
  int32_t numOutputs;
  // Holds an OR of the EffectFlags bits.
  int32_t flags;
  intptr_t reserved1;
  intptr_t reserved2;
  int32_t initialDelay;
  int32_t realQualities;
  int32_t offQualities;
  float ioRatio;
  void* object;
  void* user;
  int32_t uniqueID;
  int32_t version;
  ProcessProc processReplacing;
  ProcessDoubleProc processDoubleReplacing;
  // Pads the record to its full size: the last pointer ends at 136, and 136 + 56 = 192.
  char future[56];
};

// Traced: four 8-byte pointers sit at 8, 16, 24 and 32, so numPrograms lands at 40. Four int32_t
// fields then bring flags to 56. Four padding bytes align reserved1 at 64 and reserved2 at 72,
// which leaves initialDelay at 80.
static_assert(offsetof(AEffect, dispatcher) == 8);
static_assert(offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, flags) == 56);
static_assert(offsetof(AEffect, initialDelay) == 80);
// realQualities at 84 and offQualities at 88 put ioRatio at 92. The object pointer is then already
// 8-aligned at 96, followed by user at 104, uniqueID at 112, version at 116, and the two process
// pointers at 120 and 128.
static_assert(offsetof(AEffect, ioRatio) == 92);
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(offsetof(AEffect, processDoubleReplacing) == 128);
static_assert(sizeof(AEffect) == 192);

// Effect record flags.
enum EffectFlags : int32_t {
  // Single bits, so several combine with | in AEffect::flags.
  effFlagsHasEditor = 1 << 0,
  effFlagsCanReplacing = 1 << 4,
  effFlagsProgramChunks = 1 << 5,
  effFlagsIsSynth = 1 << 8,
  effFlagsNoSoundInStop = 1 << 9,
  effFlagsCanDoubleReplacing = 1 << 12,
};

// Dispatcher opcodes (host to plug-in).
enum EffectOpcode : int32_t {
  // The values are the numbers a host passes as the dispatcher's opcode. The gaps are opcodes not
  // declared here, so a switch over this enum cannot name them.
  effOpen = 0,
  effClose = 1,
  effSetProgram = 2,
  effGetProgram = 3,
  effSetProgramName = 4,
  effGetProgramName = 5,
  effGetParamLabel = 6,
  effGetParamDisplay = 7,
  effGetParamName = 8,
  effSetSampleRate = 10,
  effSetBlockSize = 11,
  effMainsChanged = 12,
  effEditGetRect = 13,
  effEditOpen = 14,
  effEditClose = 15,
  effEditIdle = 19,
  effGetChunk = 23,
  effSetChunk = 24,
  effProcessEvents = 25,
  effCanBeAutomated = 26,
  effString2Parameter = 27,
  effGetProgramNameIndexed = 29,
  effGetInputProperties = 33,
  effGetOutputProperties = 34,
  effGetPlugCategory = 35,
  effSetSpeakerArrangement = 42,
  effSetBypass = 44,
  effGetEffectName = 45,
  effGetVendorString = 47,
  effGetProductString = 48,
  effGetVendorVersion = 49,
  effVendorSpecific = 50,
  effCanDo = 51,
  effGetTailSize = 52,
  effGetParameterProperties = 56,
  effGetVstVersion = 58,
  effEditKeyDown = 59,
  effEditKeyUp = 60,
  effSetEditKnobMode = 61,
  effGetMidiProgramName = 62,
  effGetCurrentMidiProgram = 63,
  effGetMidiProgramCategory = 64,
  effHasMidiProgramsChanged = 65,
  effGetMidiKeyName = 66,
  effBeginSetProgram = 67,
  effEndSetProgram = 68,
  effGetSpeakerArrangement = 69,
  effShellGetNextPlugin = 70,
  effStartProcess = 71,
  effStopProcess = 72,
  effSetTotalSampleToProcess = 73,
  effSetPanLaw = 74,
  effBeginLoadBank = 75,
  effBeginLoadProgram = 76,
  effSetProcessPrecision = 77,
  effGetNumMidiInputChannels = 78,
  effGetNumMidiOutputChannels = 79,
};

// Host callback opcodes (plug-in to host).
enum HostOpcode : int32_t {
  // Opcodes passed to the HostCallback when the plug-in calls the host. As with the dispatcher
  // opcodes, the numbering has gaps and must match the host's numbers.
  audioMasterAutomate = 0,
  audioMasterVersion = 1,
  audioMasterCurrentId = 2,
  audioMasterIdle = 3,
  audioMasterGetTime = 7,
  audioMasterProcessEvents = 8,
  audioMasterIOChanged = 13,
  audioMasterSizeWindow = 15,
  audioMasterGetSampleRate = 16,
  audioMasterGetBlockSize = 17,
  audioMasterGetInputLatency = 18,
  audioMasterGetOutputLatency = 19,
  audioMasterGetCurrentProcessLevel = 23,
  audioMasterGetAutomationState = 24,
  audioMasterGetVendorString = 32,
  audioMasterGetProductString = 33,
  audioMasterGetVendorVersion = 34,
  audioMasterVendorSpecific = 35,
  audioMasterCanDo = 37,
  audioMasterGetLanguage = 38,
  audioMasterGetDirectory = 41,
  audioMasterUpdateDisplay = 42,
  audioMasterBeginEdit = 43,
  audioMasterEndEdit = 44,
};

// The version of the interface a plug-in reports for effGetVstVersion.
constexpr int32_t kVstVersion = 2400;

// String limits, terminator included.
constexpr int kVstMaxProgNameLen = 24;
// Because each limit counts the terminator, an 8-char parameter string holds at most 7 visible
// characters.
constexpr int kVstMaxParamStrLen = 8;
constexpr int kVstExtMaxParamStrLen = 32;
constexpr int kVstMaxVendorStrLen = 64;
constexpr int kVstMaxProductStrLen = 64;
constexpr int kVstMaxEffectNameLen = 32;
constexpr int kVstMaxLabelLen = 64;
constexpr int kVstMaxShortLabelLen = 8;

// Events handed to effProcessEvents.
enum EventType : int32_t {
  // Matched against VstEvent::type to choose which of the two event layouts below an event is read
  // as.
  kVstMidiType = 1,
  kVstSysExType = 6,
};

// A common header for events. type, byteSize, deltaFrames and flags sit at the same offsets in
// VstMidiEvent and VstMidiSysexEvent, so any event can be read through this struct first and then
// cast by its type.
struct VstEvent {
  int32_t type;
  int32_t byteSize;
  int32_t deltaFrames;
  int32_t flags;
  char data[16];
};

struct VstEvents {
  int32_t numEvents;
  intptr_t reserved;
  // Declared with 2 entries only to fix the field's offset. The host's block holds numEvents
  // pointers, so readers index by numEvents, not by this array's size.
  VstEvent* events[2];  // numEvents entries in practice
};

struct VstMidiEvent {
  int32_t type;
  int32_t byteSize;
  int32_t deltaFrames;
  int32_t flags;
  int32_t noteLength;
  int32_t noteOffset;
  // Up to four raw MIDI bytes, which start at offset 24 after the six int32_t fields.
  char midiData[4];
  char detune;
  char noteOffVelocity;
  char reserved1;
  char reserved2;
};

struct VstMidiSysexEvent {
  int32_t type;
  int32_t byteSize;
  int32_t deltaFrames;
  int32_t flags;
  int32_t dumpBytes;
  // This 8-byte field must be aligned, so it starts at 24, leaving 4 padding bytes after dumpBytes
  // and putting sysexDump at 32.
  intptr_t resvd1;
  char* sysexDump;
  intptr_t resvd2;
};

// Sizes traced: VstEvent is 4 × 4 + 16 = 32 bytes. VstEvents has numEvents, 4 padding bytes and an
// 8-byte reserved field, so its events start at 16. VstMidiEvent is 6 × 4 + 4 + 4 = 32.
// VstMidiSysexEvent ends at 40 + 8 = 48.
static_assert(sizeof(VstEvent) == 32);
static_assert(offsetof(VstEvents, events) == 16);
static_assert(sizeof(VstMidiEvent) == 32);
static_assert(offsetof(VstMidiEvent, midiData) == 24);
static_assert(offsetof(VstMidiSysexEvent, dumpBytes) == 16);
static_assert(offsetof(VstMidiSysexEvent, sysexDump) == 32);
static_assert(sizeof(VstMidiSysexEvent) == 48);

// Pin properties (effGetInputProperties / effGetOutputProperties).
enum PinFlags : int32_t {
  // Single bits that combine in VstPinProperties::flags.
  kVstPinIsActive = 1 << 0,
  kVstPinIsStereo = 1 << 1,
  kVstPinUseSpeaker = 1 << 2,
};

struct VstPinProperties {
  char label[kVstMaxLabelLen];
  int32_t flags;
  int32_t arrangementType;
  char shortLabel[kVstMaxShortLabelLen];
  char future[48];
};
// 64 + 4 + 4 + 8 + 48 = 128, with no padding between fields.
static_assert(sizeof(VstPinProperties) == 128);

// Speaker arrangements (effSetSpeakerArrangement / effGetSpeakerArrangement).
enum SpeakerArrangementType : int32_t {
  kSpeakerArrUserDefined = -2,
  kSpeakerArrEmpty = -1,
  kSpeakerArrMono = 0,
  kSpeakerArrStereo = 1,
};

enum SpeakerType : int32_t {
  kSpeakerM = 0,
  kSpeakerL = 1,
  kSpeakerR = 2,
};

struct VstSpeakerProperties {
  float azimuth;
  float elevation;
  float radius;
  float reserved;
  char name[64];
  int32_t type;
  char future[28];
};

struct VstSpeakerArrangement {
  int32_t type;
  int32_t numChannels;
  // Declared with 8 entries; numChannels says how many of them are meaningful.
  VstSpeakerProperties speakers[8];  // numChannels entries in practice
};
// Four floats (16 bytes), name (64), type (4) and future (28) add up to 112. The two int32_t
// fields before speakers put it at offset 8.
static_assert(sizeof(VstSpeakerProperties) == 112);
static_assert(offsetof(VstSpeakerArrangement, speakers) == 8);

// Plug-in categories (effGetPlugCategory).
enum PlugCategory : int32_t {
  kPlugCategUnknown = 0,
  kPlugCategEffect = 1,
  kPlugCategSynth = 2,
};

// Editor rectangle (effEditGetRect).
struct ERect {
  // With top and left at 0, the editor code stores the editor's height in bottom and its width in
  // right. Each is held to 0..32767 so that it fits int16_t.
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};
static_assert(sizeof(ERect) == 8);

// Process levels answered by audioMasterGetCurrentProcessLevel.
enum ProcessLevel : int32_t {
  // Single values, not bits: a level is compared, not combined.
  kVstProcessLevelUnknown = 0,
  kVstProcessLevelUser = 1,
  kVstProcessLevelRealtime = 2,
  kVstProcessLevelPrefetch = 3,
  kVstProcessLevelOffline = 4,
};

}  // namespace kit::vst2
