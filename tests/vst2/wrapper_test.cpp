// The kit's VST2 wrapper driven through its effect record with a recording
// host callback.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Vst2TestPlug.h"
#include "kit/core/IPresets.h"

using namespace kit;
using namespace kit::vst2;
using namespace vst2test;

namespace {

class Vst2Wrapper : public ::testing::Test {
protected:
  void SetUp() override {
    // The host record is global, so it is cleared before the effect is made;
    // RecordCarriesTheConfiguration relies on it being empty after construction.
    HostCalls().clear();
    effect = MakeEffect(&plug);
  }
  void TearDown() override {
    // CloseDeletesThePlugIn closes the effect itself and nulls it, so the guard keeps a second
    // close away.
    if (effect) Dispatch(effect, effClose);
  }

  std::vector<std::string> TakeLog() {
    std::vector<std::string> l;
    // Swapping returns everything logged since the last take and leaves the plug-in's log empty,
    // so each check sees only the hooks of the calls in between.
    l.swap(plug->log);
    return l;
  }

  // The bytes of a get-chunk call (0 = bank, 1 = program).
  std::vector<uint8_t> GetChunk(int kind) {
    void* data = nullptr;
    const intptr_t size = Dispatch(effect, effGetChunk, kind, 0, &data);
    // A failed call (size 0 or below, or no pointer) gives an empty vector; otherwise the bytes
    // are copied out, because the pointer belongs to the wrapper and holds only until its next
    // call of that kind.
    if (size <= 0 || !data) return {};
    const auto* p = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(p, p + size);
  }
  intptr_t SetChunk(int kind, std::vector<uint8_t> bytes) {
    // The vector is taken by value so the dispatcher gets writable bytes of its own and the
    // caller's vector is left as it was.
    return Dispatch(effect, effSetChunk, kind, static_cast<intptr_t>(bytes.size()), bytes.data());
  }
  // Lays the bytes out as TestPlug writes its state: an optional header of tag and version, the
  // marker, then gain, mode and hidden as doubles. With the header the state starts 8 bytes in,
  // which is why such chunks log 'unserialize 8'; the version argument lets a case write a header
  // version other than the current one.
  static std::vector<uint8_t> StateBytes(double gain, double mode, double hidden, bool header, uint32_t version = kChunkHeaderVersion) {
    IByteChunk c;
    if (header) {
      c.Put(kChunkHeaderTag);
      c.Put(version);
    }
    c.Put(TestPlug::kMarker);
    c.Put(gain);
    c.Put(mode);
    c.Put(hidden);
    return std::vector<uint8_t>(c.GetData(), c.GetData() + c.Size());
  }
  std::string ProgramName(int idx) {
    char buf[256];
    // Filling with 'x' first means a name written without its terminator would show up as a
    // trailing run of x's.
    std::memset(buf, 'x', sizeof buf);
    Dispatch(effect, effGetProgramNameIndexed, idx, 0, buf);
    return buf;
  }

  AEffect* effect = nullptr;
  TestPlug* plug = nullptr;
};

TEST_F(Vst2Wrapper, RecordCarriesTheConfiguration) {
  EXPECT_EQ(effect->magic, FourCC('V', 's', 't', 'P'));
  EXPECT_EQ(effect->numPrograms, TestPlug::kNPresets);
  EXPECT_EQ(effect->numParams, 3);
  EXPECT_EQ(effect->numInputs, 2);
  EXPECT_EQ(effect->numOutputs, 2);
  // An editor (the test plug-in has one), replacing in 32 and 64 bits and
  // program chunks.
  EXPECT_EQ(effect->flags, 0x1031);
  EXPECT_EQ(effect->uniqueID, MakeFourCC("TsPg"));
  // The config's vendor version 0x00020304 (2.3.4) appears here as 20304, that is 2 * 10000 + 3 *
  // 100 + 4; the vendor-version query gives the same number.
  EXPECT_EQ(effect->version, 20304);
  // No reset has run yet, so nothing has reported a latency.
  EXPECT_EQ(effect->initialDelay, 0);
  EXPECT_EQ(effect->ioRatio, 1.0f);
  EXPECT_NE(effect->object, nullptr);
  EXPECT_TRUE(effect->dispatcher && effect->process && effect->processReplacing && effect->processDoubleReplacing &&
              effect->setParameter && effect->getParameter);
  EXPECT_TRUE(HostCalls().empty()) << "construction calls nothing on the host";
}

TEST_F(Vst2Wrapper, OpenIdentifiesTheHostThenInitialisesEveryParameter) {
  Dispatch(effect, effOpen);
  // Opening runs the parameter hook once per parameter, in index order, with the Reset source.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"param 0 Reset", "param 1 Reset", "param 2 Reset"}));
  auto* wrapper = static_cast<IPlugVST2*>(effect->object);
  // Both values come from FakeHost: the product string it writes and the vendor version it
  // returns.
  EXPECT_STREQ(wrapper->GetHostName(), "Fake Host");
  EXPECT_EQ(wrapper->GetHostVersion(), 1234);
}

TEST_F(Vst2Wrapper, SetUpCallsReachTheProcessorHooks) {
  struct Case {
    int32_t opcode;
    intptr_t value;
    float opt;
    std::vector<std::string> hooks;
  };
  const Case cases[] = {
      {effSetSampleRate, 0, 48000.0f, {"reset"}},
      {effSetBlockSize, 256, 0.0f, {"reset"}},
      {effMainsChanged, 1, 0.0f, {"active 1"}},
      {effMainsChanged, 0, 0.0f, {"active 0", "reset"}},
  };
  // The cases run in order on one plug-in, so the rate and block size checked after the loop are
  // those the first two cases set; switching off reports the activation change before the reset.
  for (const Case& c : cases) {
    Dispatch(effect, c.opcode, 0, c.value, nullptr, c.opt);
    EXPECT_EQ(TakeLog(), c.hooks) << "opcode " << c.opcode;
  }
  EXPECT_EQ(plug->GetSampleRate(), 48000.0);
  EXPECT_EQ(plug->GetBlockSize(), 256);
}

TEST_F(Vst2Wrapper, UnusableSampleRatesAndBlockSizesAreHeldToSaneValues) {
  Dispatch(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
  // Zero, negative, not-a-number, infinite and tiny rates are each refused, so the 44100 set
  // before them survives.
  for (float bad : {0.0f, -48000.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    1e-30f})
    Dispatch(effect, effSetSampleRate, 0, 0, nullptr, bad);
  EXPECT_EQ(plug->GetSampleRate(), 44100.0);

  // A block size too large is held at the wrapper's maximum; a negative one falls back to the
  // kit's default.
  Dispatch(effect, effSetBlockSize, 0, static_cast<intptr_t>(1) << 40);
  EXPECT_EQ(plug->GetBlockSize(), IPlugVST2::kMaxBlockSize);
  Dispatch(effect, effSetBlockSize, 0, -5);
  EXPECT_EQ(plug->GetBlockSize(), kDefaultBlockSize);
}

TEST_F(Vst2Wrapper, LatencyReportGoesToTheInitialDelay) {
  // Set before the sample-rate call so the reset hook it triggers reports 8192; the wrapper then
  // writes the initial delay and tells the host once through audioMasterIOChanged.
  plug->latencyToReport = 8192;
  Dispatch(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
  EXPECT_EQ(effect->initialDelay, 8192);
  EXPECT_EQ(CountHostCalls(audioMasterIOChanged), 1);
  EXPECT_TRUE(plug->IsLatencyFixed());
}

TEST_F(Vst2Wrapper, TailSizeIsThePluginsTailWithTheLatencyIncluded) {
  // The plug-in's tail counts from the input's end and includes the
  // latency; one that cannot say (-1) or reports less still delays by the
  // latency.
  struct Case {
    int tail, latency, reported;
  };
  // Each case reads as the larger of tail and latency, with -1 counting as 0: tail 100 with
  // latency 200 reports 200, tail 300 with latency 200 reports 300, tail -1 with latency 0 reports
  // 0.
  for (const Case c : {Case{-1, 0, 0}, Case{-1, 200, 200}, Case{300, 0, 300}, Case{300, 200, 300}, Case{100, 200, 200},
                       Case{16384, 8192, 16384}}) {
    SCOPED_TRACE(testing::Message() << "tail " << c.tail << ", latency " << c.latency);
    plug->tailToReport = c.tail;
    plug->latencyToReport = c.latency;
    // Switching off runs the reset hook, which applies the new latency before the tail is read
    // after switching on.
    Dispatch(effect, effMainsChanged, 0, 0);
    Dispatch(effect, effMainsChanged, 0, 1);
    EXPECT_EQ(Dispatch(effect, effGetTailSize), c.reported);
  }
}

TEST_F(Vst2Wrapper, ProgramChangedNoticeIsUpdateDisplayWithZeroArguments) {
  plug->InformHostOfPresetChange();
  ASSERT_EQ(HostCalls().size(), 1u);
  const HostCall& c = HostCalls()[0];
  EXPECT_EQ(c.opcode, 42);
  EXPECT_EQ(c.index, 0);
  EXPECT_EQ(c.value, 0);
  EXPECT_EQ(c.opt, 0.0f);
}

TEST_F(Vst2Wrapper, ParameterEditsFromThePlugInReachTheHost) {
  // Begin, set and end bracket one edit: the host sees begin, then an automation call carrying
  // index 1 and the value 1.0 as opt, then end, and no other call.
  plug->BeginInformHostOfParamChange(1);
  plug->SetParameterValue(1, 1.0);
  plug->EndInformHostOfParamChange(1);
  ASSERT_EQ(HostCalls().size(), 3u);
  EXPECT_EQ(HostCalls()[0].opcode, audioMasterBeginEdit);
  EXPECT_EQ(HostCalls()[1].opcode, audioMasterAutomate);
  EXPECT_EQ(HostCalls()[1].index, 1);
  EXPECT_EQ(HostCalls()[1].opt, 1.0f);
  EXPECT_EQ(HostCalls()[2].opcode, audioMasterEndEdit);
}

TEST_F(Vst2Wrapper, EditNoticeIsAnAutomationCallAloneThatChangesNothing) {
  // The log is emptied first so the final check sees only what the notice itself caused.
  TakeLog();
  const double before = plug->GetParam(2)->Value();
  // The value 0.0 is only passed on to the host; the parameter keeps its own value and no
  // parameter hook runs.
  plug->InformHostOfParamChangeFromUI(2, 0.0);
  ASSERT_EQ(HostCalls().size(), 1u);
  EXPECT_EQ(HostCalls()[0].opcode, audioMasterAutomate);
  EXPECT_EQ(HostCalls()[0].index, 2);
  EXPECT_EQ(HostCalls()[0].opt, 0.0f);
  EXPECT_EQ(plug->GetParam(2)->Value(), before);
  EXPECT_TRUE(TakeLog().empty());  // no parameter hook
}

// --- Programs ----------------------------------------------------------------------------

TEST_F(Vst2Wrapper, ProgramNamesAreCutToTheInterfaceLimit) {
  EXPECT_EQ(ProgramName(0), "Init");
  // 23 characters and the terminator: a 24-byte host buffer is never overrun.
  char buf[64];
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(Dispatch(effect, effGetProgramNameIndexed, 1, 0, buf), 1);
  EXPECT_EQ(std::string(buf), std::string("A preset name far longer than a host's buffer").substr(0, 23));
  // buf[23] holds the terminator; an untouched buf[24] shows the call stopped there.
  EXPECT_EQ(buf[24], 'x');

  // Outside the store: the empty text and 0.
  for (int idx : {-1, TestPlug::kNPresets, INT_MAX}) {
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(Dispatch(effect, effGetProgramNameIndexed, idx, 0, buf), 0);
    EXPECT_EQ(buf[0], '\0');
  }
  // A null buffer gets 0 and nothing is written.
  EXPECT_EQ(Dispatch(effect, effGetProgramNameIndexed, 0, 0, nullptr), 0);
}

TEST_F(Vst2Wrapper, HostTextsAreCutWithoutSplittingACharacter) {
  // Each text the host reads back through the dispatcher, made too long for
  // its buffer with a multi-byte character across the limit: the character
  // is dropped whole, never left as a lone lead byte.
  const std::string e2 = "\xC3\xA9", e3 = "\xE2\x82\xAC", e4 = "\xF0\x9F\x8E\xB5";
  // 22 'a' and one two-byte character make 24 bytes, one more than the 23 that fit before the
  // terminator, so that character is dropped whole and 22 'a' remain; the other texts are built
  // the same way around their own limits.
  const std::string programName = std::string(22, 'a') + e2 + e2 + e2;
  std::string renamed = programName;
  // Renaming stores into the current preset, 0, whose full name the last check reads from the
  // store.
  Dispatch(effect, effSetProgramName, 0, 0, renamed.data());
  const std::string paramName = std::string(29, 'n') + e3;
  plug->GetParam(2)->InitBool(paramName.c_str(), false, "", IParam::kFlagCannotAutomate);
  const std::string display = std::string(28, 'd') + e4;
  // Mode's live value is 1, so its display reads this text instead of the enumeration's own.
  plug->GetParam(1)->SetDisplayText(1.0, display.c_str());
  const std::string label = std::string(30, 'l') + e2;
  plug->GetParam(0)->InitDouble("Gain", 0.0, -60.0, 12.0, 0.1, label.c_str());

  struct Case {
    int32_t opcode;
    int index;
    size_t limit; // the host's buffer, terminator included
    std::string want;
  };
  const Case cases[] = {
      {effGetProgramName, 0, kVstMaxProgNameLen, std::string(22, 'a')},
      {effGetProgramNameIndexed, 0, kVstMaxProgNameLen, std::string(22, 'a')},
      {effGetParamName, 2, kVstExtMaxParamStrLen, std::string(29, 'n')},
      {effGetParamDisplay, 1, kVstExtMaxParamStrLen, std::string(28, 'd')},
      {effGetParamLabel, 0, kVstExtMaxParamStrLen, std::string(30, 'l')},
  };
  for (const Case& c : cases) {
    char buf[64];
    std::memset(buf, 'x', sizeof buf);
    Dispatch(effect, c.opcode, c.index, 0, buf);
    EXPECT_EQ(std::string(buf), c.want) << "opcode " << c.opcode;
    // Every byte from the limit on must still be 'x'.
    EXPECT_EQ(std::string(buf + c.limit, sizeof buf - c.limit), std::string(sizeof buf - c.limit, 'x'))
        << "opcode " << c.opcode << ": nothing written past the host's buffer";
  }
  // The store keeps the whole name; only the host's copy is cut.
  EXPECT_EQ(std::string(plug->GetPresetName(0)), programName);
}

TEST_F(Vst2Wrapper, SetProgramRestoresThePresetAndIgnoresValuesOutsideTheStore) {
  // The call answers 0 even when it switches; the switch shows through the program query, Mode's
  // value and the name.
  EXPECT_EQ(Dispatch(effect, effSetProgram, 0, 2), 0);
  EXPECT_EQ(Dispatch(effect, effGetProgram), 2);
  EXPECT_EQ(plug->GetParam(1)->Value(), 2.0);
  char name[kVstMaxProgNameLen];
  Dispatch(effect, effGetProgramName, 0, 0, name);
  EXPECT_STREQ(name, "Clipped");

  TakeLog();
  // A 64-bit value that would wrap into a valid index is no index.
  for (intptr_t bad : {static_cast<intptr_t>(-1), static_cast<intptr_t>(TestPlug::kNPresets),
                       (static_cast<intptr_t>(1) << 32) + 1})
    Dispatch(effect, effSetProgram, 0, bad);
  // (1 << 32) + 1 cut to 32 bits would be 1, a valid index; like -1 and kNPresets it leaves the
  // program at 2 and runs no hook.
  EXPECT_EQ(Dispatch(effect, effGetProgram), 2);
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(Vst2Wrapper, RenamingStoresTheLiveStateIntoTheCurrentPreset) {
  // An edit not yet in preset 0: renaming captures it together with the name.
  plug->GetParam(0)->Set(-20.0);
  char newName[] = "Renamed";
  EXPECT_EQ(Dispatch(effect, effSetProgramName, 0, 0, newName), 0);
  EXPECT_EQ(ProgramName(0), "Renamed");
  // The rename runs the preset-change hook and no parameter hook.
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"preset change"});

  // Recalling the renamed preset brings the value that was live at the rename.
  plug->GetParam(0)->Set(5.0);
  Dispatch(effect, effSetProgram, 0, 0);
  EXPECT_EQ(plug->GetParam(0)->Value(), -20.0);

  // A null name returns 0 and leaves the stored name as it was.
  EXPECT_EQ(Dispatch(effect, effSetProgramName, 0, 0, nullptr), 0);
  EXPECT_EQ(ProgramName(0), "Renamed");
}

// --- Chunks ------------------------------------------------------------------------------

TEST_F(Vst2Wrapper, ProgramChunkIsTheHeaderAndTheLiveState) {
  const auto bytes = GetChunk(1);
  // A fresh plug-in's live state is the constructor's last values: gain 0, mode 1, hidden off.
  EXPECT_EQ(bytes, StateBytes(0.0, 1.0, 0.0, true));
  // The pointer stays valid and unchanged until the next call of that kind.
  void* first = nullptr;
  void* second = nullptr;
  Dispatch(effect, effGetChunk, 1, 0, &first);
  // A bank call in between does not disturb the program chunk's pointer.
  GetChunk(0);
  Dispatch(effect, effGetChunk, 1, 0, &second);
  EXPECT_EQ(first, second);
  // With no place to put the pointer the call gives 0.
  EXPECT_EQ(Dispatch(effect, effGetChunk, 1, 0, nullptr), 0);
}

TEST_F(Vst2Wrapper, BankChunkRecapturesTheCurrentPresetFirst) {
  plug->GetParam(0)->Set(-33.0);  // an edit not yet stored in preset 0
  const auto bytes = GetChunk(0);
  ASSERT_GT(bytes.size(), 8u);
  IByteChunk bank;
  // The first 8 bytes are the header; the rest must equal the preset store as the plug-in
  // serializes it after the bank call.
  bank.PutBytes(bytes.data() + 8, static_cast<int>(bytes.size()) - 8);
  IByteChunk expected;
  plug->SerializePresets(expected);
  EXPECT_TRUE(bank == expected);
  // Preset 0 now holds the edit: recalling it after another change brings it back.
  plug->GetParam(0)->Set(1.0);
  plug->RestorePreset(0);
  EXPECT_EQ(plug->GetParam(0)->Value(), -33.0);
}

TEST_F(Vst2Wrapper, BankChunkRoundTripsNamesAndStates) {
  char name[] = "Mine";
  // Preset 1 holds gain -6 from the constructor; renaming stores the live state, which switching
  // to it has just restored.
  Dispatch(effect, effSetProgram, 0, 1);
  Dispatch(effect, effSetProgramName, 0, 0, name);
  const auto bank = GetChunk(0);

  TestPlug* other = nullptr;
  // A second, unopened wrapper receives the bank; it is closed by hand at the end, since the
  // fixture closes only its own effect.
  AEffect* second = MakeEffect(&other);
  std::vector<uint8_t> copy = bank;
  EXPECT_EQ(Dispatch(second, effSetChunk, 0, static_cast<intptr_t>(copy.size()), copy.data()), 1);
  for (int i = 0; i < TestPlug::kNPresets; ++i) EXPECT_STREQ(other->GetPresetName(i), plug->GetPresetName(i));
  other->RestorePreset(1);
  EXPECT_EQ(other->GetParam(0)->Value(), -6.0);
  Dispatch(second, effClose);
}

TEST_F(Vst2Wrapper, SetChunkCases) {
  struct Case {
    const char* what;
    int kind;
    std::vector<uint8_t> bytes;
    intptr_t result;
    std::string firstHook;  // what the hooks saw first
  };
  // Six bytes that their case names as the tag with too few bytes after it to finish a header.
  const std::vector<uint8_t> tagOnly = {0x74, 0x66, 0x66, 0x70, 0x00, 0x00};
  const Case cases[] = {
      {"program chunk with header", 1, StateBytes(-12.0, 2.0, 1.0, true), 1, "unserialize 8"},
      {"program chunk without header", 1, StateBytes(-12.0, 2.0, 1.0, false), 1, "unserialize 0"},
      {"fewer than four bytes: a state chunk from 0", 1, {1, 2, 3}, 0, "unserialize 0"},
      {"the tag but fewer than eight bytes", 1, tagOnly, 0, "unserialize -1"},
      {"bank with an old header version: one state chunk", 0, StateBytes(-12.0, 2.0, 1.0, true, 0xFFFF), 1,
       "unserialize 8"},
      {"bank without header: one state chunk", 0, StateBytes(-12.0, 2.0, 1.0, false), 1, "unserialize 0"},
  };
  for (const Case& c : cases) {
    TakeLog();
    // Gain goes back to 0 before each case, so a chunk that reads shows as the gain becoming -12.
    plug->GetParam(0)->Set(0.0);
    EXPECT_EQ(SetChunk(c.kind, c.bytes), c.result) << c.what;
    const auto log = TakeLog();
    ASSERT_FALSE(log.empty()) << c.what;
    // The first hook shows where the wrapper began reading the state: 8 after a header it took, 0
    // when it found none, -1 when a tag began a header too short to finish.
    EXPECT_EQ(log.front(), c.firstHook) << c.what;
    const bool restored = !log.empty() && log.back() == "restored";
    // 'restored' ends the log exactly when the call reports success.
    EXPECT_EQ(restored, c.result == 1) << c.what;
    if (c.result == 1) {
      EXPECT_EQ(plug->GetParam(0)->Value(), -12.0) << c.what;
    }
  }
  // A null pointer or a negative size is refused.
  EXPECT_EQ(Dispatch(effect, effSetChunk, 1, 8, nullptr), 0);
  std::vector<uint8_t> some(16, 0);
  EXPECT_EQ(Dispatch(effect, effSetChunk, 1, -1, some.data()), 0);
}

TEST_F(Vst2Wrapper, AStateChunkIsStoredIntoTheCurrentPresetOnlyWhenItReads) {
  // A chunk that reads becomes the current preset's content...
  EXPECT_EQ(SetChunk(1, StateBytes(-12.0, 2.0, 1.0, true)), 1);
  plug->GetParam(0)->Set(0.0);
  plug->RestorePreset(0);
  EXPECT_EQ(plug->GetParam(0)->Value(), -12.0);

  // ...a broken one does not overwrite it.
  auto broken = StateBytes(-50.0, 0.0, 0.0, true);
  // Cutting 4 bytes leaves the last double, hidden, incomplete, so the read fails.
  broken.resize(broken.size() - 4);
  EXPECT_EQ(SetChunk(1, broken), 0);
  plug->RestorePreset(0);
  // The failed chunk did not reach preset 0: recalling it still brings -12.
  EXPECT_EQ(plug->GetParam(0)->Value(), -12.0);
}

// --- Parameters --------------------------------------------------------------------------

TEST_F(Vst2Wrapper, ParameterTexts) {
  struct Case {
    int32_t opcode;
    int index;
    const char* text;
  };
  // Gain 0 with its 0.1 step displays as '0.0'; Mode's live value 1 displays as 'Hard', its second
  // entry; the boolean shows 'off'.
  const Case cases[] = {
      {effGetParamName, 0, "Output Gain Level"}, {effGetParamLabel, 0, "dB"},   {effGetParamDisplay, 0, "0.0"},
      {effGetParamName, 1, "Mode"},              {effGetParamDisplay, 1, "Hard"}, {effGetParamLabel, 1, ""},
      {effGetParamDisplay, 2, "off"},
  };
  for (const Case& c : cases) {
    char buf[64];
    std::memset(buf, 'x', sizeof buf);
    Dispatch(effect, c.opcode, c.index, 0, buf);
    EXPECT_STREQ(buf, c.text) << "opcode " << c.opcode << " index " << c.index;
  }
  char buf[8] = "keep";
  // Index 3 is past the three parameters, so the buffer keeps what it held.
  Dispatch(effect, effGetParamName, 3, 0, buf);
  EXPECT_STREQ(buf, "keep");
  EXPECT_EQ(Dispatch(effect, effCanBeAutomated, 0), 1);
  // Parameter 2 carries the cannot-automate flag; index 3 does not exist.
  EXPECT_EQ(Dispatch(effect, effCanBeAutomated, 2), 0);
  EXPECT_EQ(Dispatch(effect, effCanBeAutomated, 3), 0);
}

TEST_F(Vst2Wrapper, SetParameterStoresQueuesAndRunsTheHookWithHostSource) {
  // Normalized 1.0 on Mode's three entries selects the last, value 2; getParameter reads back the
  // normalized value.
  effect->setParameter(effect, 1, 1.0f);
  EXPECT_EQ(plug->GetParam(1)->Value(), 2.0);
  EXPECT_EQ(effect->getParameter(effect, 1), 1.0f);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"param 1 Host"});
  // Past the parameters nothing is stored, the read gives 0 and no hook runs.
  effect->setParameter(effect, 7, 1.0f);
  EXPECT_EQ(effect->getParameter(effect, 7), 0.0f);
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(Vst2Wrapper, StringToParameter) {
  char clip[] = "Clip";
  // An enumeration takes an entry's text, a real parameter a number; the hooks run in the order of
  // the calls, with the Host source.
  EXPECT_EQ(Dispatch(effect, effString2Parameter, 1, 0, clip), 1);
  EXPECT_EQ(plug->GetParam(1)->Value(), 2.0);
  char number[] = "-7.25";
  EXPECT_EQ(Dispatch(effect, effString2Parameter, 0, 0, number), 1);
  EXPECT_EQ(plug->GetParam(0)->Value(), -7.25);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"param 1 Host", "param 0 Host"}));

  char nonsense[] = "loud";
  EXPECT_EQ(Dispatch(effect, effString2Parameter, 1, 0, nonsense), 0);
  EXPECT_EQ(plug->GetParam(1)->Value(), 2.0);
  // A null text is answered 1 as a query whether text input works, and sets nothing.
  EXPECT_EQ(Dispatch(effect, effString2Parameter, 1, 0, nullptr), 1) << "support query";
  EXPECT_EQ(Dispatch(effect, effString2Parameter, 9, 0, clip), 0);
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(Vst2Wrapper, StringToParameterReadsNumbersAsTheEditorsFieldsDo) {
  // "Output Gain Level", -60 .. 12 dB, at 0 dB before each text.
  struct Case {
    const char* text;
    intptr_t result;
    double value;
  };
  // A number beyond the range is held to its end (1e999 gives 12, -1e999 gives -60), a comma reads
  // as a decimal point, a leading space and a trailing unit are passed over; not-a-number, either
  // infinity, empty, blank and letters are refused with 0 and the value stays 0.
  const Case cases[] = {
      {"1e999", 1, 12.0}, {"-1e999", 1, -60.0}, {"7,5", 1, 7.5},      {"7.5", 1, 7.5},
      {"-7,5 dB", 1, -7.5}, {" 3", 1, 3.0},    {"nan", 0, 0.0},      {"inf", 0, 0.0},
      {"-inf", 0, 0.0},   {"", 0, 0.0},        {"abc", 0, 0.0},      {" ", 0, 0.0},
  };
  for (const Case& c : cases) {
    plug->GetParam(0)->Set(0.0);
    TakeLog();
    std::string text = c.text;
    EXPECT_EQ(Dispatch(effect, effString2Parameter, 0, 0, text.data()), c.result) << "'" << c.text << "'";
    EXPECT_DOUBLE_EQ(plug->GetParam(0)->Value(), c.value) << "'" << c.text << "'";
    // A refused text changes nothing: no hook runs.
    EXPECT_EQ(TakeLog(), c.result ? std::vector<std::string>{"param 0 Host"} : std::vector<std::string>{})
        << "'" << c.text << "'";
  }
}

