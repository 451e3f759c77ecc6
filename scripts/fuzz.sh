#!/usr/bin/env bash
# Builds the fuzz preset and runs the fuzz targets side by side, each for the
# given number of seconds (default 600), under ASan and UBSan.
#   scripts/fuzz.sh [SECONDS] [ini|ini_files|controller|recording|scenario ...]
#   scripts/fuzz.sh --coverage
# Each target starts from its committed seeds and regression inputs and grows
# a working corpus in build/fuzz/corpus/NAME (kept between runs). A finding is
# saved in build/fuzz/findings/NAME/ and makes the script fail; once fixed,
# copy it into fuzz/regressions/NAME/ (ini_files shares ini's folders). The
# scenario target also starts from the bundled scenarios.
# --coverage replays the committed inputs under clang's source-based coverage
# and reports the branches of the controller, settings, INI, recording-format
# and atshost code they reach (build/coverage/, with an HTML report in
# build/coverage/html/).
source "$(dirname "$0")/common.sh"
if [[ ${1:-} == --coverage ]]; then
  # The replay programs, built with the tests; llvm-14 has the profile tools.
  needs cmake fuzz tests coverage
  build=build/coverage
  flags="-fprofile-instr-generate -fcoverage-mapping"
  cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Debug \
    "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_EXE_LINKER_FLAGS=$flags" "-DCMAKE_MODULE_LINKER_FLAGS=$flags" \
    -DDOORCTL_BENCH=OFF >/dev/null
  names=(ini ini_files controller recording scenario)
  cmake --build "$build" -j "$jobs" --target "${names[@]/#/doorctl_fuzz_replay_}" doorctl >/dev/null
  rm -rf "$build/profiles" && mkdir -p "$build/profiles"
  objects=()
  for name in "${names[@]}"; do
    corpus=${name%_files}
    program=$build/fuzz/doorctl_fuzz_replay_$name
    inputs=(fuzz/corpus/"$corpus")
    [[ -d fuzz/regressions/$corpus ]] && inputs+=(fuzz/regressions/"$corpus")
    [[ $name == scenario ]] && inputs+=(scenarios)
    # %m: the plugin the scenario target loads writes a profile of its own.
    LLVM_PROFILE_FILE="$build/profiles/$name-%m.profraw" "$program" "${inputs[@]}" >/dev/null
    objects+=(-object "$program")
  done
  llvm-profdata-14 merge -sparse "$build"/profiles/*.profraw -o "$build/fuzz.profdata"
  sources=(controller ini settings platform/profile_posix.cpp recording host/run host/report
    host/lint os/input_file.cpp)
  llvm-cov-14 report "${objects[@]:1}" -instr-profile="$build/fuzz.profdata" \
    -show-branch-summary "${sources[@]}" | tee "$build/report.txt"
  llvm-cov-14 show "${objects[@]:1}" -instr-profile="$build/fuzz.profdata" -show-branches=count \
    -format=html -output-dir="$build/html" "${sources[@]}"
  echo "coverage of the committed fuzz inputs: $build/report.txt, $build/html/index.html"
  exit 0
fi
seconds=${1:-600}
shift || true
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(ini ini_files controller recording scenario)

needs cmake fuzz
# The targets asked for, whatever the preset's own list.
build_preset fuzz -- "${targets[@]/#/doorctl_fuzz_}"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/doorctl-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# The settings-file target writes real files; keep them in memory when we can.
files_dir=$scratch
[[ -d /dev/shm && -w /dev/shm ]] && files_dir=$(mktemp -d /dev/shm/doorctl-fuzz.XXXXXX) &&
  trap 'rm -rf "$scratch" "$files_dir"' EXIT

pids=()
for name in "${targets[@]}"; do
  corpus=build/fuzz/corpus/$name
  findings=build/fuzz/findings/$name
  mkdir -p "$corpus" "$findings"
  seeds=${name%_files}
  cp -n fuzz/corpus/"$seeds"/* fuzz/regressions/"$seeds"/* "$corpus"/ 2>/dev/null || true
  [[ $name == scenario ]] && cp -n scenarios/*.scn "$corpus"/
  echo "== fuzzing $name for ${seconds}s"
  TMPDIR=$files_dir \
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    build/fuzz/fuzz/doorctl_fuzz_"$name" "$corpus" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
      -artifact_prefix="$findings/" -print_final_stats=1 \
      >"$scratch/$name.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  name=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "== $name: clean"
  else
    echo "== $name: FINDING (inputs in build/fuzz/findings/$name/)"
    tail -n 60 "$scratch/$name.log"
    status=1
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$scratch/$name.log" || true
  cp "$scratch/$name.log" "build/fuzz/findings/$name/last-run.log"
done
exit $status
