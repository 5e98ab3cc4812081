#pragma once
// One host parameter: its declaration (kind, range, step, texts, flags) and
// its current value.
//
// Threading: the value is a std::atomic<double>, so Value(), Set() and the
// normalised forms may be used from any thread (audio, UI, a host's
// parameter thread) without a lock; each value is read and written whole.
// The declaration (Init*, SetDisplayText) is made once, on the thread that
// constructs the plug-in, before any other thread sees the parameter; after
// that it is read-only.
//
// Values are kept in real units (dB, item index, 0/1, percent). Every set of a
// stepped parameter rounds to a multiple of the step (half away from zero);
// every set clamps into [min, max]. The shape is linear: normalised value =
// (value - min) / (max - min).

#include <atomic>
#include <string>
#include <vector>

namespace kit {

class IParam {
public:
  enum EParamType { kTypeNone = 0, kTypeBool, kTypeEnum, kTypeDouble };

  enum EParamUnit {
    kUnitCustom = 0,   // the value is shown by its display texts or as a plain number
    kUnitPercentage,
    kUnitDB,
    kUnitLinear,
  };

  enum EFlags {
    kFlagsNone = 0,
    kFlagCannotAutomate = 1 << 0,  // the host must not automate it
    kFlagStepped = 1 << 1,         // values are multiples of the step
  };

  IParam() = default;
  IParam(const IParam&) = delete;
  IParam& operator=(const IParam&) = delete;

  // A real parameter. The number of decimals shown follows from the step.
  void InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                  const char* label = "", int flags = kFlagsNone, const char* group = "",
                  EParamUnit unit = kUnitCustom);

  // An enumeration of the given item names: stepped, 0 .. count - 1.
  void InitEnum(const char* name, int defaultVal, const std::vector<std::string>& items,
                int flags = kFlagsNone, const char* group = "");
  // An enumeration of nItems whose texts are set afterwards by SetDisplayText.
  void InitEnum(const char* name, int defaultVal, int nItems, const char* label = "",
                int flags = kFlagsNone, const char* group = "");

  // A boolean: stepped, 0 or 1, shown as offText / onText. Empty texts make
  // the value show as a number.
  void InitBool(const char* name, bool defaultVal, const char* label = "", int flags = kFlagsNone,
                const char* group = "", const char* offText = "off", const char* onText = "on");

  // Text shown for one value (replaces an earlier text for the same value).
  void SetDisplayText(double value, const char* text);

  // --- Value -------------------------------------------------------------
  double Value() const { return mValue.load(std::memory_order_relaxed); }
  bool Bool() const { return Value() >= 0.5; }
  int Int() const { return static_cast<int>(Value()); }

  // Stores a value in real units, rounded (stepped) and clamped.
  void Set(double value) { mValue.store(Constrain(value), std::memory_order_relaxed); }
  // Stores a normalised value (held to 0..1 first).
  void SetNormalized(double normalized) { Set(FromNormalized(normalized)); }
  double GetNormalized() const { return ToNormalized(Value()); }
  void SetToDefault() { Set(mDefault); }

  // Rounding and clamping as every set applies them. NaN gives the minimum.
  double Constrain(double value) const;
  double ToNormalized(double value) const;    // real units -> 0..1 (clamped)
  double FromNormalized(double normalized) const;  // 0..1 -> real units, constrained

  // --- Display -------------------------------------------------------------
  // The current value as text: the value's display text when it has a
  // non-empty one, otherwise the number with the declared decimals.
  std::string GetDisplay() const { return GetDisplayFor(Value()); }
  std::string GetDisplayFor(double value) const;
  // Display text for a value, or nullptr when the value has none.
  const char* GetDisplayText(double value) const;
  int NDisplayTexts() const { return static_cast<int>(mDisplayTexts.size()); }
  const char* GetDisplayTextAtIdx(int idx, double* value = nullptr) const;
  // Finds the value whose display text equals text. False when none does.
  bool MapDisplayText(const std::string& text, double* value) const;
  // Reads text sent by a host: a display text, or the finite number the text
  // begins with, read as the editor's fields read typed numbers (leading
  // blanks skipped, a comma taken as the decimal point, whatever follows the
  // number ignored) and held to the range (stepped and clamped like every
  // set). Returns false (value untouched) when it is neither.
  bool StringToValue(const std::string& text, double* value) const;

  // --- Declaration ----------------------------------------------------------
  EParamType Type() const { return mType; }
  EParamUnit Unit() const { return mUnit; }
  const char* GetName() const { return mName.c_str(); }
  const char* GetLabel() const { return mLabel.c_str(); }
  const char* GetGroup() const { return mGroup.c_str(); }
  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetRange() const { return mMax - mMin; }
  double GetStep() const { return mStep; }
  double GetDefault(bool normalized = false) const { return normalized ? ToNormalized(mDefault) : mDefault; }
  int GetDisplayPrecision() const { return mDisplayPrecision; }
  int GetFlags() const { return mFlags; }
  bool GetStepped() const { return (mFlags & kFlagStepped) != 0; }
  bool GetCanAutomate() const { return (mFlags & kFlagCannotAutomate) == 0; }
  // Number of steps across the range for a stepped parameter (items - 1), 0 otherwise.
  int GetStepCount() const;

private:
  struct DisplayText {
    double value;
    std::string text;
  };

  void InitCommon(const char* name, EParamType type, double defaultVal, double minVal, double maxVal,
                  double step, const char* label, int flags, const char* group, EParamUnit unit);

  EParamType mType = kTypeNone;
  EParamUnit mUnit = kUnitCustom;
  std::string mName;
  std::string mLabel;
  std::string mGroup;
  double mMin = 0.0;
  double mMax = 1.0;
  double mStep = 1.0;
  double mDefault = 0.0;
  int mDisplayPrecision = 0;
  int mFlags = kFlagsNone;
  std::vector<DisplayText> mDisplayTexts;
  std::atomic<double> mValue{0.0};
};

}  // namespace kit
