#!/usr/bin/env bash
# Installs what is needed, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs
# every test through CTest (the include checks of src/core among them) and checks that the
# sources follow .clang-format. Fails when the tests or the format check fail.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${TAV_TEST_BUILD_DIR:-build-test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAV_SANITIZE=ON -DTAV_BUILD_TESTS=ON
cmake --build "$build" --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
tests=0
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600 || tests=$?
format=0
bash scripts/check-format.sh || format=$?
smoke=0
bash scripts/smoke.sh "$build" || smoke=$?
if [ $tests -ne 0 ] || [ $format -ne 0 ] || [ $smoke -ne 0 ]; then
  [ $tests -ne 0 ] && echo "FAILED: tests (see the CTest output above)"
  [ $format -ne 0 ] && echo "FAILED: formatting (files listed above)"
  [ $smoke -ne 0 ] && echo "FAILED: smoke run of the installed program (see above)"
  exit 1
fi
