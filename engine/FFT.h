#pragma once
// Fast Fourier transforms for every power-of-two size from 2 to 32768.
//
// Both transforms work in place on buffers of doubles owned by the caller and
// do not scale. A complex buffer of n values is 2n doubles, real part first.
// The forward transforms leave the spectrum in the slot order of their
// split-radix recursion; the inverse transforms expect that same order back.
// Bin k of a forward transform of size D lives in slot FftOrderTable(D)[k].
//
// FftInit must have returned before any transform runs. After it the tables
// are read-only, and any number of threads may transform different buffers.
// The transforms allocate nothing, take no lock and call no trigonometric
// function.

#include <cstdint>

constexpr int kFftMaxSize = 32768;
// The fifteen order tables T_2 .. T_32768, smallest first; T_D starts at D - 2.
constexpr int kFftOrderTablesLength = 65534;
// The twelve twiddle tables for sizes 16 .. 32768, in pairs of doubles.
constexpr int kFftTwiddlePairs = 8304;

// Builds every table the first time it is called in the process; later calls
// return at once. Safe to call from many threads at the same time: every
// caller returns only when the tables are complete.
void FftInit();

// Complex transform of n values (2n doubles) in place; inverse = 0 forward,
// any other value inverse. Forward leaves X[k] in slot FftOrderTable(n)[k];
// inverse reads that order and leaves natural order. Forward then inverse
// multiplies by n. Any n that is not a power of two from 2 to 32768 leaves the
// buffer unchanged.
void FftComplex(double* buffer, int n, int inverse);

// Real transform of n doubles in place. Forward, with h = n / 2: slot 0 holds
// (2 X[0], 2 X[h]) and slot FftOrderTable(h)[k] holds 2 X[k] for 0 < k < h.
// Inverse reads that layout and returns n real samples in natural order.
// Forward then inverse multiplies by 2n. Unsupported n leave the buffer alone.
void FftReal(double* buffer, int n, int inverse);

// A real transform, every slot of its spectrum times its factor, and the
// inverse real transform: the same results as FftReal(buffer, n, 0), then
// both parts of slot s times factors[s] for s < n / 2, then FftReal(buffer,
// n, 1), in one walk over the spectrum instead of three. Except that a slot
// whose imaginary part is exactly 0 while its real part is not (a spectrum
// value that is real and not zero) is multiplied by plain in both its parts.
// Unsupported n leave the buffer alone.
void FftRealFilter(double* buffer, int n, const double* factors, double plain);

// One frame of a windowed overlap-add filter: work = frame times window,
// FftRealFilter(work, n, factors, plain), then acc[i] = (wet * window[i]) *
// work[i] + acc[i] for i < n; the same results up to rounding, without the
// walks over work before the first and after the last pass. work is scratch
// space of n doubles (its contents afterwards are unspecified); frame,
// window and acc hold n doubles each and must not overlap work. n from 4 to
// 32768 (a power of two); other n change nothing.
void FftWindowedFilter(double* work, int n, const double* frame, const double* window, const double* factors,
                       double plain, double wet, double* acc);

// The work of FftReal for n >= 4: the complex transform of size n / 2 and the
// real pass around it. table is the twiddle table of size n (may be null for
// n = 4 and 8); the pass takes the same factors from copies in slot order
// that FftInit makes.
void FftRealPass(double* buffer, const double* table, int n, int inverse);

// One split-radix pass of size n = 8 * n8 over the first n complex values,
// with the twiddle table of size n. Sizes 32 to 512 read the quarter-circle
// table directly; the other sizes read the folded eighth-circle form.
void FftForwardPass(double* buffer, const double* table, int n8);
void FftInversePass(double* buffer, const double* table, int n8);

// Position arithmetic of the slot order: for 1 <= l < D, D - FftOrderIndex(l, D)
// is the bin held in slot l by a forward transform of size D.
uint32_t FftOrderIndex(uint32_t l, uint32_t D);

// T_D for D = 2 .. 32768 (null for any other D): T_D[k] is the slot of bin k.
const int32_t* FftOrderTable(int D);
// The whole order-table array, kFftOrderTablesLength entries.
const int32_t* FftOrderTables();
// The twiddle table of size M = 16 .. 32768 (null otherwise): pairs
// (cos, sin) of 2 pi k / M, pair k at index k - 1; M / 4 - 1 pairs up to
// M = 512, M / 8 - 1 pairs from 1024 up.
const double* FftTwiddleTable(int M);

// The transforms come in several builds with the same results up to
// rounding, from the x86-64 baseline (SSE2, runs everywhere) through AVX2
// with fused multiply-add up to AVX-512. FftInit selects the fastest build
// that the processor and the operating system support. Tests and benchmarks
// switch builds with these; call them only while no transform runs.
enum class EFftKernels { Baseline = 0, Avx = 1, Avx2Fma = 2, Avx512 = 3 };
constexpr int kFftKernelsCount = 4;

// Whether this processor and system can run a build.
bool FftKernelsSupported(EFftKernels kernels);
// Switches to a build; returns false and changes nothing if it is unsupported.
bool FftUseKernels(EFftKernels kernels);
EFftKernels FftKernelsInUse();
// "SSE2", "AVX", "AVX2+FMA" or "AVX-512".
const char* FftKernelsName(EFftKernels kernels);

// enable: the fastest supported build; otherwise the baseline build.
void FftUseWideKernels(bool enable);
// Whether a build other than the baseline is in use.
bool FftWideKernels();
