# Sourced by scripts/torture-recovery.sh: what a round's activity log says had
# entered the table, and how the recovery file found after the kill compares
# with it. Kept apart from the driving so that a kept round can be accounted
# again without a display (tests/scripts/tst_tortureaccounting.sh).
#
# The caller sets `work` (the run's folder: expect, recovery.csv and
# round-figures are kept there), `recovery` (the recovery file), `cli` (the
# command-line tool) and `drift_slack` (seconds).

# Updates the expectation ($work/expect: the kind on the first line, then one
# line a row: number, cells as the log gives them, state or reading time) from
# the lines of the log in `1`, and checks the restore they show against the
# expectation they started from. Prints "differ: ..." lines for what differed.
update_expectation() {
  awk -v expectfile="$work/expect" -v out="$work/expect.new" '
    function clear_rows() { for (r in cells) delete cells[r]; for (r in state) delete state[r]; rows = 0 }
    function seconds(stamp) { split(substr(stamp, 12), t, ":"); return t[1] * 3600 + t[2] * 60 + t[3] }
    BEGIN {
      FS = "\t"
      if ((getline line < expectfile) > 0) kind = line
      while ((getline line < expectfile) > 0) {
        split(line, f, "\t"); cells[f[1]] = f[2]; state[f[1]] = f[3]
        if (f[1] + 0 > rows) rows = f[1] + 0
      }
      for (r in state) if (state[r] == "uncorrected") expected_uncorrected[r] = 1
      for (r in cells) logged[r] = 1
      FS = " "
    }
    {
      stamp = $1
      text = substr($0, length($1) + 2)
    }
    text ~ /^recovery: restored / { restored = 1 }
    restored && !told && text ~ /^message: \[Warning\] These readings had not been drift-corrected/ {
      told = 1
      rest = text
      while (match(rest, /\(rows? [0-9]+( to [0-9]+)?\)/)) {
        n = split(substr(rest, RSTART + 1, RLENGTH - 2), w, " ")
        first = w[2]; last = (n == 4) ? w[4] : w[2]
        for (r = first; r <= last; r++) shown[r] = 1
        rest = substr(rest, RSTART + RLENGTH)
      }
      for (r in expected_uncorrected) if (!(r in shown)) print "differ: row " r " was not named as uncorrected"
      # A row restored beyond the log (the program ended between the copy and
      # the row line) is counted as such, not here.
      for (r in shown) if (!(r in expected_uncorrected) && (r in logged)) print "differ: row " r " named as uncorrected, logged as corrected"
    }
    restored && text ~ /^status: Data saved$/ && !told && length(expected_uncorrected) > 0 {
      print "differ: the restore did not name the uncorrected rows"; told = 1
    }
    text ~ /^recovery: .* removed/ { clear_rows(); kind = "" }
    text ~ /^status: QM5T sensor set up$/ { clear_rows(); kind = "batch" }
    text ~ /^status: QM5L sensor set up$/ { clear_rows(); kind = "profile" }
    text ~ /^status: Drift test set up$/ { clear_rows(); kind = "drift" }
    text ~ /^row: / {
      s = text; sub(/^row: .*: row /, "", s)
      r = s; sub(/:.*/, "", r)
      sub(/^[0-9]+( corrected)?: /, "", s); gsub(/ \| /, ",", s)
      # A correction pass logs each reading it changed: "row 3 corrected: ...".
      corrected = sub(/ corrected$/, "", r)
      cells[r] = s; state[r] = (kind != "profile") ? "-" : corrected ? "corrected" : "uncorrected"
      if (r + 0 > rows) rows = r + 0
    }
    kind == "profile" && text == "status: Air reading completed and drift correction applied" {
      for (r in state) state[r] = "corrected"
    }
    kind == "drift" && text ~ /^portIn: -?[0-9.]+$/ {
      rows++; v = text; sub(/^portIn: /, "", v)
      cells[rows] = v; state[rows] = sprintf("%.3f", seconds(stamp))
    }
    END {
      print kind > out
      for (r = 1; r <= rows; r++) if (r in cells) print r "\t" cells[r] "\t" state[r] > out
    }
  ' "$1"
  mv "$work/expect.new" "$work/expect"
}

