/*
 * Keeps the module handle in one atomic shared by the loading and UI threads.
 */
#include "kit/core/IPlugModule.h"

#include <atomic>

namespace kit {

namespace {
std::atomic<void*> gModule{nullptr};
}

void SetModuleHandle(void* module) { gModule.store(module); }
void* ModuleHandle() { return gModule.load(); }

}  // namespace kit
