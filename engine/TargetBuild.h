#pragma once
// Builds of the same code for wider instruction sets in one translation unit:
// code between TARVO_TARGET_BEGIN("avx") and TARVO_TARGET_END is compiled for
// that instruction set whatever the compiler's own flags are (the caller
// checks at run time that the processor has it). GCC takes the target
// through its option pragmas, clang through an attribute on every function.
//
// TARVO_AVX512_BEGIN(gccTarget) .. TARVO_AVX512_END is the same for AVX-512
// (F, DQ, VL) with AVX2 and FMA, where gccTarget may add GCC-only options.
// GCC 12's AVX-512 intrinsics start their results from an "undefined" value,
// which its uninitialised-use check reports once they are inlined; that check
// is off in between.

#define TARVO_PRAGMA(x) _Pragma(#x)

#if defined(__clang__)
#define TARVO_TARGET_BEGIN(isa) TARVO_PRAGMA(clang attribute push(__attribute__((target(isa))), apply_to = function))
#define TARVO_TARGET_END TARVO_PRAGMA(clang attribute pop)
#define TARVO_AVX512_BEGIN(gccTarget) TARVO_TARGET_BEGIN("avx512f,avx512dq,avx512vl,avx2,fma")
#define TARVO_AVX512_END TARVO_TARGET_END
#else
#define TARVO_TARGET_BEGIN(isa) TARVO_PRAGMA(GCC push_options) TARVO_PRAGMA(GCC target(isa))
#define TARVO_TARGET_END TARVO_PRAGMA(GCC pop_options)
#define TARVO_AVX512_BEGIN(gccTarget)                       \
  TARVO_PRAGMA(GCC diagnostic push)                         \
  TARVO_PRAGMA(GCC diagnostic ignored "-Wmaybe-uninitialized") \
  TARVO_PRAGMA(GCC diagnostic ignored "-Wuninitialized")    \
  TARVO_TARGET_BEGIN(gccTarget)
#define TARVO_AVX512_END TARVO_TARGET_END TARVO_PRAGMA(GCC diagnostic pop)
#endif
