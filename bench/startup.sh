#!/usr/bin/env bash
# Start-up of the program, timed as whole processes, each job by turns beside its reference
# tool (the order swapped every round, so neither side gets the warmer cache):
#   time to main()          the program launched until its main() would run (warm), through a
#                           preloaded stub that ends the process in __libc_start_main
#   one CR3 thumbnail       bench_process_probe thumbnail vs
#                           exiftool -b -PreviewImage f.CR3 | djpeg -scale 1/4
#   metadata of a folder    2,000 mixed samples, no cache file (the files in the page cache),
#                           bench_process_probe metadata vs exiftool -fast2 -r
# and what the program loads: the shared objects ldd lists, and the loader's relocations.
# Usage: bench/startup.sh [build folder (build)] [rounds (20)] [metadata rounds (3)]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-20}
metadata_rounds=${3:-3}
data=$root/../shared/testdata
program=$build/quillmoor
probe=$build/bench_process_probe
[ -x "$probe" ] || probe=$build/bench/bench_process_probe
for tool in exiftool djpeg cc; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"

# The stub: the dynamic loader has mapped, relocated and initialised every library when
# _start hands over to __libc_start_main, which would call main().
printf '#include <unistd.h>\nint __libc_start_main(void) { _exit(0); }\n' > "$work/at_main.c"
cc -shared -fPIC -O2 -o "$work/at_main.so" "$work/at_main.c"

# The timer: starts one process (with the stub preloaded into it alone when asked), waits for
# it and prints the nanoseconds between the two, its output thrown away. Timing in the shell
# would also count the start of a date process, and of env for the stub.
cat > "$work/timer.c" <<'C'
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
extern char** environ;
int main(int argc, char** argv) {
    int first = 1;
    char** env = environ;
    if (argc > 2 && strcmp(argv[1], "--preload") == 0) {
        size_t n = 0;
        while (environ[n]) n++;
        env = calloc(n + 2, sizeof *env);
        memcpy(env, environ, n * sizeof *env);
        env[n] = malloc(strlen(argv[2]) + 12);
        sprintf(env[n], "LD_PRELOAD=%s", argv[2]);
        first = 3;
    }
    if (first >= argc) return 2;
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t child;
    if (posix_spawnp(&child, argv[first], &quiet, NULL, argv + first, env) != 0) return 1;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return 1;
    clock_gettime(CLOCK_MONOTONIC, &end);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
    printf("%lld\n", (long long)(end.tv_sec - start.tv_sec) * 1000000000LL + (end.tv_nsec - start.tv_nsec));
    return 0;
}
C
cc -O2 -o "$work/timer" "$work/timer.c"

# Nanoseconds of one run, its output thrown away.
run() {
  "$work/timer" "$@" || { echo "failed: $*" >&2; exit 1; }
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ms() { awk -v n="$1" 'BEGIN { printf "%.1f", n / 1e6 }'; }

# pair NAME ROUNDS -- OURS... -- THEIRS...: medians of both and their ratio.
pair() {
  local name=$1 n=$2
  shift 3
  local ours=() theirs=()
  while [ "$1" != "--" ]; do ours+=("$1"); shift; done
  shift
  theirs=("$@")
  run "${ours[@]}" >/dev/null; run "${theirs[@]}" >/dev/null  # warm both
  : > "$work/ours"; : > "$work/theirs"
  for ((i = 0; i < n; i++)); do
    if ((i % 2)); then
      run "${theirs[@]}" >> "$work/theirs"; run "${ours[@]}" >> "$work/ours"
    else
      run "${ours[@]}" >> "$work/ours"; run "${theirs[@]}" >> "$work/theirs"
    fi
  done
  local a b
  a=$(median < "$work/ours"); b=$(median < "$work/theirs")
  printf '%-22s ours %8s ms   reference %8s ms   ratio %s   (medians of %d pairs)\n' "$name" "$(ms "$a")" \
    "$(ms "$b")" "$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", a / b }')" "$n"
}

echo "program: $program"
echo "shared objects (ldd): $(ldd "$program" | wc -l)   probe: $(ldd "$probe" | wc -l)"
LD_DEBUG=statistics LD_PRELOAD="$work/at_main.so" "$program" 2>&1 >/dev/null | grep -m2 -E 'number of relocations:|total startup time' |
  sed 's/^ *[0-9]*: *//' || true

# Time to main(); the reference is a process that loads nothing but the C library.
pair "time to main() warm" "$rounds" -- --preload "$work/at_main.so" "$program" -- \
  --preload "$work/at_main.so" /bin/true

cr3=$data/raw/cr3/Canon_EOS_R6_pruned.CR3
cat > "$work/reference_thumbnail.sh" <<'SH'
exiftool -b -PreviewImage "$1" | djpeg -scale 1/4 >/dev/null
SH
pair "one CR3 thumbnail" "$rounds" -- "$probe" thumbnail "$cr3" -- bash "$work/reference_thumbnail.sh" "$cr3"

# 2,000 files named MIX_0000_<sample>, cycling through the samples as the benchmarks do.
folder=$work/mixed
mkdir -p "$folder"
mapfile -t samples < <(for sub in jpeg heic other raw video; do find "$data/$sub" -type f; done | LC_ALL=C sort)
for ((i = 0; i < 2000; i++)); do
  sample=${samples[i % ${#samples[@]}]}
  cp "$sample" "$folder/$(printf 'MIX_%04d_' "$i")$(basename "$sample")"
done
pair "metadata, 2000 files" "$metadata_rounds" -- "$probe" metadata "$folder" -- exiftool -fast2 -r -q "$folder"
