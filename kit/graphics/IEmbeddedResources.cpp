/*
 * Looks up compiled-in resources in a table ended by a null name, matching name and type without
 * regard to case. It also wraps that lookup in a loader function that copies the found bytes into
 * the caller's vector.
 */
#include "kit/graphics/IEmbeddedResources.h"

#include <cctype>

namespace kit {

namespace {

// Equal only when both strings end at the same point after case-insensitive matching.
bool SameText(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
      return false;
  return *a == *b;
}

} // namespace

const EmbeddedResource* FindEmbeddedResource(const EmbeddedResource* table, const char* name, const char* type) {
  if (!table || !name || !type)
    return nullptr;
  // The first matching entry decides; if its data is null or shorter than 8 bytes, the search ends
  // with nullptr and later duplicates are not tried.
  for (const EmbeddedResource* e = table; e->name; ++e)
    if (SameText(e->name, name) && SameText(e->type, type))
      return e->data && e->size >= 8 ? e : nullptr;
  return nullptr;
}

IGraphics::ResourceLoaderFunc MakeEmbeddedResourceLoader(const EmbeddedResource* table) {
  return [table](const char* name, const char* type, std::vector<uint8_t>& data) {
    const EmbeddedResource* e = FindEmbeddedResource(table, name, type);
    if (!e)
      return false;
    // Copies the bytes, so the caller's vector owns its own data.
    data.assign(e->data, e->data + e->size);
    return true;
  };
}

} // namespace kit
