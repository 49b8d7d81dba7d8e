#!/usr/bin/env bash
# Random-kill torture of the recovery copy: the real application on a virtual
# display against ferrodex-meter-sim, in rounds. Each round starts Ferrodex,
# answers Yes to the restore question when the last round left a data set,
# saves the restored data set and closes it, then measures in turn a QM5T
# batch through the keys, a QM5L core log (three places, a correction pass,
# again and again, so some readings are corrected and the last ones not) or a
# drift test, and ends the application with a signal at a moment chosen at
# random: anywhere in the round, while the restore question is up, during the
# Save, or during a recovery write of a drift test hundreds of rows long. Most
# rounds use kill -9; some SIGTERM, some SIGHUP.
#
# After each kill the recovery file is compared with what the activity log says
# had entered the table: every row logged must be there with its value (a
# drift test may lack the readings of its last second, see `drift_slack`), and at
# the next restore
# the rows named as not drift-corrected must be those logged since the last
# correction pass; the saved data set must hold what the recovery file held.
# Close removes the recovery file before it logs so: a round killed between the
# two, after the Save of the restored data set, finds its rows in the saved
# file, and they are compared there (scripts/lib/torture-accounting.sh).
#
#   bash scripts/torture-recovery.sh [--rounds N] [--seed N] [--display D] [--keep DIR]
#
# --rounds N  rounds to run (default 4: the short form CI runs); --rounds 300
#             is the long form
# --seed N    seed of the random choices (default: from the clock); printed, so
#             a run can be repeated
# --display D a free X display number for Xvfb (the first free one from :90 on)
# --keep DIR  where the activity logs of the rounds in which anything differed
#             are kept (default: a folder of its own under /tmp, printed)
#
# Prints one line a round and then the figures: kills by signal, rows expected,
# rows restored, rows found in the saved file of a data set closed after its
# Save, rows lost, and the rounds that differed. Exit code 0 when no
# round differed, 1 when one did, 2 when the run could not start.
# Needs what scripts/check-crash-recovery.sh needs (scripts/install-optional.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${FERRODEX_BUILD_DIR:-build}")"

rounds=4
seed="$(date +%s)"
display_arg=""
keep=""
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --display) display_arg="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    *) echo "usage: $0 [--rounds N] [--seed N] [--display D] [--keep DIR]" >&2; exit 2 ;;
  esac
done
[[ "$rounds" =~ ^[0-9]+$ && "$seed" =~ ^[0-9]+$ ]] || { echo "--rounds and --seed take numbers" >&2; exit 2; }

source scripts/lib/display.sh
choose_display "$display_arg"
shots=""
source scripts/lib/session.sh
source scripts/lib/torture-accounting.sh
check_session_tools

work="$(mktemp -d)"
[ -n "$keep" ] || keep="$(mktemp -d /tmp/ferrodex-torture.XXXXXX)"
mkdir -p "$keep"
pids=()
driver=""
finish() {
  [ -n "$app" ] && kill -9 "$app" 2>/dev/null || true
  [ -n "$driver" ] && kill "$driver" 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -n "${device:-}" ] && drop_stale_port_lock "$device"
  rm -rf "$work"
}
trap finish EXIT
# In the driver, a step that did not come: the application was killed meanwhile,
# or it is stuck (the round then ends with its kill all the same).
fail() {
  echo "$*" >>"$work/driver.err"
  exit 3
}

start_session
RANDOM=$seed
# A number from `1` to `2` (tenths of a second given as whole tenths), as
# seconds for sleep.
random_tenths() { local t=$(($1 + RANDOM % ($2 - $1 + 1))); printf '%d.%d' $((t / 10)) $((t % 10)); }
phase() { echo "$1" >>"$work/phase"; }
has_phase() { grep -qx -- "$1" "$work/phase" 2>/dev/null; }

# The window a restored data set of the kind in `expect` opens in.
restored_window() {
  case "$(head -n1 "$work/expect")" in
    batch) echo '^QM5T Batch ' ;;
    profile) echo '^QM5L Core ' ;;
    drift) echo '^Drift Test$' ;;
  esac
}

