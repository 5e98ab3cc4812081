#pragma once
// Resources compiled into the program as byte arrays, for builds without a
// Win32 resource section (native builds and their tests). A build step turns
// the resource files into a table of these entries, ended by an entry whose
// name is null; the graphics object finds them by name and type through a
// resource loader made from the table.

#include "kit/graphics/IGraphics.h"

#include <cstddef>

namespace kit {

struct EmbeddedResource {
  const char* name;            // file name, e.g. "background.png"
  const char* type;            // the extension in capitals, e.g. "PNG"
  const unsigned char* data;
  std::size_t size;
};

// The entry called name of the type (both compared without regard to case,
// as Win32 resource names are), or nullptr. An entry of fewer than 8 bytes
// counts as missing.
const EmbeddedResource* FindEmbeddedResource(const EmbeddedResource* table, const char* name, const char* type);

// A resource loader for IGraphics::SetResourceLoader over the table.
IGraphics::ResourceLoaderFunc MakeEmbeddedResourceLoader(const EmbeddedResource* table);

} // namespace kit
