/*
 * Declares the VST3 interfaces as classes of pure virtual methods only, where declaration order
 * fixes each method's slot in the table, and gives each interface class defined here its
 * identifier as a constexpr Uid built by FromWords. The records that travel with those calls are
 * plain structs whose sizes and offsets the static_asserts near the end pin, so a changed field
 * stops the build. The CopyField and FieldToUtf8 helpers declared last, defined in Vst3Text.cpp,
 * fill and read the fixed-size character arrays inside those records.
 */
#pragma once
// The VST3 binary interfaces the kit and the test host use, declared from the
// published binary contract: COM-style interfaces (a table of function
// pointers at offset 0, no virtual destructor, the platform's COM calling
// convention), 16-byte interface identifiers in the COM GUID byte order on
// Windows, and the plain records that cross the boundary with their natural
// x86-64 alignment.
//
// Only what this kit needs is declared. Everything here is layout: no
// behaviour, no allocation.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(_WIN32)
// On Windows the methods use __stdcall, which 64-bit Windows compilers treat as the single x64
// convention; elsewhere the macro is empty and the default convention applies. Every interface
// method carries it so both sides agree on how arguments are passed.
#define KIT_VST3_CALL __stdcall
#else
#define KIT_VST3_CALL
#endif

namespace kit::vst3 {

using int8 = int8_t;
using uint8 = uint8_t;
using int16 = int16_t;
using int32 = int32_t;
using uint32 = uint32_t;
using int64 = int64_t;
using uint64 = uint64_t;

using tresult = int32;
using TBool = uint8;
using char8 = char;
using char16 = char16_t;
using TChar = char16;
using String128 = char16[128];
using FIDString = const char8*;
using TUID = char[16];

using ParamID = uint32;
using ParamValue = double;
using SampleRate = double;
using Sample32 = float;
using Sample64 = double;
using SpeakerArrangement = uint64;
using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using UnitID = int32;
using ProgramListID = int32;

// Result codes: the COM values, as Windows hosts expect them.
inline constexpr tresult kResultOk = 0;
// kResultTrue is the same value as kResultOk, so a caller cannot tell the two apart, and
// kResultFalse (1) is not a failure either. The codes below set the top bit, so as int32 they are
// negative and a check for failure can test for a value below zero.
inline constexpr tresult kResultTrue = kResultOk;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kNoInterface = static_cast<tresult>(0x80004002u);
inline constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001u);
inline constexpr tresult kInternalError = static_cast<tresult>(0x80004005u);
inline constexpr tresult kNotInitialized = static_cast<tresult>(0x8000FFFFu);
inline constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057u);
inline constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000Eu);

// A 16-byte identifier. Written as four 32-bit words; the bytes are laid out
// like a COM GUID: the first word little-endian, the second word as two
// little-endian 16-bit halves (high half first), the last two words
// big-endian.
struct Uid {
  char bytes[16];

  // Worked example: FromWords(0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00) gives the bytes 44
  // 33 22 11, 66 55 88 77, 99 AA BB CC, DD EE FF 00. It is constexpr, so every iid below is built
  // at compile time.
  static constexpr Uid FromWords(uint32 l1, uint32 l2, uint32 l3, uint32 l4) {
    Uid u{};
    // Shifts the wanted byte down, masks it and narrows through uint8, so a byte such as 0xAA
    // keeps its bit pattern in the char whether char is signed or not.
    auto b = [](uint32 v, int shift) { return static_cast<char>(static_cast<uint8>((v >> shift) & 0xFFu)); };
    u.bytes[0] = b(l1, 0);
    u.bytes[1] = b(l1, 8);
    u.bytes[2] = b(l1, 16);
    u.bytes[3] = b(l1, 24);
    u.bytes[4] = b(l2, 16);
    u.bytes[5] = b(l2, 24);
    u.bytes[6] = b(l2, 0);
    u.bytes[7] = b(l2, 8);
    // Words three and four are stored most significant byte first: i = 0 takes bits 24..31.
    for (int i = 0; i < 4; ++i) {
      u.bytes[8 + i] = b(l3, 24 - 8 * i);
      u.bytes[12 + i] = b(l4, 24 - 8 * i);
    }
    return u;
  }

