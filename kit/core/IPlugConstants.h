#pragma once
// Constants and small enumerations shared by every part of the kit core.

namespace kit {

// Where a parameter change came from. The kit passes it to the dispatcher
// IEditorDelegate::OnParamChange; the plug-in's own hook only gets the index.
enum EParamSource {
  kReset = 0,      // the kit's initialisation (host initialises / opens the plug-in)
  kHost,           // host automation or a host set-parameter call
  kPresetRecall,   // a preset recall or a state restore
  kUI,             // an edit from the editor (or the plug-in's own set)
  kNumParamSources
};

const char* ParamSourceName(EParamSource source);

// The plug-in format a wrapper drives the plug-in through.
enum EAPI { kAPIUnknown = 0, kAPIVST2, kAPIVST3 };

// Direction of a channel list.
enum ERoute { kInput = 0, kOutput = 1 };

// Sizes of the rings between the audio thread and the UI thread.
inline constexpr int kParamQueueSize = 512;     // parameter values, audio -> UI
inline constexpr int kMidiQueueSize = 32;       // MIDI messages, each way
inline constexpr int kSysExQueueSize = 4;       // system-exclusive messages, each way
inline constexpr int kHostInformQueueSize = 64; // host reports deferred from the audio thread
inline constexpr int kMaxSysExBytes = 1024;     // longest system-exclusive message carried by a ring

// Interval of the idle timer that moves queued values to the editor.
inline constexpr int kIdleTimerIntervalMs = 20;

// Block size the processor works with until the host sets one.
inline constexpr int kDefaultBlockSize = 512;
inline constexpr double kDefaultSampleRate = 44100.0;
// The largest block size the wrappers take from a host; longer blocks are
// processed in pieces of this size.
inline constexpr int kMaxBlockSize = 1 << 16;

// Message box kinds (the editor layer maps them to the platform's).
enum EMsgBoxType { kMB_OK = 0, kMB_OKCANCEL, kMB_YESNOCANCEL, kMB_YESNO, kMB_RETRYCANCEL };
enum EMsgBoxIcon { kMB_NoIcon = 0, kMB_IconError, kMB_IconQuestion, kMB_IconExclamation, kMB_IconInformation };
enum EMsgBoxResult { kNoResult = 0, kOK, kCANCEL, kABORT, kRETRY, kIGNORE, kYES, kNO };

// Packs four characters into a 32-bit identifier, the first character in
// the most significant byte ("KPZW" -> 0x4B505A57).
constexpr int MakeFourCC(char a, char b, char c, char d) {
  return static_cast<int>((static_cast<unsigned>(static_cast<unsigned char>(a)) << 24) |
                          (static_cast<unsigned>(static_cast<unsigned char>(b)) << 16) |
                          (static_cast<unsigned>(static_cast<unsigned char>(c)) << 8) |
                          static_cast<unsigned>(static_cast<unsigned char>(d)));
}
constexpr int MakeFourCC(const char (&s)[5]) { return MakeFourCC(s[0], s[1], s[2], s[3]); }

}  // namespace kit
