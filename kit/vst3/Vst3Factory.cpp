/*
 * Implements the module's class factory: a reference-counted list of class records, each with a
 * creation function and a context, that answers the host's information queries by index and builds
 * instances by class id. The constructor publishes the factory in an optional atomic slot, and the
 * destructor clears the slot only while it still holds this factory. createInstance matches the
 * class id, creates the object, queries the requested interface and then drops the creation
 * reference.
 */
#include "kit/vst3/Vst3Factory.h"

#include <new>

namespace kit::vst3 {

PluginFactory::PluginFactory(const PFactoryInfo& info, std::atomic<PluginFactory*>* slot) : mInfo(info), mSlot(slot) {
  if (mSlot) mSlot->store(this);
}

PluginFactory::~PluginFactory() {
  if (mSlot) {
    PluginFactory* self = this;
    // Clears the slot only if it still points here, so a newer factory stored after this one is
    // not erased.
    mSlot->compare_exchange_strong(self, nullptr);
  }
}

bool PluginFactory::AddClass(const PClassInfo2& info, CreateFunction create, void* context) {
  try {
    // push_back may throw bad_alloc; it is caught so no exception reaches the caller.
    mClasses.push_back({info, create, context});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

tresult PluginFactory::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  // IPluginFactory3 extends the other factory interfaces in one chain, so one pointer serves all
  // four ids.
  if (FUnknown::iid.Equals(iid) || IPluginFactory::iid.Equals(iid) || IPluginFactory2::iid.Equals(iid) ||
      IPluginFactory3::iid.Equals(iid)) {
    addRef();
    *obj = static_cast<IPluginFactory3*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

uint32 PluginFactory::addRef() { return mRefCount.fetch_add(1) + 1; }

uint32 PluginFactory::release() {
  const uint32 left = mRefCount.fetch_sub(1) - 1;
  if (left == 0) delete this;
  return left;
}

tresult PluginFactory::getFactoryInfo(PFactoryInfo* info) {
  if (!info) return kInvalidArgument;
  *info = mInfo;
  return kResultOk;
}

int32 PluginFactory::countClasses() { return static_cast<int32>(mClasses.size()); }

const PluginFactory::ClassEntry* PluginFactory::Find(int32 index) const {
  // A negative or too large index gives null, which every info call turns into kInvalidArgument.
  if (index < 0 || static_cast<size_t>(index) >= mClasses.size()) return nullptr;
  return &mClasses[static_cast<size_t>(index)];
}

tresult PluginFactory::getClassInfo(int32 index, PClassInfo* info) {
  const ClassEntry* e = Find(index);
  if (!e || !info) return kInvalidArgument;
  // The 8-bit record takes only its own fields from the stored PClassInfo2.
  std::memcpy(info->cid, e->info.cid, sizeof(TUID));
  info->cardinality = e->info.cardinality;
  std::memcpy(info->category, e->info.category, sizeof(info->category));
  std::memcpy(info->name, e->info.name, sizeof(info->name));
  return kResultOk;
}

tresult PluginFactory::getClassInfo2(int32 index, PClassInfo2* info) {
  const ClassEntry* e = Find(index);
  if (!e || !info) return kInvalidArgument;
  *info = e->info;
  return kResultOk;
}

namespace {

// The record's text fields are zero-terminated inside their fields; a field
// filled to the brim is cut at its size.
template <size_t N>
void Widen(char16 (&dst)[N], const char8 (&src)[N]) {
  // The copy is one element longer and terminated, so a field filled with N non-zero characters
  // still reaches CopyField as a terminated string.
  char8 tmp[N + 1];
  std::memcpy(tmp, src, N);
  tmp[N] = '\0';
  CopyField(dst, tmp);
}

}  // namespace

tresult PluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info) {
  const ClassEntry* e = Find(index);
  if (!e || !info) return kInvalidArgument;
  const PClassInfo2& c = e->info;
  std::memcpy(info->cid, c.cid, sizeof(TUID));
  info->cardinality = c.cardinality;
  std::memcpy(info->category, c.category, sizeof(info->category));
  Widen(info->name, c.name);
  info->classFlags = c.classFlags;
  // category and subCategories stay 8-bit in the UTF-16 record and are copied as bytes.
  std::memcpy(info->subCategories, c.subCategories, sizeof(info->subCategories));
  Widen(info->vendor, c.vendor);
  Widen(info->version, c.version);
  Widen(info->sdkVersion, c.sdkVersion);
  return kResultOk;
}

tresult PluginFactory::setHostContext(FUnknown*) { return kNotImplemented; }

tresult PluginFactory::createInstance(FIDString cid, FIDString iid, void** obj) {
  if (!obj) return kInvalidArgument;
  *obj = nullptr;
  if (!cid || !iid) return kInvalidArgument;
  for (const ClassEntry& e : mClasses) {
    if (std::memcmp(e.info.cid, cid, sizeof(TUID)) != 0) continue;
    FUnknown* instance = e.create ? e.create(e.context) : nullptr;
    // A class without a creation function, or one whose creation fails, reports kNoInterface.
    if (!instance) return kNoInterface;
    const tresult r = instance->queryInterface(iid, obj);
    // Drop the creation reference: with no interface granted the instance dies here.
    instance->release();
    // A success code with a null pointer also counts as failure.
    if (r != kResultOk || !*obj) {
      *obj = nullptr;
      return kNoInterface;
    }
    return kResultOk;
  }
  // No registered class has this id.
  return kNoInterface;
}

}  // namespace kit::vst3
