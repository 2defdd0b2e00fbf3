# Timing for the whole-run benchmarks (sourced): one command's times and the
# median of several. The caller sets $work, a scratch folder.

# "wall_ms cpu_ms peak_kb" of one run of "$@" (cpu: user + system time of the
# process and its threads; on a loaded machine it says more than the wall time).
run_times() {
  /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" "$@" >/dev/null 2>&1
  awk '{ printf "%d %d %d\n", $1 * 1000, ($2 + $3) * 1000, $4 }' "$work/time.txt"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }
