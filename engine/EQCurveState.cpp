// The curve's part of the saved state, and band-list files.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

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
void Normalise(TEQNodeList& list) {
  if (list.Count() == 0) {
    SetDefaultNodes(list);
  } else {
    TEQCurve::ValidateNodes(list);
  }
}

void PutNodes(kit::IByteChunk& chunk, const TEQNodeList& list) {
  for (int i = 0; i < list.Count(); ++i) {
    chunk.Put(list.Get(i)->freq);
    chunk.Put(list.Get(i)->gain);
  }
}

// Appends up to count {freq, gain} records to list, one node per complete
// record, and stops at the first value that does not fit. Nothing is set
// aside for the count itself, whatever it claims.
int ReadNodes(const kit::IByteChunk& chunk, int pos, int32_t count, TEQNodeList& list) {
  for (int32_t i = 0; i < count && pos >= 0; ++i) {
    float freq = 0.0f;
    float gain = 0.0f;
    pos = chunk.Get(&freq, pos);
    pos = chunk.Get(&gain, pos);
    if (pos < 0) break;
    list.Add(new TEQNode{FindBand(freq), freq, gain});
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
        Normalise(list);
      }
    }
  }
  Normalise(nodes);
  return pos;
}

bool TEQCurve::ParseBandList(const char* text, TEQNodeList& list) {
  if (!text) return false;
  const char* p = text;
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
    list.Add(new TEQNode{FindBand(freq), freq, gain});
    p = SkipSpace(end);
  }
  return true;
}

bool TEQCurve::LoadBands(const char* path) {
  if (!path) return false;
  std::unique_ptr<char[]> text;
  {
    std::unique_ptr<std::FILE, FileCloser> file(kit::OpenFileUTF8(path, "rb"));
    if (!file) return false;
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return false;
    const long length = std::ftell(file.get());
    if (length < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return false;
    const size_t size = static_cast<size_t>(length);
    text.reset(new (std::nothrow) char[size + 1]);
    if (!text) return false;
    if (std::fread(text.get(), 1, size, file.get()) != size) return false;
    text[size] = '\0';
  }

  TEQNodeList list;
  if (!ParseBandList(text.get(), list)) return false;
  if (!ValidateNodes(list)) return false;

  nodes.Swap(list);  // the old nodes go with list
  Compute();
  StoreToSlot();
  return true;
}