// --- Events, channels, identity ------------------------------------------------------------

TEST_F(Vst2Wrapper, EventsReachTheMidiHookAndTheEditorQueue) {
  VstMidiEvent cc{};
  cc.type = kVstMidiType;
  cc.byteSize = sizeof cc;
  // deltaFrames arrives as the message's offset, 17.
  cc.deltaFrames = 17;
  cc.midiData[0] = static_cast<char>(0xB3);
  cc.midiData[1] = 16;
  cc.midiData[2] = 100;
  uint8_t dump[] = {0xF0, 0x7D, 0x01, 0xF7};
  VstMidiSysexEvent sx{};
  sx.type = kVstSysExType;
  sx.byteSize = sizeof sx;
  sx.dumpBytes = sizeof dump;
  sx.sysexDump = reinterpret_cast<char*>(dump);

  // Laid out as an event list with room for three pointers: the MIDI event, a null entry and the
  // sysex dump.
  struct {
    int32_t numEvents;
    intptr_t reserved;
    VstEvent* events[3];
  } list{3, 0, {reinterpret_cast<VstEvent*>(&cc), nullptr, reinterpret_cast<VstEvent*>(&sx)}};
  // The null entry adds nothing: one MIDI message and one sysex dump come out.
  EXPECT_EQ(Dispatch(effect, effProcessEvents, 0, 0, &list), 1);

  ASSERT_EQ(plug->midi.size(), 1u);
  EXPECT_EQ(plug->midi[0].mStatus, 0xB3);
  EXPECT_EQ(plug->midi[0].mData1, 16);
  EXPECT_EQ(plug->midi[0].mData2, 100);
  EXPECT_EQ(plug->midi[0].mOffset, 17);
  // The MIDI message is also queued for the editor.
  EXPECT_EQ(plug->NMidiMsgsQueuedForUI(), 1);
  ASSERT_EQ(plug->sysex.size(), 1u);
  EXPECT_EQ(plug->sysex[0], std::vector<uint8_t>(dump, dump + 4));
  // No list at all answers 0.
  EXPECT_EQ(Dispatch(effect, effProcessEvents, 0, 0, nullptr), 0);
}

TEST_F(Vst2Wrapper, SpeakerArrangementSetsTheConnectedChannels) {
  VstSpeakerArrangement in{}, out{};
  in.type = out.type = kSpeakerArrMono;
  in.numChannels = out.numChannels = 1;
  // The input arrangement's address travels in value, the output's in ptr.
  EXPECT_EQ(Dispatch(effect, effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out), 1);
  EXPECT_EQ(plug->NChannelsConnected(kInput), 1);
  EXPECT_EQ(plug->NChannelsConnected(kOutput), 1);

  VstSpeakerArrangement* gotIn = nullptr;
  VstSpeakerArrangement* gotOut = nullptr;
  // The get call writes the wrapper's own arrangement pointers into the two slots passed, in the
  // same value and ptr order.
  EXPECT_EQ(Dispatch(effect, effGetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&gotIn), &gotOut), 1);
  ASSERT_TRUE(gotIn && gotOut);
  EXPECT_EQ(gotOut->numChannels, 1);
  EXPECT_EQ(gotOut->type, kSpeakerArrMono);

  // More channels than the plug-in has are refused and change nothing.
  out.numChannels = 3;
  // Three output channels exceed the plug-in's two: refused, and the connected count stays 1.
  EXPECT_EQ(Dispatch(effect, effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out), 0);
  EXPECT_EQ(plug->NChannelsConnected(kOutput), 1);
  in.numChannels = out.numChannels = 2;
  in.type = out.type = kSpeakerArrStereo;
  EXPECT_EQ(Dispatch(effect, effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out), 1);
  EXPECT_EQ(plug->NChannelsConnected(kOutput), 2);
  // No input arrangement (value 0) is refused.
  EXPECT_EQ(Dispatch(effect, effSetSpeakerArrangement, 0, 0, &out), 0);
}

TEST_F(Vst2Wrapper, IdentityStringsAndQueries) {
  char buf[128];
  EXPECT_EQ(Dispatch(effect, effGetEffectName, 0, 0, buf), 1);
  EXPECT_STREQ(buf, "Test Plug");
  EXPECT_EQ(Dispatch(effect, effGetVendorString, 0, 0, buf), 1);
  EXPECT_STREQ(buf, "Test Maker");
  EXPECT_EQ(Dispatch(effect, effGetProductString, 0, 0, buf), 1);
  EXPECT_STREQ(buf, "Test Product");
  // The vendor version is the same 20304 the record carries.
  EXPECT_EQ(Dispatch(effect, effGetVendorVersion), 20304);
  EXPECT_EQ(Dispatch(effect, effGetVstVersion), 2400);
  EXPECT_EQ(Dispatch(effect, effGetPlugCategory), kPlugCategEffect);
  // With tailToReport -1 and no latency the tail is 0, as in the tail cases.
  EXPECT_EQ(Dispatch(effect, effGetTailSize), 0);
  char midiIn[] = "receiveVstMidiEvent";
  // The wrapper answers -1 for this capability and 0 for one it does not know.
  EXPECT_EQ(Dispatch(effect, effCanDo, 0, 0, midiIn), -1);
  char other[] = "somethingElse";
  EXPECT_EQ(Dispatch(effect, effCanDo, 0, 0, other), 0);

  VstPinProperties pin{};
  EXPECT_EQ(Dispatch(effect, effGetOutputProperties, 0, 0, &pin), 1);
  // Pin 0 is reported stereo and active, pin 1 active alone; input pin 2 lies past the two
  // channels and answers 0.
  EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
  EXPECT_EQ(Dispatch(effect, effGetOutputProperties, 1, 0, &pin), 1);
  EXPECT_EQ(pin.flags, kVstPinIsActive);
  EXPECT_EQ(Dispatch(effect, effGetInputProperties, 2, 0, &pin), 0);
}

TEST_F(Vst2Wrapper, OpcodesBeyondTheTableAndRecordsWithoutObjectAnswerZero) {
  char buf[256] = {};
  // Each opcode from just past the last known one up to 199, and -1, answers 0.
  for (int32_t op = effGetSpeakerArrangement + 1; op < 200; ++op) EXPECT_EQ(Dispatch(effect, op, 0, 0, buf), 0);
  EXPECT_EQ(Dispatch(effect, -1, 0, 0, buf), 0);
  // The editor calls stay unanswered while there is no editor.
  EXPECT_EQ(Dispatch(effect, effEditOpen, 0, 0, buf), 0);

  // A copy of the record with no object behind it: each entry point must answer 0 or return
  // without using the null buffers.
  AEffect empty = *effect;
  empty.object = nullptr;
  EXPECT_EQ(empty.dispatcher(&empty, effGetVendorVersion, 0, 0, nullptr, 0.0f), 0);
  empty.processReplacing(&empty, nullptr, nullptr, 64);
  EXPECT_EQ(empty.getParameter(&empty, 0), 0.0f);
}

TEST_F(Vst2Wrapper, CloseDeletesThePlugIn) {
  bool destroyed = false;
  plug->destroyed = &destroyed;
  Dispatch(effect, effClose);
  // Nulled so TearDown does not close it again.
  effect = nullptr;
  EXPECT_TRUE(destroyed);
}

