// The create function of the plug-in class: constructs the plug-in under a
// process-wide lock and hands it to the kit's VST3 wrapper.

#include <windows.h>

#include <memory>

#include "kit/vst3/IPlugVST3.h"
#include "plugin/Tarvo.h"
#include "plugin/vst3/Vst3Module.h"

namespace {

// One critical section for the process: made by the first create call and
// deleted by the runtime's exit handlers when the module is unloaded.
class CreationLock {
public:
  CreationLock() { InitializeCriticalSection(&mSection); }
  ~CreationLock() { DeleteCriticalSection(&mSection); }
  CreationLock(const CreationLock&) = delete;
  CreationLock& operator=(const CreationLock&) = delete;

  class Hold {
  public:
    explicit Hold(CreationLock& lock) : mLock(lock) { EnterCriticalSection(&mLock.mSection); }
    ~Hold() { LeaveCriticalSection(&mLock.mSection); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

  private:
    CreationLock& mLock;
  };

private:
  CRITICAL_SECTION mSection;
};

}  // namespace

kit::vst3::FUnknown* CreatePluginInstance(void*) {
  static CreationLock lock;
  std::unique_ptr<Tarvo> plug;
  {
    // Constructions never overlap, so the one-time transform tables are
    // complete before a second instance can use them.
    CreationLock::Hold hold(lock);
    try {
      plug = std::make_unique<Tarvo>();
    } catch (...) {
      // Out of memory: what was built has been destroyed; the host gets none.
      plug.reset();
    }
  }
  if (!plug) return nullptr;
  kit::IPlugVST3* effect = kit::IPlugVST3::Create(std::move(plug));
  return effect ? effect->AudioProcessor() : nullptr;
}
