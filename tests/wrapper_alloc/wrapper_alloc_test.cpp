// The wrappers' process calls around the real plug-in allocate nothing and
// take no lock. This program replaces the C allocation functions (malloc,
// calloc, realloc, aligned_alloc, posix_memalign, memalign and the operator
// new family on top of them) and the mutex and read-write lock calls with
// counting ones that forward to the C library; it counts only on a thread
// that has asked for it, and only while that thread is inside a process
// call. It is a program of its own so that no other test depends on these
// replacements, and it is built without sanitizers (they replace the same
// functions).

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "kit/vst2/IPlugVST2.h"
#include "kit/vst3/IPlugVST3.h"
#include "plugin/Tarvo.h"
#include "tests/vst3/Vst3TestHost.h"

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

thread_local bool tCounting = false;
std::atomic<long> gAllocations{0};
std::atomic<long> gLocks{0};

void CountAllocation() {
  if (tCounting) gAllocations.fetch_add(1, std::memory_order_relaxed);
}
void CountLock() {
  if (tCounting) gLocks.fetch_add(1, std::memory_order_relaxed);
}

template <typename Fn>
Fn Next(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// Counts what fn does on this thread.
template <typename Fn>
void Counted(Fn&& fn) {
  tCounting = true;
  fn();
  tCounting = false;
}

}  // namespace

extern "C" {
void* malloc(size_t size) {
  CountAllocation();
  return __libc_malloc(size);
}
void* calloc(size_t n, size_t size) {
  CountAllocation();
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t size) {
  CountAllocation();
  return __libc_realloc(p, size);
}
void free(void* p) { __libc_free(p); }
void* memalign(size_t align, size_t size) {
  CountAllocation();
  return __libc_memalign(align, size);
}
void* aligned_alloc(size_t align, size_t size) {
  CountAllocation();
  return __libc_memalign(align, size);
}
int posix_memalign(void** out, size_t align, size_t size) {
  CountAllocation();
  void* p = __libc_memalign(align, size);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}

int pthread_mutex_lock(pthread_mutex_t* m) {
  CountLock();
  static const auto next = Next<int (*)(pthread_mutex_t*)>("pthread_mutex_lock");
  return next(m);
}
int pthread_mutex_trylock(pthread_mutex_t* m) {
  CountLock();
  static const auto next = Next<int (*)(pthread_mutex_t*)>("pthread_mutex_trylock");
  return next(m);
}
int pthread_rwlock_rdlock(pthread_rwlock_t* l) {
  CountLock();
  static const auto next = Next<int (*)(pthread_rwlock_t*)>("pthread_rwlock_rdlock");
  return next(l);
}
int pthread_rwlock_wrlock(pthread_rwlock_t* l) {
  CountLock();
  static const auto next = Next<int (*)(pthread_rwlock_t*)>("pthread_rwlock_wrlock");
  return next(l);
}
}  // extern "C"

