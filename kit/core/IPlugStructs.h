#pragma once
// Plain records that travel between the host, the audio thread and the UI.

#include <cstdint>
#include <cstring>

#include "kit/core/IPlugConstants.h"

namespace kit {

// A three-byte MIDI message with its sample offset in the block.
struct IMidiMsg {
  enum EStatusMsg {
    kNone = 0,
    kNoteOff = 8,
    kNoteOn = 9,
    kPolyAftertouch = 10,
    kControlChange = 11,
    kProgramChange = 12,
    kChannelAftertouch = 13,
    kPitchWheel = 14
  };

  int mOffset = 0;
  uint8_t mStatus = 0;
  uint8_t mData1 = 0;
  uint8_t mData2 = 0;

  IMidiMsg() = default;
  IMidiMsg(int offset, uint8_t status, uint8_t data1, uint8_t data2)
      : mOffset(offset), mStatus(status), mData1(data1), mData2(data2) {}

  // Message kind from the upper four bits of the status byte (kNone for a
  // byte below 0x80 or a system message).
  EStatusMsg StatusMsg() const {
    const unsigned kind = mStatus >> 4;
    return (kind >= kNoteOff && kind <= kPitchWheel) ? static_cast<EStatusMsg>(kind) : kNone;
  }
  int Channel() const { return mStatus & 0x0F; }
  // Controller number of a control change, -1 for other messages.
  int ControlChangeIdx() const { return StatusMsg() == kControlChange ? mData1 : -1; }
};

// A system-exclusive message; the bytes belong to the caller.
struct ISysEx {
  int mOffset = 0;
  const uint8_t* mData = nullptr;
  int mSize = 0;

  ISysEx() = default;
  ISysEx(int offset, const uint8_t* data, int size) : mOffset(offset), mData(data), mSize(size) {}
};

// A system-exclusive message copied into fixed storage, so that it can sit in
// a ring without allocation. Longer messages are cut to kMaxSysExBytes.
struct SysExData {
  int mOffset = 0;
  int mSize = 0;
  uint8_t mData[kMaxSysExBytes] = {};

  SysExData() = default;
  explicit SysExData(const ISysEx& msg) : mOffset(msg.mOffset) {
    mSize = msg.mData && msg.mSize > 0 ? (msg.mSize < kMaxSysExBytes ? msg.mSize : kMaxSysExBytes) : 0;
    if (mSize > 0) std::memcpy(mData, msg.mData, static_cast<size_t>(mSize));
  }
  ISysEx View() const { return ISysEx(mOffset, mData, mSize); }
};

// A parameter index with a value (real units or normalised, as the queue says).
struct ParamTuple {
  int idx = -1;
  double value = 0.0;
};

}  // namespace kit
