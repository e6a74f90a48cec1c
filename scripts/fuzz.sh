#!/usr/bin/env bash
# make test-fuzz: builds the libFuzzer targets with clang in a folder of their own and runs
# each from its seed corpus (tests/fuzz/corpus/NAME) for FUZZ_SECONDS (60 by default).
# The inputs a run finds are kept in the build folder, not in the repository; an input that
# breaks a target is written to BUILD/fuzz-crashes/ and the run fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
targets=(settings datehour credential)

"$root/scripts/install-deps.sh" clang libclang-rt-14-dev
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DKORVINET_FUZZ=ON >/dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

mkdir -p "$build/fuzz-crashes"
for target in "${targets[@]}"; do
  found=$build/fuzz-corpus/$target
  mkdir -p "$found"
  echo "fuzz_$target: $seconds s"
  "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-crashes/$target-" "$found" "$root/tests/fuzz/corpus/$target" 2>"$build/fuzz-$target.log" \
    || { tail -n 40 "$build/fuzz-$target.log"; echo "fuzz_$target falhou; a entrada está em $build/fuzz-crashes/" >&2; exit 1; }
  grep -E "^stat::number_of_executed_units|^Done" "$build/fuzz-$target.log" || true
done