// The operator new family goes through malloc (GCC's library does too; these
// make sure of it).
void* operator new(std::size_t size) {
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

intptr_t Host(kit::vst2::AEffect*, int32_t, int32_t, intptr_t, void*, float) { return 0; }

TEST(WrapperAllocation, TheCountersSeeMallocAndMutexCalls) {
  gAllocations = 0;
  gLocks = 0;
  std::mutex m;
  Counted([&] {
    void* volatile p = std::malloc(24);
    std::free(p);
    auto* q = new int(3);
    delete q;
    m.lock();
    m.unlock();
  });
  EXPECT_EQ(gAllocations.load(), 2);
  EXPECT_EQ(gLocks.load(), 1);
}

// Blocks of several sizes (longer than the block size set up too), with
// parameter changes, state restores and preset changes between them.
TEST(WrapperAllocation, Vst2ProcessCallsAllocateNothingAndTakeNoLock) {
  auto* wrapper = new kit::IPlugVST2(std::make_unique<Tarvo>(true), &Host);
  kit::vst2::AEffect* e = wrapper->GetAEffect();
  using namespace kit::vst2;
  e->dispatcher(e, effOpen, 0, 0, nullptr, 0.f);
  e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 48000.f);
  e->dispatcher(e, effSetBlockSize, 0, 512, nullptr, 0.f);
  e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.f);

  const int n = 1500;
  std::vector<float> fl(n), fr(n), fol(n), foR(n);
  std::vector<double> dl(n), dr(n), dol(n), doR(n);
  for (int i = 0; i < n; ++i) fl[i] = fr[i] = static_cast<float>(dl[i] = dr[i] = 0.3 * std::sin(0.01 * i));
  float* fin[2] = {fl.data(), fr.data()};
  float* fout[2] = {fol.data(), foR.data()};
  double* din[2] = {dl.data(), dr.data()};
  double* dout[2] = {dol.data(), doR.data()};

  gAllocations = 0;
  gLocks = 0;
  for (int round = 0; round < 40; ++round) {
    // Between blocks: a preset, automation of every parameter.
    e->dispatcher(e, effSetProgram, 0, round % 22, nullptr, 0.f);
    for (int idx = 0; idx < kNumTarvoParams; ++idx) e->setParameter(e, idx, static_cast<float>((round * 7 + idx) % 11) / 10.f);
    const int frames = (round % 3 == 0) ? n : 97 + round;
    Counted([&] {
      e->processReplacing(e, fin, fout, frames);
      e->processDoubleReplacing(e, din, dout, frames);
      e->process(e, fin, fout, frames);
      // Automation from the audio thread inside the block's call.
      e->setParameter(e, kParamDryWet, 0.5f);
      e->setParameter(e, kParamRangeMax, 0.4f);
    });
  }
  EXPECT_EQ(gAllocations.load(), 0);
  EXPECT_EQ(gLocks.load(), 0);
  for (double v : dol) EXPECT_TRUE(std::isfinite(v));
  e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0.f);
  e->dispatcher(e, effClose, 0, 0, nullptr, 0.f);
}

TEST(WrapperAllocation, Vst3ProcessCallsAllocateNothingAndTakeNoLock) {
  kit::IPlugVST3* fx = kit::IPlugVST3::Create(std::make_unique<Tarvo>());
  ASSERT_NE(fx, nullptr);
  fx->initialize(nullptr);
  for (const int symbolic : {kit::vst3::kSample32, kit::vst3::kSample64}) {
    kit::vst3::ProcessSetup setup{kit::vst3::kRealtime, symbolic, 512, 48000.0};
    ASSERT_EQ(fx->setupProcessing(setup), kit::vst3::kResultOk);
    fx->setActive(1);
    fx->setProcessing(1);

    const int n = 1500;
    std::vector<float> fl(n, 0.25f), fr(n, -0.25f), fol(n), foR(n);
    std::vector<double> dl(n, 0.25), dr(n, -0.25), dol(n), doR(n);
    float* f32in[2] = {fl.data(), fr.data()};
    float* f32out[2] = {fol.data(), foR.data()};
    double* f64in[2] = {dl.data(), dr.data()};
    double* f64out[2] = {dol.data(), doR.data()};
    kit::vst3::AudioBusBuffers in{}, out{};
    in.numChannels = out.numChannels = 2;
    in.channelBuffers32 = f32in;
    out.channelBuffers32 = f32out;
    in.channelBuffers64 = f64in;
    out.channelBuffers64 = f64out;

    gAllocations = 0;
    gLocks = 0;
    for (int round = 0; round < 40; ++round) {
      // Between blocks: a preset from the controller side.
      fx->setParamNormalized(kit::IPlugVST3::kPresetParamId, static_cast<double>(round % 22) / 22.0);
      vst3test::Changes changes;  // built before the block, as a host does
      for (int idx = 0; idx < kNumTarvoParams; ++idx)
        changes.Add(static_cast<kit::vst3::ParamID>(idx), round % 64, static_cast<double>((round * 5 + idx) % 11) / 10.0);
      changes.Add(kit::IPlugVST3::kBypassParamId, 0, round % 5 == 0 ? 1.0 : 0.0);
      kit::vst3::ProcessData d{};
      d.symbolicSampleSize = symbolic;
      d.numSamples = (round % 3 == 0) ? n : 97 + round;
      d.numInputs = d.numOutputs = 1;
      d.inputs = &in;
      d.outputs = &out;
      d.inputParameterChanges = &changes;
      Counted([&] { EXPECT_EQ(fx->process(d), kit::vst3::kResultOk); });
    }
    EXPECT_EQ(gAllocations.load(), 0) << "sample size " << symbolic;
    EXPECT_EQ(gLocks.load(), 0) << "sample size " << symbolic;
    fx->setProcessing(0);
    fx->setActive(0);
  }
  fx->terminate();
  fx->release();
}

}  // namespace
