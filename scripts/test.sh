#!/usr/bin/env bash
# Every build and every test, as CI runs them: installs every package group,
# then runs each step in scripts/ci.d/ in name order, cheapest first. Each
# step builds what it needs and prints its time. Stops at the first step that
# fails, or with --keep-going runs them all; fails when any step failed.
#   scripts/test.sh [--keep-going]
source "$(dirname "$0")/common.sh"
keep_going=no
[[ ${1:-} == --keep-going ]] && keep_going=yes

start=$SECONDS
needs
echo "== packages: $((SECONDS - start)) s"

summary=()
failed=0
for step in scripts/ci.d/*.sh; do
  echo "== $step"
  step_start=$SECONDS
  status=0
  bash "$step" || status=$?
  if [[ $status -eq 0 ]]; then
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
[[ $failed -eq 0 ]]
