#pragma once
// The fixed file version of the deliverable, for the about box's build line.

#include <cstdint>
#include <functional>
#include <optional>

// The four numbers of a fixed file version (a.b.c.d).
struct TFileVersion {
  uint16_t a = 0, b = 0, c = 0, d = 0;
};

// Where the version comes from. The default reads the version resource of
// the module that holds this code (Windows: the deliverable itself, found by
// its handle); native builds have none.
using TFileVersionSource = std::function<std::optional<TFileVersion>()>;
// Replaces the source (tests); an empty function puts the default back.
// UI thread only.
void SetFileVersionSource(TFileVersionSource source);
// The version, or nothing when it cannot be read.
std::optional<TFileVersion> ReadOwnFileVersion();