# Compares the recovery file with the expectation; `1` is the moment of the
# kill in seconds since midnight. With `2` "saved", the file compared is the
# round's saved file ($work/saved-N.sus, N in `3`) in place of the recovery
# file: the data set was closed after its Save (see closed_after_save). Writes
# the figures "expected restored lost extra in-saved-file" and prints
# "differ: ..." lines.
compare_recovery() {
  local killed_at="$1" source="$recovery" in_saved=0
  if [ "${2:-}" = saved ]; then
    source="$work/saved-$3.sus"
    in_saved=1
  fi
  : >"$work/recovery.csv"
  # A saved file that does not read has been told of by account_round.
  [ -f "$source" ] && { "$cli" sus csv "$source" >"$work/recovery.csv" 2>>"$work/cli.err" \
    || [ "$in_saved" = 1 ] || echo "differ: the recovery file does not read"; }
  awk -v killed="$killed_at" -v slack="$drift_slack" -v figures="$work/round-figures" \
    -v kept="$work/expect.kept" -v in_saved="$in_saved" '
    FNR == NR { if (FNR == 1) { kind = $0; next }
                split($0, f, "\t"); cells[f[1]] = f[2]; state[f[1]] = f[3]
                if (f[1] + 0 > last) last = f[1] + 0
                next }
    FNR > 1 { sub(/\r$/, ""); restored[FNR - 1] = $0; got++ }
    END {
      expected = 0; lost = 0
      for (r in cells) {
        # A drift reading of the last second before the kill may be missing.
        young = (kind == "drift" && state[r] + 0 > killed - slack)
        if (!young) expected++
        if (!(r in restored)) { if (!young) { lost++; print "differ: row " r " lost (" cells[r] ")" } continue }
        if (kind == "drift") {
          split(restored[r], c, ",")
          if (c[3] + 0 != cells[r] + 0) print "differ: row " r " is " restored[r] ", logged " cells[r]
        } else if (restored[r] != cells[r]) {
          print "differ: row " r " is " restored[r] ", logged " cells[r]
        }
      }
      extra = 0
      for (r in restored) if (!(r in cells)) extra++
      if (in_saved) print expected, 0, lost, extra, got + 0 > figures
      else print expected, got + 0, lost, extra, 0 > figures
      # A drift reading of the last second that did not come back is not
      # expected after a later kill either.
      print kind > kept
      for (r = 1; r <= last; r++)
        if (r in cells && (kind != "drift" || r in restored || state[r] + 0 <= killed - slack))
          print r "\t" cells[r] "\t" state[r] > kept
    }
  ' "$work/expect" "$work/recovery.csv"
  mv "$work/expect.kept" "$work/expect"
}

# Accounts the round `1` killed at `2` (seconds since midnight) from its log
# ($work/segment.log), the file it saved the restored data set to
# ($work/saved-N.sus), the recovery file the round started from
# ($work/recovery-before.csv) and the recovery file now. Prints "differ: ..."
# lines; the figures go to $work/round-figures.
account_round() {
  local round="$1" killed_at="$2"
  update_expectation "$work/segment.log"
  # The restored data set, once saved, holds what the recovery file held.
  if [ -f "$work/saved-$round.sus" ] && grep -q '^status: Data saved$' <(cut -d' ' -f2- "$work/segment.log"); then
    "$cli" sus csv "$work/saved-$round.sus" >"$work/saved.csv" 2>/dev/null || echo "differ: the saved file does not read"
    diff -q "$work/recovery-before.csv" "$work/saved.csv" >/dev/null \
      || echo "differ: the saved data set is not the recovery file it was restored from"
  fi
  if [ ! -e "$recovery" ] && [ -f "$work/saved-$round.sus" ] && closed_after_save "$work/segment.log"; then
    compare_recovery "$killed_at" saved "$round"
    # Closed: no recovery file, and nothing is expected of the next start.
    : >"$work/recovery.csv"
    : >"$work/expect"
  else
    compare_recovery "$killed_at"
  fi
}

# True when the log `1` ends with the close of a data set just saved: after
# its last "status: Data saved", only the cleared status line that the close
# begins with (Close clears the status, removes the recovery file, and only
# then logs the removal). Once the file is removed, a kill before that log
# line leaves no recovery file and no "removed" line; the data set's rows are
# then in the file it was saved to.
closed_after_save() {
  cut -d' ' -f2- "$1" | awk '
    $0 == "status: Data saved" { saved = 1; cleared = 0; other = 0; next }
    saved && $0 == "status: " { cleared = 1; next }
    saved { other = 1 }
    END { exit !(saved && cleared && !other) }
  '
}