  const char* data() const { return bytes; }
  // A null pointer compares unequal; otherwise exactly 16 bytes are read from other, so it must
  // point to a full identifier.
  bool Equals(const char* other) const { return other != nullptr && std::memcmp(bytes, other, 16) == 0; }
  // Writes 16 bytes with no terminator; dst must have room for all of them, as a TUID does.
  void CopyTo(char* dst) const { std::memcpy(dst, bytes, 16); }
};

// Four characters packed into a word, the first character in the top byte.
constexpr uint32 FourCC(const char (&s)[5]) {
  // Each character is narrowed through uint8 before widening, so one above 0x7F cannot sign-extend
  // into the higher bytes. Example: FourCC("abcd") is 0x61626364; the terminator s[4] is ignored,
  // and the array type accepts only a literal of exactly four characters.
  return (static_cast<uint32>(static_cast<uint8>(s[0])) << 24) | (static_cast<uint32>(static_cast<uint8>(s[1])) << 16) |
         (static_cast<uint32>(static_cast<uint8>(s[2])) << 8) | static_cast<uint32>(static_cast<uint8>(s[3]));
}

// ---------------------------------------------------------------------------
// Base interface

class FUnknown {
public:
  static constexpr Uid iid = Uid::FromWords(0x00000000, 0x00000000, 0xC0000000, 0x00000046);

  // These three methods take the first three table slots of every interface, and each derived
  // interface appends its own after its base's, so reordering or inserting a method anywhere
  // shifts every slot after it. There is no virtual destructor: an object's lifetime follows
  // addRef and release.
  virtual tresult KIT_VST3_CALL queryInterface(const TUID iid, void** obj) = 0;
  virtual uint32 KIT_VST3_CALL addRef() = 0;
  virtual uint32 KIT_VST3_CALL release() = 0;
};

// ---------------------------------------------------------------------------
// Streams

class IBStream : public FUnknown {
public:
  static constexpr Uid iid = Uid::FromWords(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);

  enum SeekMode : int32 { kIBSeekSet = 0, kIBSeekCur = 1, kIBSeekEnd = 2 };

  virtual tresult KIT_VST3_CALL read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
  virtual tresult KIT_VST3_CALL write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
  virtual tresult KIT_VST3_CALL seek(int64 pos, int32 mode, int64* result) = 0;
  virtual tresult KIT_VST3_CALL tell(int64* pos) = 0;
};

// ---------------------------------------------------------------------------
// Plug-in base and factory

class IPluginBase : public FUnknown {
public:
  static constexpr Uid iid = Uid::FromWords(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);

  virtual tresult KIT_VST3_CALL initialize(FUnknown* context) = 0;
  virtual tresult KIT_VST3_CALL terminate() = 0;
};

struct PFactoryInfo {
  enum FactoryFlags : int32 {
    kNoFlags = 0,
    kClassesDiscardable = 1 << 0,
    kLicenseCheck = 1 << 1,
    kComponentNonDiscardable = 1 << 3,
    kUnicode = 1 << 4,
  };
  // Fixed-length char fields, not pointers: text is copied in, for example with CopyField, which
  // zero-fills the rest and keeps a terminator.
  char8 vendor[64];
  char8 url[256];
  char8 email[128];
  int32 flags;
};

struct PClassInfo {
  // The largest int32 value, used as cardinality when a class has no instance limit.
  static constexpr int32 kManyInstances = 0x7FFFFFFF;
  TUID cid;
  int32 cardinality;
  char8 category[32];
  char8 name[64];
};

// Repeats PClassInfo's four leading fields in the same order, so cid, cardinality, category and
// name sit at offsets 0, 16, 20 and 52 in both.
struct PClassInfo2 {
  TUID cid;
  int32 cardinality;
  char8 category[32];
  char8 name[64];
  uint32 classFlags;
  char8 subCategories[128];
  char8 vendor[64];
  char8 version[64];
  char8 sdkVersion[64];
};

