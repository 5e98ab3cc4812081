// The curve's part of the saved state, and band-list files.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/EQCurve.h"
#include "kit/core/FileUTF8.h"

namespace {

void SetDefaultNodes(TEQNodeList& list) {
  list.Empty();
  list.Add(new TEQNode{0, TEQCurve::kMinFreq, 0.0f});
  list.Add(new TEQNode{kLastBand, TEQCurve::kMaxFreq, 0.0f});
}

// Validates a list that was read; a list that came out empty gets the two
// default nodes, so no curve or slot is ever left without its end nodes.
// False, with the list back at the default nodes, when the end nodes that
// validation added took it beyond the node limit: no list ever holds more.
bool Normalise(TEQNodeList& list) {
  if (list.Count() == 0) {
    SetDefaultNodes(list);
  } else {
    TEQCurve::ValidateNodes(list);
  }
  if (TEQCurve::WithinNodeLimit(list)) return true;
  SetDefaultNodes(list);
  return false;
}

void PutNodes(kit::IByteChunk& chunk, const TEQNodeList& list) {
  for (int i = 0; i < list.Count(); ++i) {
    chunk.Put(list.Get(i)->freq);
    chunk.Put(list.Get(i)->gain);
  }
}

// Appends up to count {freq, gain} records to list, one node per complete
// record, and stops at the first value that does not fit. Nothing is set
// aside for the count itself, whatever it claims. A count above
// kMaxNodeCount, or a record holding a value that is not a finite number,
// makes the section unreadable (-1); no node is made from such a record.
int ReadNodes(const kit::IByteChunk& chunk, int pos, int32_t count, TEQNodeList& list) {
  if (count > TEQCurve::kMaxNodeCount) return -1;
  for (int32_t i = 0; i < count && pos >= 0; ++i) {
    float freq = 0.0f;
    float gain = 0.0f;
    pos = chunk.Get(&freq, pos);
    pos = chunk.Get(&gain, pos);
    if (pos < 0) break;
    if (!std::isfinite(freq) || !std::isfinite(gain)) return -1;
    list.Add(new TEQNode{FindBand(freq), freq, gain});
  }
  return pos;
}

// The live form of a list: count, then {band, freq, gain} per node, as held.
void PutLiveNodes(kit::IByteChunk& chunk, const TEQNodeList& list) {
  chunk.Put(static_cast<int32_t>(list.Count()));
  for (int i = 0; i < list.Count(); ++i) {
    chunk.Put(list.Get(i)->band);
    chunk.Put(list.Get(i)->freq);
    chunk.Put(list.Get(i)->gain);
  }
}

int GetLiveNodes(const kit::IByteChunk& chunk, int pos, TEQNodeList& list) {
  int32_t count = 0;
  pos = chunk.Get(&count, pos);
  if (pos < 0 || count < 0 || count > TEQCurve::kMaxNodeCount) return -1;
  for (int32_t i = 0; i < count && pos >= 0; ++i) {
    TEQNode node{};
    pos = chunk.Get(&node.band, pos);
    pos = chunk.Get(&node.freq, pos);
    pos = chunk.Get(&node.gain, pos);
    if (pos >= 0) list.Add(new TEQNode(node));
  }
  return pos;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const char* SkipSpace(const char* p) {
  while (IsSpace(*p)) ++p;
  return p;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

void TEQCurve::Serialize(kit::IByteChunk& chunk) const {
  chunk.Put(static_cast<int32_t>(nodes.Count()));
  PutNodes(chunk, nodes);
  chunk.Put(currentSlot);
  // The reader takes slot lists only after a slot index of 0 to 7; writing
  // them after any other value would make it misread what follows.
  if (currentSlot >= 0 && currentSlot < kSlotCount) {
    for (const TEQNodeList& slot : slots) {
      chunk.Put(static_cast<int32_t>(slot.Count()));
      PutNodes(chunk, slot);
    }
  }
}

int TEQCurve::Unserialize(const kit::IByteChunk& chunk, int startPos) {
  int32_t n = 0;
  int pos = chunk.Get(&n, startPos);
  if (pos < 0) n = 0;
  Reset();
  ResetSlots();
  if (n <= 0) return pos;

  nodes.Empty();
  pos = ReadNodes(chunk, pos, n, nodes);

  int32_t slot = -1;
  pos = chunk.Get(&slot, pos);
  if (pos >= 0) {
    currentSlot = (slot >= -1 && slot < kSlotCount) ? slot : -1;
    if (currentSlot >= 0) {
      for (TEQNodeList& list : slots) {
        if (pos < 0) break;
        list.Empty();
        int32_t count = 0;
        pos = chunk.Get(&count, pos);
        pos = ReadNodes(chunk, pos, count, list);
        if (!Normalise(list)) pos = -1;
      }
    }
  }
  if (!Normalise(nodes)) pos = -1;
  return pos;
}

void TEQCurve::SerializeLive(kit::IByteChunk& chunk) const {
  chunk.Put(currentSlot);
  PutLiveNodes(chunk, nodes);
  for (const TEQNodeList& slot : slots) PutLiveNodes(chunk, slot);
}

int TEQCurve::UnserializeLive(const kit::IByteChunk& chunk, int startPos) {
  int32_t slot = -1;
  int pos = chunk.Get(&slot, startPos);
  TEQNodeList current;
  pos = GetLiveNodes(chunk, pos, current);
  TEQNodeList lists[kSlotCount];
  for (TEQNodeList& list : lists) pos = GetLiveNodes(chunk, pos, list);
  if (pos < 0) return -1;
  currentSlot = slot;
  nodes.Swap(current);
  for (int s = 0; s < kSlotCount; ++s) slots[s].Swap(lists[s]);
  Compute();
  return pos;
}

bool TEQCurve::ParseBandList(const char* text, TEQNodeList& list) {
  if (!text) return false;
  const char* p = text;
  // Notepad and other Windows editors start a UTF-8 file with a byte-order mark.
  if (std::strncmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;
  while (*p) {
    p = SkipSpace(p);
    if (p[0] == '/' && p[1] == '/') {  // a comment runs to the end of its line
      while (*p && *p != '\n') ++p;
      continue;
    }
    if (!*p) break;

    // A pair of numbers, the first beginning with a digit; the two may be
    // separated by any white space, line ends included.
    if (!IsDigit(*p)) return false;
    char* end = nullptr;
    const float freq = std::strtof(p, &end);
    if (end == p) return false;
    const char* second = end;
    const float gain = std::strtof(second, &end);
    if (end == second) return false;
    // A value that is no finite number ("nan", "inf", an overflowing
    // exponent) cannot go into the curve; neither can more nodes than a
    // curve may hold.
    if (!std::isfinite(freq) || !std::isfinite(gain) || list.Count() >= kMaxNodeCount) return false;
    list.Add(new TEQNode{FindBand(freq), freq, gain});
    p = SkipSpace(end);
  }
  return true;
}

bool TEQCurve::LoadBands(const char* path) {
  if (!path) return false;
  std::vector<char> text;
  {
    std::unique_ptr<std::FILE, FileCloser> file(kit::OpenFileUTF8(path, "rb"));
    if (!file) return false;
    // Read in pieces up to the size limit rather than trusting the file's
    // reported length: a directory, a device or a file that grows while it
    // is read then fails here instead of taking memory or time.
    char piece[4096];
    for (;;) {
      const size_t got = std::fread(piece, 1, sizeof piece, file.get());
      if (got > kMaxBandFileSize - text.size()) return false;
      text.insert(text.end(), piece, piece + got);
      if (got < sizeof piece) break;
    }
    if (std::ferror(file.get())) return false;
    text.push_back('\0');
  }

  TEQNodeList list;
  if (!ParseBandList(text.data(), list)) return false;
  if (!ValidateNodes(list) || !WithinNodeLimit(list)) return false;

  nodes.Swap(list);  // the old nodes go with list
  Compute();
  StoreToSlot();
  return true;
}
