#pragma once
// The editor's images and font as a table of byte arrays, made at build time
// from the files in resources/ (native builds; Windows builds carry them as
// resources of the deliverable instead).

#include "kit/graphics/IEmbeddedResources.h"

#ifndef _WIN32
extern const kit::EmbeddedResource gEditorResources[];
#endif
