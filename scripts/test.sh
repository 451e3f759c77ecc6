#!/usr/bin/env bash
# Every build and every test, as CI runs them: installs every package group,
# then runs each step in scripts/ci.d/ in name order, cheapest first. Each
# step builds what it needs and prints its time. Stops at the first step that
# fails, or with --keep-going runs them all; fails when any step failed.
#   scripts/test.sh [--keep-going]
source "$(dirname "$0")/common.sh"
keep_going=no
case ${1:-} in
  "") ;;
  --keep-going) keep_going=yes ;;
  *) echo "usage: scripts/test.sh [--keep-going]" >&2; exit 2 ;;
esac

start=$SECONDS
needs
echo "== packages: $((SECONDS - start)) s"

steps=(scripts/ci.d/*.sh)
summary=()
passed=0
failed=0
for step in "${steps[@]}"; do
  echo "== $step"
  step_start=$SECONDS
  status=0
  bash "$step" || status=$?
  if [[ $status -eq 0 ]]; then
    passed=$((passed + 1))
    summary+=("$(printf '%-22s passed  %5d s' "$(basename "$step" .sh)" $((SECONDS - step_start)))")
  else
    summary+=("$(printf '%-22s FAILED  %5d s (exit %d)' "$(basename "$step" .sh)" $((SECONDS - step_start)) "$status")")
    failed=$((failed + 1))
    [[ $keep_going == yes ]] || break
  fi
done

echo "== summary"
printf '  %s\n' "${summary[@]}"
echo "  total                         $((SECONDS - start)) s"
not_run=$((${#steps[@]} - passed - failed))
if [[ $not_run -gt 0 ]]; then
  echo "steps: $passed passed, $failed failed, $not_run skipped"
else
  echo "steps: $passed passed, $failed failed"
fi
[[ $failed -eq 0 ]]
