#!/usr/bin/env python3
"""One summary table from the benchmark programs' JSON results (bench.sh).

Every figure is a median of CPU time over the interleaved repetitions.
Usage: summary.py RESULTS_DIR
"""
import json
import pathlib
import sys

SIZES = [512, 1024, 2048, 4096, 8192]
RATES = [(441, "44.1 kHz"), (480, "48 kHz")]
BLOCK = 512  # samples per processor call in processor_bench


def load(folder, statistic="median"):
    medians = {}  # program -> {run name: cpu ns}
    for path in sorted(pathlib.Path(folder).glob("*.json")):
        try:
            data = json.loads(path.read_text())
        except (OSError, ValueError):
            continue
        runs = {}
        for b in data.get("benchmarks", []):
            if b.get("run_type") != "aggregate" or b.get("aggregate_name") != statistic:
                continue
            scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
            runs[b["run_name"]] = b["cpu_time"] * scale
        medians[path.stem] = runs
    return medians


def ratio(a, b):
    return f"{a / b:.2f}" if a and b else "-"


def main():
    medians = load(sys.argv[1])
    fft = medians.get("fft_bench", {})
    proc = medians.get("processor_bench", {})
    print()
    print("Summary (medians of CPU time; processor: stereo, overlap 6, limiter on, blocks of 512)")
    head = ["N", "FFT/FFTW", "proc/FFTW transforms", "", "proc/FFTW pipeline", "", "x real time", ""]
    sub = ["", "fwd+inv"] + [r[1] for r in RATES] * 3
    widths = [6, 9, 11, 9, 11, 9, 11, 9]
    line = lambda cells: "  ".join(str(c).rjust(w) for c, w in zip(cells, widths))
    print(line(head))
    print(line(sub))
    for n in SIZES:
        cells = [n, ratio(fft.get(f"BM_FftReal/{n}"), fft.get(f"BM_Fftw/{n}"))]
        bare = proc.get(f"BM_FftwTransforms/{n}/480")
        cells += [ratio(proc.get(f"BM_Process/{n}/{r}"), bare) for r, _ in RATES]
        cells += [ratio(proc.get(f"BM_Process/{n}/{r}"), proc.get(f"BM_FftwPipeline/{n}/{r}")) for r, _ in RATES]
        for r, _ in RATES:
            t = proc.get(f"BM_Process/{n}/{r}")
            cells.append(f"{BLOCK / (r * 100.0) / (t * 1e-9):.0f}" if t else "-")
        print(line(cells))
    print("  targets: proc/FFTW transforms at most 1.6 at N = 512 and 1.2 at N = 8192; proc/FFTW pipeline below 1")
    silence = medians.get("silence_bench", {})
    if silence:
        # On a busy machine the smallest times show the work itself best.
        smallest = load(sys.argv[1], "min").get("silence_bench", {})
        print("  silence: CPU per block after 10 minutes of silence / with noise (target at most 1.1),")
        print("  medians and, in brackets, smallest times")
        print("  " + "  ".join(c.rjust(w) for c, w in zip(["N", "limiter on", "limiter off"], [6, 13, 13])))
        for n in SIZES:
            cells = []
            for on in (1, 0):
                a, b = f"BM_AfterSilence/{n}/{on}", f"BM_WithNoise/{n}/{on}"
                cells.append(f"{ratio(silence.get(a), silence.get(b))} ({ratio(smallest.get(a), smallest.get(b))})")
            print("  " + "  ".join(str(c).rjust(w) for c, w in zip([n] + cells, [6, 13, 13])))
    for path in sorted(pathlib.Path(sys.argv[1]).glob("wine_*.txt")):
        for text in path.read_text(errors="replace").splitlines():
            if text.startswith("time:"):
                print(f"  {path.stem[5:]} under Wine (test host render --time): {text[5:].strip()}")
    others = {p: runs for p, runs in medians.items() if p not in ("fft_bench", "processor_bench", "silence_bench") and runs}
    for program, runs in others.items():
        for name, ns in sorted(runs.items()):
            print(f"  {program}: {name}: {ns * 1e-6:.3f} ms CPU per iteration")


if __name__ == "__main__":
    main()
