# shellcheck shell=bash disable=SC2034 # the costs are read by name (ci_estimate)
# The budget of .ci/run, sourced by it: the plain stage always runs, each sanitizer stage only
# when its expected duration fits what is left. .ci/budget_test drives ci_main with a fake clock
# and fake stages by replacing ci_now, ci_cores, ci_jobs, ci_records_dir and ci_stage_command.

# What a sanitizer stage costs on the 15-core development machine, next to the plain stage
# (README, "Build time"): the summed CPU seconds of the compile and link steps of its build from an
# empty compiler cache, that sum over the plain stage's (74 CPU-minutes), and its tests' time over
# the plain stage's tests' time on the same cores. Each is rounded up from what was measured or
# worked out there.
ci_cold_build_cpu_seconds_asan=5400
ci_cold_build_cpu_seconds_tsan=4800
ci_build_ratio_asan=1.2
ci_build_ratio_tsan=1.2
ci_test_ratio_asan=1.0
ci_test_ratio_tsan=1.5
# A build's jobs turn this share of their CPU time into wall time (configure, links and the last
# long steps wait on one another).
ci_parallel_efficiency=0.8
# An estimate is made a fifth longer, plus a minute: the machine may be busier than when measured.
ci_margin=1.2
ci_slack_seconds=60
# A record whose stage missed the compiler cache this much less often than the plain stage misses
# it now (per mille) no longer says what the stage costs: the sources changed since.
ci_colder_permille=100

ci_stages=(plain asan tsan)

ci_stage_args() {
  case "$1" in
    plain) ;;
    asan) echo --sanitize-engines ;;
    tsan) echo --tsan ;;
  esac
}

ci_stage_title() {
  local args
  args=$(ci_stage_args "$1")
  echo "scripts/test${args:+ $args}"
}

ci_stage_build_dir() {
  case "$1" in
    plain) echo build ;;
    asan) echo build-sanitize ;;
    tsan) echo build-tsan ;;
  esac
}

ci_now() { date +%s; }
ci_cores() { nproc; }
ci_jobs() { scripts/build --print-jobs; }
# Each stage's last duration on this machine is kept beside the compiler cache, whose contents it
# describes; without ccache nothing is kept.
ci_records_dir() {
  local dir
  command -v ccache >/dev/null || return 0
  dir=$(ccache -k cache_dir 2>/dev/null) || return 0
  if [ -n "$dir" ]; then echo "$dir/velmorant-ci"; fi
}
ci_stage_command() { scripts/test "$@"; }
# CI's clone is thrown away after the run: a stage that passed leaves its build folder to no one,
# so it is removed before the next stage builds, and the run needs one build's disk, not three.
# A developer's .ci/run keeps them.
ci_removes_builds() { [ "${CI:-}" = true ]; }

ci_is_count() { [[ "$1" =~ ^[0-9]+$ ]]; }

# ci_budget_seconds: the budget, VELMORANT_CI_BUDGET_MINUTES (80 unless set).
ci_budget_seconds() {
  local minutes=${VELMORANT_CI_BUDGET_MINUTES:-80}
  if ! ci_is_count "$minutes"; then
    echo "ci: VELMORANT_CI_BUDGET_MINUTES=$minutes is not a number of minutes; the budget is 80" >&2
    minutes=80
  fi
  echo $((minutes * 60))
}

# ci_miss_permille <ccache stats log>: how many of the stage's compiles missed the cache, per mille;
# 0 when it compiled nothing, "unknown" without a log (no ccache).
ci_miss_permille() {
  [ -f "$1" ] || { echo unknown; return; }
  awk '/^# / { n++; next } $1 == "cache_miss" { miss[n] = 1 }
       $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { hit[n] = 1 }
       END { for (i = 1; i <= n; i++) { if (i in miss) m++; else if (i in hit) h++ }
             print (m + h) ? int(1000 * m / (m + h) + 0.5) : 0 }' "$1"
}

# ci_record <dir> <stage> <cores>: "build tests miss_permille" of the stage's last run on this many
# cores, or nothing.
ci_record() {
  local file="$1/stage-times"
  [ -n "$1" ] && [ -f "$file" ] || return 0
  awk -v stage="$2" -v cores="$3" '$1 == stage && $2 == cores && NF == 5 &&
       $3 ~ /^[0-9]+$/ && $4 ~ /^[0-9]+$/ && $5 ~ /^[0-9]+$/ && $5 <= 1000 { last = $3 " " $4 " " $5 }
       END { if (last != "") print last }' "$file" 2>/dev/null || true
}

# ci_remember <dir> <stage> <cores> <build> <tests> <miss_permille>: replaces the stage's record
# for this many cores. A record that cannot be written is only lost.
ci_remember() {
  local dir="$1" file="$1/stage-times"
  [ -n "$dir" ] || return 0
  {
    mkdir -p "$dir" &&
      { [ -f "$file" ] && awk -v stage="$2" -v cores="$3" '!($1 == stage && $2 == cores)' "$file" || true; } \
        >"$file.$$" &&
      echo "$2 $3 $4 $5 $6" >>"$file.$$" &&
      mv "$file.$$" "$file"
  } 2>/dev/null || { rm -f "$file.$$" 2>/dev/null; echo "ci: could not keep the stage's time in $dir" >&2; }
  return 0
}

# ci_estimate <stage> <jobs> <plain build> <plain tests> <plain miss_permille|unknown>
#             [<recorded build> <recorded tests> <recorded miss_permille>]
# prints the stage's expected seconds and what the figure rests on. With a record of the stage on
# these cores: its tests' time and its build's, unless the plain stage missed the cache clearly
# more often now than the stage did then (changed sources), when the build's missing share is
# costed as a cold build. Without one the stage's cache is taken as cold: its tests cost the plain
# stage's times the measured ratio, and a cold build the longer of the plain stage's build scaled
# to a cold one times the build ratio (when the plain stage was mostly cold) and the measured CPU
# cost spread over the jobs.
ci_estimate() {
  local stage=$1 cpu ratio tratio
  cpu=ci_cold_build_cpu_seconds_$stage ratio=ci_build_ratio_$stage tratio=ci_test_ratio_$stage
  awk -v jobs="$2" -v pb="$3" -v pt="$4" -v pm="$5" -v rb="${6:-}" -v rt="${7:-}" -v rm="${8:-}" \
      -v cpu="${!cpu}" -v ratio="${!ratio}" -v tratio="${!tratio}" -v eff="$ci_parallel_efficiency" \
      -v margin="$ci_margin" -v slack="$ci_slack_seconds" -v colder="$ci_colder_permille" '
    function max(a, b) { return a > b ? a : b }
    BEGIN {
      f = pm == "unknown" ? -1 : pm / 1000
      cold = cpu / (max(jobs, 1) * eff)
      if (f >= 0.5) cold = max(cold, pb / f * ratio)
      if (f < 0) cold = max(cold, pb * ratio)
      if (rb != "") {
        build = rb; tests = rt; basis = "its last run on these cores"
        if (f < 0 || pm > rm + colder) {
          fc = f < 0 ? 1 : f
          build = max(rb, fc * cold + (1 - fc) * rb)
          basis = basis ", its build costed " int(fc * 100 + 0.5) "% cold"
        }
      } else {
        build = cold; tests = pt * tratio
        basis = "no run on these cores yet: a cold build and the plain tests scaled"
      }
      printf "%d %s\n", (build + tests) * margin + slack + 0.5, basis
    }'
}

ci_minutes() { echo $((($1 + 59) / 60)); }

# ci_run_stage <stage> <work dir>: runs the stage, says how long it took, and sets ci_build,
# ci_tests (seconds) and ci_miss (per mille or unknown). Fails as the stage fails.
ci_run_stage() {
  local stage=$1 work=$2 start total args
  args=$(ci_stage_args "$stage")
  start=$(ci_now)
  # shellcheck disable=SC2086 # the arguments are single words
  VELMORANT_STAGE_TIMES="$work/$stage.times" CCACHE_STATSLOG="$work/$stage.statslog" \
    ci_stage_command $args || return 1
  total=$(($(ci_now) - start))
  ci_build=$(awk '$1 == "build" && $2 ~ /^[0-9]+$/ { print $2 }' "$work/$stage.times" 2>/dev/null || true)
  ci_tests=$(awk '$1 == "tests" && $2 ~ /^[0-9]+$/ { print $2 }' "$work/$stage.times" 2>/dev/null || true)
  if ! ci_is_count "$ci_build" || ! ci_is_count "$ci_tests"; then
    # Without the split, either part may have taken the whole time.
    ci_build=$total ci_tests=$total
  fi
  ci_miss=$(ci_miss_permille "$work/$stage.statslog")
  ci_is_count "$ci_miss" || ci_miss=unknown
  ci_total=$total
  echo "ci: '$(ci_stage_title "$stage")' took $total s (build $ci_build s, tests $ci_tests s," \
    "compiles missing the cache: ${ci_miss} per mille)"
}

ci_main() {
  local budget start cores jobs work stage title left estimate basis fresh record
  local plain_build plain_tests plain_miss
  local -a ran=() skipped=()
  budget=$(ci_budget_seconds)
  start=$(ci_now)
  cores=$(ci_cores)
  ci_is_count "$cores" || cores=1
  work=$(mktemp -d)
  # shellcheck disable=SC2064 # the folder is known now
  trap "rm -rf '$work'" EXIT
  for stage in "${ci_stages[@]}"; do
    title=$(ci_stage_title "$stage")
    if [ "$stage" != plain ]; then
      left=$((budget - ($(ci_now) - start)))
      jobs=$(ci_jobs 2>/dev/null || true)
      ci_is_count "$jobs" || jobs=$cores
      record=$(ci_record "$(ci_records_dir)" "$stage" "$cores")
      estimate="" basis=""
      # shellcheck disable=SC2086 # the record is three numbers or nothing
      read -r estimate basis < <(ci_estimate "$stage" "$jobs" "$plain_build" "$plain_tests" "$plain_miss" $record) || true
      if ! ci_is_count "$estimate"; then
        skipped+=("$title: no estimate of its duration could be made, $((left > 0 ? left / 60 : 0)) min left of the $((budget / 60))-minute budget, $cores cores")
        echo "ci: skipping ${skipped[-1]}"
        continue
      fi
      if [ "$estimate" -gt "$left" ]; then
        skipped+=("$title: expected $(ci_minutes "$estimate") min ($basis), $((left > 0 ? left / 60 : 0)) min left of the $((budget / 60))-minute budget, $cores cores")
        echo "ci: skipping ${skipped[-1]}"
        continue
      fi
      echo "ci: '$title' expected to take $(ci_minutes "$estimate") min ($basis); $((left / 60)) min left, $cores cores"
    fi
    # A build folder that already exists builds only what changed, which says nothing of a fresh
    # clone: only a stage built from scratch (with what the cache holds) is remembered.
    fresh=yes
    [ -d "$(ci_stage_build_dir "$stage")" ] && fresh=no
    if ! ci_run_stage "$stage" "$work"; then
      echo "ci: '$title' failed"
      return 1
    fi
    ran+=("$title: $ci_total s")
    if ci_removes_builds; then
      rm -rf "$(ci_stage_build_dir "$stage")"
    fi
    if [ "$stage" = plain ]; then
      plain_build=$ci_build plain_tests=$ci_tests plain_miss=$ci_miss
    elif [ "$fresh" = yes ]; then
      ci_remember "$(ci_records_dir)" "$stage" "$cores" "$ci_build" "$ci_tests" "$ci_miss"
    fi
  done
  echo "ci: $(($(ci_now) - start)) s in all, $cores cores"
  for stage in "${ran[@]}"; do echo "ci: ran $stage"; done
  for stage in "${skipped[@]}"; do echo "ci: skipped $stage"; done
  return 0
}