// --- Processing ------------------------------------------------------------------------------

TEST_F(Vst2Wrapper, ProcessCallbacksIn32And64BitsAndAccumulating) {
  Dispatch(effect, effSetBlockSize, 0, 64);
  Dispatch(effect, effMainsChanged, 0, 1);
  constexpr int n = 200;  // longer than the block size: processed in pieces
  // Outputs start at 0.5 so the replacing call is seen to overwrite them, and the accumulating
  // call below adds the input onto it again: 2 * input.
  std::vector<float> inL(n), inR(n), outL(n, 0.5f), outR(n, 0.5f);
  for (int i = 0; i < n; ++i) {
    inL[static_cast<size_t>(i)] = static_cast<float>(i);
    inR[static_cast<size_t>(i)] = static_cast<float>(-i);
  }
  float* in[] = {inL.data(), inR.data()};
  float* out[] = {outL.data(), outR.data()};

  // The test plug-in passes its input through.
  effect->processReplacing(effect, in, out, n);
  EXPECT_EQ(outL, inL);
  EXPECT_EQ(outR, inR);

  effect->process(effect, in, out, n);  // adds to what is there
  for (int i = 0; i < n; ++i) EXPECT_EQ(outL[static_cast<size_t>(i)], 2.0f * inL[static_cast<size_t>(i)]);

  std::vector<double> dL(n), dR(n), oL(n), oR(n);
  for (int i = 0; i < n; ++i) dL[static_cast<size_t>(i)] = dR[static_cast<size_t>(i)] = 0.25 * i;
  double* din[] = {dL.data(), dR.data()};
  double* dout[] = {oL.data(), oR.data()};
  effect->processDoubleReplacing(effect, din, dout, n);
  EXPECT_EQ(oL, dL);
  // In place, as some hosts do.
  effect->processDoubleReplacing(effect, din, din, n);
  // In place, the input becomes the output; the test plug-in passes through, so dR still holds
  // 0.25 * i, the same as oL.
  EXPECT_EQ(dR, oL);
}

// --- Robustness ------------------------------------------------------------------------------

// Random opcodes and arguments within the interface's contract (pointers are
// null or point at memory large enough for the call) never crash; run under
// the sanitizers this also catches overruns of the host's buffers.
TEST_F(Vst2Wrapper, SeededRandomDispatcherCallsAreSafe) {
  // A fixed seed makes every run draw the same sequence of calls, so a failure repeats.
  std::mt19937 rng(20240611);
  alignas(16) uint8_t scratch[4096];
  VstSpeakerArrangement arrIn{}, arrOut{};
  VstSpeakerArrangement* arrPtrs[2] = {};
  for (int iter = 0; iter < 20000; ++iter) {
    std::memset(scratch, 0, sizeof scratch);
    const int32_t opcode = static_cast<int32_t>(rng() % 90);
    // Closing would delete the plug-in mid-loop and leave TearDown nothing valid to close.
    if (opcode == effClose) continue;
    // Mostly 0 to 29, one time in three any 32-bit value, and one time in five 10 lower, which
    // reaches negatives.
    const int32_t index = static_cast<int32_t>(rng() % 3 == 0 ? rng() : rng() % 30) - (rng() % 5 == 0 ? 10 : 0);
    // A random 32-bit value shifted left by 0 to 32 bits with a random sign, so sizes and indices
    // reach far beyond 32 bits.
    intptr_t value = static_cast<intptr_t>(static_cast<int64_t>(rng()) << (rng() % 33)) * (rng() % 2 ? 1 : -1);
    const float opt = std::uniform_real_distribution<float>(-1e6f, 1e6f)(rng);
    // scratch is zeroed each iteration, so texts and structures read from it start empty.
    void* ptr = rng() % 4 == 0 ? nullptr : scratch;
    switch (opcode) {
      case effSetSpeakerArrangement:
        // -1 to 3 channels, so refused counts are tried as well as accepted ones.
        arrIn.numChannels = static_cast<int32_t>(rng() % 5) - 1;
        arrOut.numChannels = static_cast<int32_t>(rng() % 5) - 1;
        value = reinterpret_cast<intptr_t>(&arrIn);
        ptr = &arrOut;
        break;
      case effGetSpeakerArrangement:
        value = reinterpret_cast<intptr_t>(&arrPtrs[0]);
        ptr = &arrPtrs[1];
        break;
      case effSetChunk:
        for (auto& b : scratch) b = static_cast<uint8_t>(rng());
        // Random bytes, and a size that never runs past scratch.
        value = static_cast<intptr_t>(rng() % sizeof scratch);
        break;
      case effProcessEvents:
        break;  // zeroed: no events
      case effSetBlockSize:
        value = static_cast<intptr_t>(rng() % 100000);
        break;
      default:
        break;
    }
    Dispatch(effect, opcode, index, value, ptr, opt);
  }
  // Still working afterwards.
  EXPECT_EQ(Dispatch(effect, effGetVstVersion), 2400);
}


// Hosts send automation and events on their audio thread between blocks:
// there the hooks run marked as the audio thread, elsewhere not.
TEST(Vst2WrapperThreads, CallsOnTheProcessThreadRunAsAudioThread) {
  HostCalls().clear();
  TestPlug* plug = nullptr;
  AEffect* effect = MakeEffect(&plug);
  // processReplacing on this thread makes it the process thread; the parameter and the event sent
  // after it on the same thread log ' audio'.
  std::thread audio([effect] {
    std::vector<float> l(64, 0.0f), r(64, 0.0f);
    float* io[] = {l.data(), r.data()};
    effect->processReplacing(effect, io, io, 64);
    effect->setParameter(effect, 0, 0.5f);
    VstMidiEvent cc{};
    cc.type = kVstMidiType;
    cc.midiData[0] = static_cast<char>(0xB0);
    VstEvents list{1, 0, {reinterpret_cast<VstEvent*>(&cc), nullptr}};
    effect->dispatcher(effect, effProcessEvents, 0, 0, &list, 0.0f);
  });
  audio.join();
  // Back on the main thread after the join, the hook runs without the audio mark.
  effect->setParameter(effect, 1, 1.0f);
  EXPECT_EQ(plug->log, (std::vector<std::string>{"param 0 Host audio", "midi audio", "param 1 Host"}));
  // Not made by a fixture, so closed here.
  Dispatch(effect, effClose);
}

}  // namespace