# What the application does in a round, run in the background until the kill:
# `1` the kind of data set to measure, `2` the round.
drive() {
  local kind="$1" round="$2" before
  if [ -s "$work/recovery-before.csv" ]; then
    wait_window '^Warning$'
    phase question
    before="$(count 'answer: \[Warning\] Yes')"
    xdotool key Return
    wait_log 'answer: \[Warning\] Yes' 1 "$before"
    phase restored
    # Rows that were awaiting drift correction are listed in a second box.
    if grep -q 'uncorrected' "$work/expect"; then
      wait_window '^Warning$'
      xdotool key Return
    fi
    wait_window "$(restored_window)"
    before="$(count 'status: Data saved')"
    xdotool key ctrl+s
    wait_window '^Save As$'
    xdotool type --delay 5 "$work/saved-$round.sus"
    phase saving
    xdotool key Return
    wait_log 'status: Data saved' 1 "$before"
    phase saved
    xdotool key ctrl+w
    sleep 1
  fi
  local n=1
  case "$kind" in
    batch)
      new_data_set 3 "Batch $round"
      phase measuring
      while :; do measure_sample "S$n"; n=$((n + 1)); done
      ;;
    profile)
      new_data_set 1 "Core $round" profile
      phase measuring
      while :; do
        measure_place; measure_place; measure_place
        apply_corrections "^QM5L Core Core $round\$"
      done
      ;;
    drift)
      open_menu_entry 2 3 '^Communications$'
      wait_window '^Communications$'
      xdotool key Return
      wait_window '^Drift Test Setup$'
      xdotool key Return
      confirm_reset_zero
      wait_window '^Drift Test$'
      xdotool key Return
      phase measuring
      wait_log 'status: Drift test completed' 1 "$(count 'status: Drift test completed')"
      while :; do sleep 1; done
      ;;
  esac
}

# Waits up to `2` seconds for the driver to reach phase `1`; false if it did not.
wait_phase() {
  local waited=0
  while ! has_phase "$1"; do
    sleep 0.05
    waited=$((waited + 1))
    [ "$waited" -lt $(($2 * 20)) ] || return 1
    kill -0 "$driver" 2>/dev/null || return 1
  done
}

# A drift test writes its copy at most once a second, a second after the last
# write ended: a reading taken just after one write began is on the disk once the
# next has ended, a second later plus the time of that write and the timer's
# own lateness (a coarse timer: up to 5 %). Readings up to this old may be
# missing after a kill; 1.06 s was seen under load.
drift_slack=1.1
kills_kill=0; kills_term=0; kills_hup=0
total_expected=0; total_restored=0; total_in_saved=0; total_lost=0; total_extra=0
stuck=0
differed=()
kinds=(batch profile drift)
: >"$work/expect"
: >"$work/recovery-before.csv"
started=$SECONDS
echo "torture: $rounds rounds, seed $seed, display $display"
for round in $(seq 1 "$rounds"); do
  kind="${kinds[$(((round - 1) % 3))]}"
  case $((round % 10)) in
    4) signal=TERM ;;
    9) signal=HUP ;;
    *) signal=KILL ;;
  esac
  # The moment of the kill: the restore question, the Save of the restored
  # data set and a drift test's recovery write each get their share of rounds.
  mode=random
  pick=$((RANDOM % 100))
  if [ -s "$work/recovery-before.csv" ] && [ "$pick" -lt 15 ]; then
    mode=question
  elif [ -s "$work/recovery-before.csv" ] && [ "$pick" -lt 30 ]; then
    mode=save
  elif [ "$kind" = drift ] && [ "$pick" -lt 60 ]; then
    mode=write
  fi
  case "$kind" in
    batch) pattern=sa ;;
    profile) pattern=sssa ;; # three places, then the air of the correction pass
    drift) pattern=a ;;
  esac
  # Half the rounds against a meter that answers a little late.
  if [ $((RANDOM % 2)) -eq 0 ]; then start_meter "$pattern"; else start_meter "$pattern" 0.05; fi
  : >"$work/phase"
  : >"$work/driver.err"
  # Each round starts a log of its own. The application moves a full log aside
  # (ferrodex.log.1) and starts a new one: over a long run that would take the
  # lines this round is read from out of the file the line count points into.
  [ -f "$log" ] && mv -f "$log" "$work/previous-round.log"
  first_line=1
  start_app
  (drive "$kind" "$round") >>"$work/driver.log" 2>&1 &
  driver=$!
  case "$mode" in
    question) wait_phase question 60 || true; sleep "$(random_tenths 0 8)" ;;
    save) wait_phase saving 90 || true; sleep "0.$((RANDOM % 4))$((RANDOM % 10))" ;;
    write)
      wait_phase measuring 90 || true
      sleep "$(random_tenths 50 400)"
      # The copy is written once a second during the run: a new file marks the
      # end of one write, and the next begins a second later.
      last="$(stat -c %Y.%y "$recovery" 2>/dev/null || true)"
      for _ in $(seq 300); do
        [ "$(stat -c %Y.%y "$recovery" 2>/dev/null || true)" != "$last" ] && break
        sleep 0.01
      done
      sleep "1.0$((RANDOM % 6))"
      ;;
    random)
      case "$kind" in
        batch) sleep "$(random_tenths 10 250)" ;;
        profile) sleep "$(random_tenths 10 250)" ;;
        drift) sleep "$(random_tenths 100 600)" ;;
      esac
      ;;
  esac
  killed_at="$(date +%H:%M:%S.%N | awk -F: '{ print $1 * 3600 + $2 * 60 + $3 }')"
  # Nothing in the application handles SIGTERM or SIGHUP: it ends at once.
  # (The shell's notice of the ended job goes to the redirection.)
  {
    kill -s "$signal" "$app" || true
    for _ in $(seq 100); do kill -0 "$app" || break; sleep 0.1; done
  } 2>/dev/null
  if kill -0 "$app" 2>/dev/null; then
    echo "  the application did not end on SIG$signal: kill -9"
    kill -9 "$app" 2>/dev/null || true
  fi
  { wait "$app" || true; } 2>/dev/null
  app=""
  kill "$driver" 2>/dev/null || true
  { wait "$driver" || true; } 2>/dev/null
  driver=""
  case "$signal" in KILL) kills_kill=$((kills_kill + 1)) ;; TERM) kills_term=$((kills_term + 1)) ;; HUP) kills_hup=$((kills_hup + 1)) ;; esac
  # A step that did not come before the kill: the round measured less than it
  # might have (its data are compared all the same).
  [ -s "$work/driver.err" ] && stuck=$((stuck + 1))

  tail -n +"$first_line" "$log" >"$work/segment.log"
  account_round "$round" "$killed_at" >"$work/differences"
  read -r expected restored lost extra in_saved <"$work/round-figures"
  total_expected=$((total_expected + expected))
  total_restored=$((total_restored + restored))
  total_in_saved=$((total_in_saved + in_saved))
  total_lost=$((total_lost + lost))
  total_extra=$((total_extra + extra))
  cp "$work/recovery.csv" "$work/recovery-before.csv"
  last_phase="$(tail -n1 "$work/phase" 2>/dev/null || true)"
  saved_note=""
  [ "$in_saved" -gt 0 ] && saved_note=" ($in_saved in the saved file: closed after its Save)"
  printf 'round %d: %s, kill -%s (%s, after %s): %d rows expected, %d restored%s, %d lost\n' \
    "$round" "$kind" "$signal" "$mode" "${last_phase:-start}" "$expected" "$restored" "$saved_note" "$lost"
  [ -s "$work/driver.err" ] && sed 's/^/  driver: /' "$work/driver.err"
  if [ -s "$work/differences" ]; then
    differed+=("$round")
    mkdir -p "$keep/round-$round"
    cp "$work/segment.log" "$work/differences" "$work/expect" "$work/recovery.csv" "$keep/round-$round/"
    cp "$work/driver.err" "$keep/round-$round/" 2>/dev/null || true
    sed 's/^/  /' "$work/differences"
  fi
done

echo "kills: $((kills_kill + kills_term + kills_hup)) (kill -9: $kills_kill, SIGTERM: $kills_term, SIGHUP: $kills_hup)"
echo "rows expected: $total_expected, restored: $total_restored," \
  "in the saved file of a data set closed after its Save: $total_in_saved, lost: $total_lost," \
  "restored beyond the log: $total_extra"
echo "rounds whose driving stopped short: $stuck"
echo "time: $((SECONDS - started)) s"
if [ "${#differed[@]}" -gt 0 ]; then
  echo "rounds that differed: ${differed[*]} (logs kept in $keep)"
  exit 1
fi
rmdir "$keep" 2>/dev/null || true
echo "no round differed"