// Same leading fields as PClassInfo2, but name is UTF-16 (128 bytes instead of 64), which moves
// classFlags from 116 to 180; the static_asserts below check both offsets.
struct PClassInfoW {
  TUID cid;
  int32 cardinality;
  char8 category[32];
  char16 name[64];
  uint32 classFlags;
  char8 subCategories[128];
  char16 vendor[64];
  char16 version[64];
  char16 sdkVersion[64];
};

// Component class flags.
inline constexpr uint32 kDistributable = 1 << 0;
inline constexpr uint32 kSimpleModeSupported = 1 << 1;

class IPluginFactory : public FUnknown {
public:
  static constexpr Uid iid = Uid::FromWords(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);

  virtual tresult KIT_VST3_CALL getFactoryInfo(PFactoryInfo* info) = 0;
  virtual int32 KIT_VST3_CALL countClasses() = 0;
  virtual tresult KIT_VST3_CALL getClassInfo(int32 index, PClassInfo* info) = 0;
  virtual tresult KIT_VST3_CALL createInstance(FIDString cid, FIDString iid, void** obj) = 0;
};

// Each factory level extends the previous one, so getClassInfo2 takes the slot after
// createInstance and IPluginFactory3 adds two more after it; a host learns the level through
// queryInterface with the matching iid.
class IPluginFactory2 : public IPluginFactory {
public:
  static constexpr Uid iid = Uid::FromWords(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);

  virtual tresult KIT_VST3_CALL getClassInfo2(int32 index, PClassInfo2* info) = 0;
};

class IPluginFactory3 : public IPluginFactory2 {
public:
  static constexpr Uid iid = Uid::FromWords(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);

  virtual tresult KIT_VST3_CALL getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
  virtual tresult KIT_VST3_CALL setHostContext(FUnknown* context) = 0;
};

// ---------------------------------------------------------------------------
// Host application

class IHostApplication : public FUnknown {
public:
  static constexpr Uid iid = Uid::FromWords(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);

  // The String128 parameter decays to a char16 pointer; the callee writes up to 128 UTF-16 units
  // there.
  virtual tresult KIT_VST3_CALL getName(String128 name) = 0;
  virtual tresult KIT_VST3_CALL createInstance(TUID cid, TUID iid, void** obj) = 0;
};

// ---------------------------------------------------------------------------
// Component (the processing side)

inline constexpr MediaType kAudio = 0;
inline constexpr MediaType kEvent = 1;
inline constexpr BusDirection kInput = 0;
inline constexpr BusDirection kOutput = 1;
inline constexpr BusType kMain = 0;
inline constexpr BusType kAux = 1;

struct BusInfo {
  enum BusFlags : uint32 { kDefaultActive = 1 << 0 };
  MediaType mediaType;
  BusDirection direction;
  int32 channelCount;
  String128 name;
  BusType busType;
  uint32 flags;
};

struct RoutingInfo {
  MediaType mediaType;
  int32 busIndex;
  int32 channel;
};

class IComponent : public IPluginBase {
public:
  static constexpr Uid iid = Uid::FromWords(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);

  virtual tresult KIT_VST3_CALL getControllerClassId(TUID classId) = 0;
  virtual tresult KIT_VST3_CALL setIoMode(IoMode mode) = 0;
  virtual int32 KIT_VST3_CALL getBusCount(MediaType type, BusDirection dir) = 0;
  // BusInfo is passed by reference, which crosses the boundary as an address, as a pointer would.
  virtual tresult KIT_VST3_CALL getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0;
  virtual tresult KIT_VST3_CALL getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
  virtual tresult KIT_VST3_CALL activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
  virtual tresult KIT_VST3_CALL setActive(TBool state) = 0;
  virtual tresult KIT_VST3_CALL setState(IBStream* state) = 0;
  virtual tresult KIT_VST3_CALL getState(IBStream* state) = 0;
};

// ---------------------------------------------------------------------------
// Parameter changes that come with a block

class IParamValueQueue : public FUnknown {
public:
  static constexpr Uid iid = Uid::FromWords(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);

  virtual ParamID KIT_VST3_CALL getParameterId() = 0;
  virtual int32 KIT_VST3_CALL getPointCount() = 0;
  virtual tresult KIT_VST3_CALL getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
  virtual tresult KIT_VST3_CALL addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;
};

class IParameterChanges : public FUnknown {
public:
  static constexpr Uid iid = Uid::FromWords(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);

  virtual int32 KIT_VST3_CALL getParameterCount() = 0;
  virtual IParamValueQueue* KIT_VST3_CALL getParameterData(int32 index) = 0;
  virtual IParamValueQueue* KIT_VST3_CALL addParameterData(const ParamID& id, int32& index) = 0;
};

class IEventList;       // never dereferenced by the kit
struct ProcessContext;  // never dereferenced by the kit

// ---------------------------------------------------------------------------
// Audio processor

inline constexpr SpeakerArrangement kSpeakerL = 1 << 0;
inline constexpr SpeakerArrangement kSpeakerR = 1 << 1;
// Speaker bits combine by OR: kStereo is 3, left in bit 0 and right in bit 1.
inline constexpr SpeakerArrangement kStereo = kSpeakerL | kSpeakerR;

inline constexpr int32 kRealtime = 0;
inline constexpr int32 kPrefetch = 1;
inline constexpr int32 kOffline = 2;

inline constexpr int32 kSample32 = 0;
inline constexpr int32 kSample64 = 1;

// Four bytes of padding follow maxSamplesPerBlock so that sampleRate lands on offset 16: 4 + 4 + 4
// + 4 + 8 = 24.
struct ProcessSetup {
  int32 processMode;
  int32 symbolicSampleSize;
  int32 maxSamplesPerBlock;
  SampleRate sampleRate;
};

struct AudioBusBuffers {
  int32 numChannels;
  uint64 silenceFlags;
  // Anonymous union: both pointer views share offset 16, and which one is meaningful follows the
  // block's symbolicSampleSize, kSample32 or kSample64.
  union {
    Sample32** channelBuffers32;
    Sample64** channelBuffers64;
  };
};

// Five int32 fields fill 20 bytes, four bytes of padding align inputs to 24, and seven pointers of
// 8 bytes bring the size to 80.
struct ProcessData {
  int32 processMode;
  int32 symbolicSampleSize;
  int32 numSamples;
  int32 numInputs;
  int32 numOutputs;
  AudioBusBuffers* inputs;
  AudioBusBuffers* outputs;
  IParameterChanges* inputParameterChanges;
  IParameterChanges* outputParameterChanges;
  IEventList* inputEvents;
  IEventList* outputEvents;
  ProcessContext* processContext;
};

class IAudioProcessor : public FUnknown {
public:
  static constexpr Uid iid = Uid::FromWords(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);

  // inputs and outputs point to numIns and numOuts arrangements, one per bus.
  virtual tresult KIT_VST3_CALL setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                   SpeakerArrangement* outputs, int32 numOuts) = 0;
  virtual tresult KIT_VST3_CALL getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) = 0;
  virtual tresult KIT_VST3_CALL canProcessSampleSize(int32 symbolicSampleSize) = 0;
  virtual uint32 KIT_VST3_CALL getLatencySamples() = 0;
  virtual tresult KIT_VST3_CALL setupProcessing(ProcessSetup& setup) = 0;
  virtual tresult KIT_VST3_CALL setProcessing(TBool state) = 0;
  virtual tresult KIT_VST3_CALL process(ProcessData& data) = 0;
  virtual uint32 KIT_VST3_CALL getTailSamples() = 0;
};

// ---------------------------------------------------------------------------
// Edit controller

struct ParameterInfo {
  // The program-change and bypass flags sit at bits 15 and 16, apart from the low five bits, so a
  // mask of the low bits does not catch them.
  enum ParameterFlags : int32 {
    kNoFlags = 0,
    kCanAutomate = 1 << 0,
    kIsReadOnly = 1 << 1,
    kIsWrapAround = 1 << 2,
    kIsList = 1 << 3,
    kIsHidden = 1 << 4,
    kIsProgramChange = 1 << 15,
    kIsBypass = 1 << 16,
  };
  ParamID id;
  String128 title;
  String128 shortTitle;
  String128 units;
  int32 stepCount;
  ParamValue defaultNormalizedValue;
  UnitID unitId;
  int32 flags;
};

inline constexpr UnitID kRootUnitId = 0;

// Flags of IComponentHandler::restartComponent.
inline constexpr int32 kReloadComponent = 1 << 0;
inline constexpr int32 kIoChanged = 1 << 1;
inline constexpr int32 kParamValuesChanged = 1 << 2;
inline constexpr int32 kLatencyChanged = 1 << 3;
inline constexpr int32 kParamTitlesChanged = 1 << 4;

class IComponentHandler : public FUnknown {
public:
  static constexpr Uid iid = Uid::FromWords(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);

  virtual tresult KIT_VST3_CALL beginEdit(ParamID id) = 0;
  virtual tresult KIT_VST3_CALL performEdit(ParamID id, ParamValue valueNormalized) = 0;
  virtual tresult KIT_VST3_CALL endEdit(ParamID id) = 0;
  virtual tresult KIT_VST3_CALL restartComponent(int32 flags) = 0;
};

class IPlugView;  // Vst3PlugView.h

// Context menus the host offers the editor (for a parameter: the host's own
// items, e.g. automation; the plug-in may add items before it pops up).
struct ContextMenuItem {
  enum Flags : int32 {
    kIsSeparator = 1 << 0,
    kIsDisabled = 1 << 1,
    kIsChecked = 1 << 2,
    // Group markers include another flag's bit: kIsGroupStart is 8 | 2 = 10 and kIsGroupEnd is 16
    // | 1 = 17, so flags & kIsDisabled is true for a group start and flags & kIsSeparator for a
    // group end.
    kIsGroupStart = 1 << 3 | kIsDisabled,
    kIsGroupEnd = 1 << 4 | kIsSeparator,
  };
  String128 name;
  int32 tag;
  int32 flags;
};

class IContextMenuTarget : public FUnknown {
public:
  static constexpr Uid iid = Uid::FromWords(0x3CDF2E75, 0x85D34144, 0xBF86D36B, 0xD7C4894D);

  virtual tresult KIT_VST3_CALL executeMenuItem(int32 tag) = 0;
};

using UCoord = int32;

class IContextMenu : public FUnknown {
public:
  static constexpr Uid iid = Uid::FromWords(0x2E93C863, 0x0C9C4588, 0x97DBECF5, 0xAD17817D);

  virtual int32 KIT_VST3_CALL getItemCount() = 0;
  virtual tresult KIT_VST3_CALL getItem(int32 index, ContextMenuItem& item, IContextMenuTarget** target) = 0;
  virtual tresult KIT_VST3_CALL addItem(const ContextMenuItem& item, IContextMenuTarget* target) = 0;
  virtual tresult KIT_VST3_CALL removeItem(const ContextMenuItem& item, IContextMenuTarget* target) = 0;
  // Shows the menu at (x, y) in the view's coordinates and runs the choice.
  virtual tresult KIT_VST3_CALL popup(UCoord x, UCoord y) = 0;
};

// The component handler's context-menu extension (queried from the handler).
class IComponentHandler3 : public FUnknown {
public:
  static constexpr Uid iid = Uid::FromWords(0x69F11617, 0xD26B400D, 0xA4B6B964, 0x7B6EBBAB);

  // A new menu (one reference, the caller's) for the view, with the host's
  // items for the parameter when paramID is given; null when none.
  virtual IContextMenu* KIT_VST3_CALL createContextMenu(IPlugView* plugView, const ParamID* paramID) = 0;
};

class IEditController : public IPluginBase {
public:
  static constexpr Uid iid = Uid::FromWords(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);

  virtual tresult KIT_VST3_CALL setComponentState(IBStream* state) = 0;
  virtual tresult KIT_VST3_CALL setState(IBStream* state) = 0;
  virtual tresult KIT_VST3_CALL getState(IBStream* state) = 0;
  virtual int32 KIT_VST3_CALL getParameterCount() = 0;
  virtual tresult KIT_VST3_CALL getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
  // As in getName, string decays to a char16 pointer to a field of 128 units.
  virtual tresult KIT_VST3_CALL getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
  virtual tresult KIT_VST3_CALL getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
  virtual ParamValue KIT_VST3_CALL normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
  virtual ParamValue KIT_VST3_CALL plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
  virtual ParamValue KIT_VST3_CALL getParamNormalized(ParamID id) = 0;
  virtual tresult KIT_VST3_CALL setParamNormalized(ParamID id, ParamValue value) = 0;
  virtual tresult KIT_VST3_CALL setComponentHandler(IComponentHandler* handler) = 0;
  virtual IPlugView* KIT_VST3_CALL createView(FIDString name) = 0;
};

// ---------------------------------------------------------------------------
// Layout checks: these records cross the boundary by address.

static_assert(sizeof(Uid) == 16);
// PFactoryInfo: 64 + 256 + 128 characters and one int32 make 452 bytes with no padding.
static_assert(sizeof(PFactoryInfo) == 452);
// PClassInfo: 16 + 4 + 32 + 64 = 116.
static_assert(sizeof(PClassInfo) == 116);
// PClassInfo2 adds 4 + 128 + 3 * 64 = 324 bytes to PClassInfo's 116, giving 440.
static_assert(sizeof(PClassInfo2) == 440);
static_assert(offsetof(PClassInfoW, name) == 52);
static_assert(offsetof(PClassInfoW, classFlags) == 180);
// After classFlags at 180 come 4 + 128 bytes and three UTF-16 fields of 128 bytes each: 180 + 132
// + 384 = 696.
static_assert(sizeof(PClassInfoW) == 696);
// BusInfo: three int32 (12), the UTF-16 name (256) and two 4-byte fields give 276.
static_assert(sizeof(BusInfo) == 276);
// Three String128 fields of 256 bytes after the 4-byte id put stepCount at 772;
// defaultNormalizedValue follows at 776, already 8-aligned, and two int32 end the record at 792.
static_assert(offsetof(ParameterInfo, stepCount) == 772);
static_assert(offsetof(ParameterInfo, defaultNormalizedValue) == 776);
static_assert(sizeof(ParameterInfo) == 792);
static_assert(sizeof(ProcessSetup) == 24);
// numChannels is followed by 4 bytes of padding so the uint64 mask is 8-aligned; the union pointer
// at 16 ends the record at 24.
static_assert(offsetof(AudioBusBuffers, silenceFlags) == 8);
static_assert(sizeof(AudioBusBuffers) == 24);
static_assert(offsetof(ProcessData, inputs) == 24);
static_assert(sizeof(ProcessData) == 80);
// name takes 128 UTF-16 units, 256 bytes, so tag is at 256 and flags ends the record at 264.
static_assert(offsetof(ContextMenuItem, tag) == 256);
static_assert(sizeof(ContextMenuItem) == 264);

// Text helpers for the fixed-size fields: bounded copies that zero-fill the
// rest of the field and always leave a terminator.

// UTF-8 text into an 8-bit field; a character that does not fit is dropped whole.
void CopyField(char8* dst, size_t size, const char* src);
// UTF-8 text into a UTF-16 field; characters that do not fit are dropped.
void CopyField(char16* dst, size_t size, const char* src);
// A UTF-16 field's text as UTF-8.
std::string FieldToUtf8(const char16* src, size_t size);

// Takes the field's length N from the array type, counted in characters of Ch, not bytes: a
// String128 passes 128, a char8[64] passes 64. The three-argument call then picks the char8 or
// char16 overload by Ch.
template <typename Ch, size_t N>
void CopyField(Ch (&dst)[N], const char* src) {
  CopyField(dst, N, src);
}

}  // namespace kit::vst3
