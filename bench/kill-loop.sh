#!/usr/bin/env bash
# Kill loop: how well a database survives a lockwell command killed part way.
#
#   bench/kill-loop.sh BUILD_DIR [KILLS]      e.g. bench/kill-loop.sh build/release 1000
#
# KILLS (default 1000) is the number of commands started and killed.  Builds
# nothing: build the lockwell target first.  Optional environment:
#   KILL_LOOP_SEED=N         seed of the random choices (printed; default from the clock)
#   KILL_LOOP_MAX_SECONDS=N  stop starting commands after N seconds (default 1800)
#
# In a fresh temporary folder it makes a database of 20 accounts in four
# categories, then repeats KILLS times:
#   1. the current state is the database's accounts (export --format json, one
#      line per account) and its category names, sorted;
#   2. one changing command is chosen at random: add, edit of a title (the
#      account moves), rm, mv, import of a 3-account CSV, category
#      add/rename/rm, passwd; sometimes a reading ls or find (they write
#      only when a HotSync left work to do, and must leave the file as it was);
#   3. the "after" state comes from running the same command to completion on
#      a copy of the database taken beforehand;
#   4. the command is started on the database, SIGKILLed after a random time
#      between 0 and its typical duration (measured per kind at start as the
#      median of three runs, without killing), and waited for;
#   5. the killed database must open (with the old or, for passwd, the new
#      passphrase) on a copy of it and its companions, and its state must be
#      exactly the before or the after state.
# Each landed kill is counted as before, after, neither (accounts lost or
# changed, or a torn mix) or unopenable; a kill that came after the command
# had exited is counted apart.  A database that is neither before nor after
# is kept with its companions, both states and the passphrase files under the
# printed folder, and the loop goes on from the before state.  "*.recover"
# copies left by a killed command are counted and removed.
#
# Accounts lost, per kill: of the before and after states, the one nearest to
# the opened file, and how many of its accounts the file does not hold (every
# account when the file does not open).  An account changed counts as lost.
#
# Exit status: 0 when no account was lost and every file opened, 1 otherwise
# (also when a command that had finished before its kill did not leave its
# after state, which would make the check itself void), 2 on a usage or
# setup error.  The passphrases come from files only; nothing
# secret is printed.
set -euo pipefail

usage() { echo "usage: bench/kill-loop.sh BUILD_DIR [KILLS]" >&2; exit 2; }
[ $# -ge 1 ] && [ $# -le 2 ] || usage
BUILD=$1
KILLS=${2:-1000}
[[ $KILLS =~ ^[1-9][0-9]*$ ]] || usage
LW=$BUILD/src/cli/lockwell
[ -x "$LW" ] || { echo "missing $LW: build the lockwell target first" >&2; exit 2; }
LW=$(cd "$(dirname "$LW")" && pwd)/lockwell
for tool in timeout sort comm mkfifo cmp; do
  command -v "$tool" > /dev/null || { echo "missing $tool" >&2; exit 2; }
done
[ -n "${EPOCHREALTIME:-}" ] || { echo "needs bash 5 (EPOCHREALTIME)" >&2; exit 2; }

SEED=${KILL_LOOP_SEED:-$(( ${EPOCHREALTIME/./} % 1000000 ))}
MAX_SECONDS=${KILL_LOOP_MAX_SECONDS:-1800}
RANDOM=$SEED
# A command run to completion that takes longer than this is taken as hung.
RUN_LIMIT=60
DB=vault.lwdb
export LC_ALL=C
# The states and exports hold the (made-up) passwords in clear text.
umask 077

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kill-loop.XXXXXX")
LIVE=$WORK/live        # the database being killed, with its companions
SNAP=$WORK/snap        # its copy before the command
AFTER=$WORK/after      # a copy on which the command runs to completion
CHECK=$WORK/check      # a copy of the killed database, opened for the check
DAMAGED=$WORK/damaged  # kept databases that were neither before nor after
PASSES=$WORK/passes    # passphrase files, one per passphrase used
mkdir -p "$LIVE" "$DAMAGED" "$PASSES"
mkfifo "$WORK/nap"
exec {NAP_FD}<> "$WORK/nap"

KILL_PID=
cleanup() {
  if [ -n "$KILL_PID" ]; then kill -KILL "$KILL_PID" 2> /dev/null || true; wait "$KILL_PID" 2> /dev/null || true; fi
  exec {NAP_FD}>&-
  if [ -n "$(ls -A "$DAMAGED")" ]; then
    find "$WORK" -mindepth 1 -maxdepth 1 ! -name damaged -exec rm -rf {} +
  else
    rm -rf "$WORK"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

now_us() { local t=${EPOCHREALTIME/./}; echo $((10#$t)); }
# nap MICROSECONDS: sleeps without starting a process.
nap() {
  local secs
  printf -v secs '%d.%06d' $(($1 / 1000000)) $(($1 % 1000000))
  read -r -t "$secs" -u "$NAP_FD" _ || true
}
# rand N: a random number below N in R.  No command substitution: a subshell
# would draw from its own copy of RANDOM and the seed would not repeat a run.
rand() { R=$(( ((RANDOM << 15) | RANDOM) % $1 )); }
# bump ARRAY KEY [N]: adds N (default 1) to ARRAY[KEY].
bump() { local -n counts=$1; counts[$2]=$(( ${counts[$2]} + ${3:-1} )); }

# lw ARGS...: lockwell run to completion, bounded in time, no terminal input.
lw() { timeout -k 5 "$RUN_LIMIT" "$LW" "$@" < /dev/null; }

# new_pass_file: writes a new passphrase to a file of its own, named in NEW_PASS.
PASS_SERIAL=0
new_pass_file() {
  PASS_SERIAL=$((PASS_SERIAL + 1))
  NEW_PASS=$PASSES/pass-$PASS_SERIAL
  printf 'kill loop %d %d%d\n' "$PASS_SERIAL" "$RANDOM" "$RANDOM" > "$NEW_PASS"
}

# state_of DB PASSFILE OUT: writes the database's state to OUT, sorted: "A "
# and an account's JSON line per account, "C " and a name per category.
# Returns lockwell's exit status when the database does not open.
state_of() {
  local db=$1 pass=$2 out=$3 rc=0
  lw export "$db" --format json --passphrase-file "$pass" > "$WORK/export.json" 2> "$WORK/export.err" || rc=$?
  [ "$rc" -eq 0 ] || return "$rc"
  lw category list "$db" --passphrase-file "$pass" > "$WORK/categories" 2>> "$WORK/export.err" || rc=$?
  [ "$rc" -eq 0 ] || return "$rc"
  # One account a line between the brackets; anything else would make
  # accounts vanish from the comparison unseen.
  if grep -qvE '^(\[|\]|\[\]|  \{.*\},?)$' "$WORK/export.json"; then
    echo "export --format json wrote a line of an unexpected form" >&2
    exit 2
  fi
  { sed -n 's/^  \({.*}\),\{0,1\}$/A \1/p' "$WORK/export.json"; sed 's/^/C /' "$WORK/categories"; } | sort > "$out"
}
accounts_of() { grep '^A ' "$1" || true; }
# Category and title of each account, tab-separated.
placed_titles_of() { sed -n 's/^A {"category": "\([^"]*\)", "title": "\([^"]*\)".*/\1\t\2/p' "$1"; }
categories_of() { sed -n 's/^C //p' "$1"; }

# ---- the CSV format, learnt from an export of a scratch database ----------
SCRATCH=$WORK/scratch
mkdir "$SCRATCH"
new_pass_file
PASS=$NEW_PASS
lw create "$SCRATCH/s.lwdb" --new-passphrase-file "$PASS" > /dev/null
lw category add "$SCRATCH/s.lwdb" "@C@" --passphrase-file "$PASS" > /dev/null
lw add "$SCRATCH/s.lwdb" -c "@C@" --title "@T@" --field Login=@L@ --field Pwd=@P@ --field URL=@U@ --note "@N@" \
  --passphrase-file "$PASS" > /dev/null
lw export "$SCRATCH/s.lwdb" --format csv --passphrase-file "$PASS" > "$SCRATCH/s.csv" 2> /dev/null
CSV_HEADER=$(sed -n 1p "$SCRATCH/s.csv")
CSV_ROW=$(sed -n 2p "$SCRATCH/s.csv")
[ "$(wc -l < "$SCRATCH/s.csv")" -eq 2 ] && [[ $CSV_ROW == *@C@*@T@*@L@*@P@*@U@*@N@* ]] ||
  { echo "export wrote a CSV of an unexpected form" >&2; exit 2; }
rm -rf "$SCRATCH"

# csv_row CATEGORY TITLE N: one row of the learnt form (the values hold no
# character CSV would quote).
csv_row() {
  local row=${CSV_ROW/@C@/$1}
  row=${row/@T@/$2}
  row=${row/@L@/user$3}
  row=${row/@P@/pw-$3-$RANDOM}
  row=${row/@U@/www.example$3.com}
  echo "${row/@N@/imported $3}"
}

# ---- the starting database --------------------------------------------------
lw create "$LIVE/$DB" --new-passphrase-file "$PASS" > /dev/null
START_CATEGORIES=(Unfiled Work Home Bank)
for name in "${START_CATEGORIES[@]:1}"; do lw category add "$LIVE/$DB" "$name" --passphrase-file "$PASS" > /dev/null; done
for n in $(seq -w 1 20); do
  rand ${#START_CATEGORIES[@]}
  lw add "$LIVE/$DB" --title "Account $n" -c "${START_CATEGORIES[$R]}" --field "Login=user$n" \
    --field "Pwd=pw-$n-$RANDOM" --field "URL=www.site$n.com" --note "account $n" --passphrase-file "$PASS" > /dev/null
done
STATE=$WORK/state
state_of "$LIVE/$DB" "$PASS" "$STATE"

# ---- choosing a command -----------------------------------------------------
KINDS=(add edit rm mv import category-add category-rename category-rm passwd ls find)
# Weights: each entry is one chance.
CHOICES=(add add edit edit rm rm mv mv import category-add category-rename category-rm passwd ls find)
MIN_ACCOUNTS=12
MAX_ACCOUNTS=30
MAX_CATEGORIES=8
LETTERS=(A B C D E F G H J K M N P R S T W Z)
SERIAL=0

# choose_op STATE [KIND]: sets OP_KIND, OP_WORDS (before the database path),
# OP_ARGS (after it) and, for passwd, OP_NEW_PASS; KIND forces the kind.
choose_op() {
  local state=$1 kind=${2:-}
  local -a placed titles homes categories others targets
  local line i
  mapfile -t placed < <(placed_titles_of "$state")
  for line in "${placed[@]}"; do homes+=("${line%%$'\t'*}"); titles+=("${line#*$'\t'}"); done
  mapfile -t categories < <(categories_of "$state")
  for line in "${categories[@]}"; do [ "$line" = Unfiled ] || others+=("$line"); done
  if [ -z "$kind" ]; then rand ${#CHOICES[@]}; kind=${CHOICES[$R]}; fi
  case $kind in
    add | import) [ ${#titles[@]} -lt $MAX_ACCOUNTS ] || kind="rm" ;;
    rm) [ ${#titles[@]} -gt $MIN_ACCOUNTS ] || kind=add ;;
    category-add) [ ${#categories[@]} -lt $MAX_CATEGORIES ] || kind="category-rm" ;;
  esac
  case $kind in
    category-rename | category-rm) [ ${#others[@]} -gt 1 ] || kind="category-add" ;;
  esac
  SERIAL=$((SERIAL + 1))
  rand ${#titles[@]}
  local title=${titles[$R]} home=${homes[$R]}
  rand ${#LETTERS[@]}
  local letter=${LETTERS[$R]}
  rand ${#categories[@]}
  local category=${categories[$R]}
  OP_KIND=$kind OP_WORDS=() OP_ARGS=() OP_NEW_PASS=
  case $kind in
    add)
      OP_WORDS=(add)
      OP_ARGS=(--title "$letter added $SERIAL" -c "$category" --field "Login=new$SERIAL" --field "Pwd=pw-$SERIAL-$RANDOM"
        --note "added $SERIAL") ;;
    edit)
      OP_WORDS=(edit)
      OP_ARGS=("$title" --title "$letter edited $SERIAL") ;;
    rm)
      OP_WORDS=(rm)
      OP_ARGS=("$title") ;;
    mv)
      for line in "${categories[@]}"; do [ "$line" = "$home" ] || targets+=("$line"); done
      rand ${#targets[@]}
      OP_WORDS=(mv)
      OP_ARGS=("$title" "${targets[$R]}") ;;
    import)
      local csv=$WORK/import-$SERIAL.csv row_category
      echo "$CSV_HEADER" > "$csv"
      for i in 1 2 3; do
        rand ${#categories[@]}
        row_category=${categories[$R]}
        # Now and then a row names a category the database lacks; import makes it.
        rand 4
        if [ ${#categories[@]} -lt $MAX_CATEGORIES ] && [ "$R" -eq 0 ]; then row_category="Imp $SERIAL"; fi
        rand ${#LETTERS[@]}
        csv_row "$row_category" "${LETTERS[$R]} imported $SERIAL-$i" "$SERIAL$i" >> "$csv"
      done
      OP_WORDS=(import)
      OP_ARGS=("$csv") ;;
    category-add)
      OP_WORDS=(category add)
      OP_ARGS=("Cat $SERIAL") ;;
    category-rename)
      rand ${#others[@]}
      OP_WORDS=(category rename)
      OP_ARGS=("${others[$R]}" "Ren $SERIAL") ;;
    category-rm)
      rand ${#others[@]}
      OP_WORDS=(category rm)
      OP_ARGS=("${others[$R]}") ;;
    passwd)
      new_pass_file
      OP_NEW_PASS=$NEW_PASS
      OP_WORDS=(passwd)
      OP_ARGS=(--new-passphrase-file "$OP_NEW_PASS") ;;
    ls)
      OP_WORDS=(ls) ;;
    find)
      OP_WORDS=(find)
      OP_ARGS=("$letter") ;;
  esac
}
# op_command DB: the chosen command on DB, as words in OP_COMMAND.
op_command() { OP_COMMAND=("$LW" "${OP_WORDS[@]}" "$1" "${OP_ARGS[@]}" --passphrase-file "$PASS"); }
# The import CSVs are files the command reads; they go once it has run.
drop_op_files() { if [ "$OP_KIND" = import ]; then rm -f "${OP_ARGS[0]}"; fi; }

# ---- typical durations, measured without killing ------------------------------
declare -A TYPICAL_US
echo "kill loop: $KILLS kills, seed $SEED, work folder $WORK"
echo "typical duration of each command (median of 3 uninterrupted runs):"
for kind in "${KINDS[@]}"; do
  runs=()
  for _ in 1 2 3; do
    rm -rf "$AFTER"; cp -a "$LIVE" "$AFTER"
    choose_op "$STATE" "$kind"
    op_command "$AFTER/$DB"
    start=$(now_us)
    "${OP_COMMAND[@]}" < /dev/null > /dev/null 2>&1 &
    rc=0; wait $! || rc=$?
    runs+=($(( $(now_us) - start )))
    drop_op_files
    [ "$rc" -eq 0 ] || { echo "$kind failed uninterrupted (exit $rc): ${OP_WORDS[*]} ${OP_ARGS[*]}" >&2; exit 2; }
  done
  TYPICAL_US[$kind]=$(printf '%s\n' "${runs[@]}" | sort -n | sed -n 2p)
  printf '  %-16s %6.1f ms\n' "$kind" "$(awk -v us="${TYPICAL_US[$kind]}" 'BEGIN {print us / 1000}')"
done
rm -rf "$AFTER"

# ---- the loop -----------------------------------------------------------------------
# COUNT[KIND/WHAT] and COUNT[all/WHAT]; WHAT is started, landed, late, before,
# after, neither, unopenable or lost (outcomes of landed kills only).
declare -A COUNT
FIELDS=(started landed late before after neither unopenable lost)
for kind in all "${KINDS[@]}"; do for field in "${FIELDS[@]}"; do COUNT[$kind/$field]=0; done; done
# count WHAT [N]: adds to the current kind's and the total's figure.
count() { bump COUNT "$kind/$1" "${2:-1}"; bump COUNT "all/$1" "${2:-1}"; }
LATE_ODD=0 RECOVER_LEFT=0 RECOVER_RUNS=0 RECOVER_MAX=0 FAILED_ALONE=0 KEPT=0
STOPPED_EARLY=
LOOP_START=$(now_us)
shopt -s nullglob

for ((kill_no = 1; kill_no <= KILLS; kill_no++)); do
  if (( ($(now_us) - LOOP_START) / 1000000 >= MAX_SECONDS )); then STOPPED_EARLY=yes; break; fi
  choose_op "$STATE"
  kind=$OP_KIND
  PASS_BEFORE=$PASS

  # The after state: the same command run to completion on a copy.
  rm -rf "$SNAP" "$AFTER"
  cp -a "$LIVE" "$SNAP"
  cp -a "$LIVE" "$AFTER"
  op_command "$AFTER/$DB"
  rc=0; timeout -k 5 "$RUN_LIMIT" "${OP_COMMAND[@]}" < /dev/null > /dev/null 2> "$WORK/after.err" || rc=$?
  PASS_AFTER=$PASS
  if [ "$rc" -ne 0 ]; then
    FAILED_ALONE=$((FAILED_ALONE + 1))
    echo "kill $kill_no: $kind fails even uninterrupted (exit $rc): $(head -1 "$WORK/after.err")"
  elif [ "$kind" = passwd ]; then
    PASS_AFTER=$OP_NEW_PASS
  fi
  if ! state_of "$AFTER/$DB" "$PASS_AFTER" "$WORK/after.state"; then
    echo "kill $kill_no: $kind, run uninterrupted, leaves a database that does not open; stopping" >&2
    cp -a "$AFTER" "$DAMAGED/$(printf %04d "$kill_no")-$kind-uninterrupted"
    exit 1
  fi

  # The killed run.
  op_command "$LIVE/$DB"
  count started
  rand $((TYPICAL_US[$kind] + 1))
  delay=$R
  "${OP_COMMAND[@]}" < /dev/null > /dev/null 2>&1 &
  KILL_PID=$!
  nap "$delay"
  kill -KILL "$KILL_PID" 2> /dev/null || true
  # (wait's stderr: the shell's own "Killed" notice.)
  rc=0; wait "$KILL_PID" 2> /dev/null || rc=$?
  KILL_PID=
  # Killed by the signal, or exited on its own before it came.
  if [ "$rc" -eq $((128 + 9)) ]; then landed=yes; count landed; else landed=; count late; fi

  recovers=("$LIVE"/*.recover)
  if [ ${#recovers[@]} -gt 0 ]; then
    RECOVER_LEFT=$((RECOVER_LEFT + ${#recovers[@]}))
    RECOVER_RUNS=$((RECOVER_RUNS + 1))
    [ ${#recovers[@]} -le "$RECOVER_MAX" ] || RECOVER_MAX=${#recovers[@]}
  fi

  # The check runs on a copy of the database and its companions, since
  # opening a database rewrites it.  A wrong passphrase after passwd is tried
  # again with the new one, on a fresh copy.
  used_pass=$PASS_BEFORE
  rm -rf "$CHECK"; cp -a "$LIVE" "$CHECK"
  open_rc=0; state_of "$CHECK/$DB" "$PASS_BEFORE" "$WORK/opened.state" || open_rc=$?
  if [ "$open_rc" -eq 3 ] && [ "$PASS_AFTER" != "$PASS_BEFORE" ]; then
    used_pass=$PASS_AFTER
    rm -rf "$CHECK"; cp -a "$LIVE" "$CHECK"
    open_rc=0; state_of "$CHECK/$DB" "$PASS_AFTER" "$WORK/opened.state" || open_rc=$?
  fi
  if [ "$open_rc" -ne 0 ]; then
    outcome=unopenable
    : > "$WORK/opened.state"
  elif [ "$used_pass" = "$PASS_BEFORE" ] && cmp -s "$STATE" "$WORK/opened.state"; then
    outcome=before
  elif [ "$used_pass" = "$PASS_AFTER" ] && cmp -s "$WORK/after.state" "$WORK/opened.state"; then
    outcome=after
  else
    outcome=neither
  fi
  lost=0
  if [ "$outcome" = neither ] || [ "$outcome" = unopenable ]; then
    # Accounts of the nearer of the two states that the file does not hold.
    accounts_of "$WORK/opened.state" > "$WORK/opened.accounts"
    missing_before=$(comm -23 <(accounts_of "$STATE") "$WORK/opened.accounts" | wc -l)
    missing_after=$(comm -23 <(accounts_of "$WORK/after.state") "$WORK/opened.accounts" | wc -l)
    lost=$(( missing_before < missing_after ? missing_before : missing_after ))
  fi
  if [ -n "$landed" ]; then
    count "$outcome"
    count lost "$lost"
  elif [ "$outcome" = neither ] || [ "$outcome" = unopenable ] ||
       ! { [ "$used_pass" = "$PASS_AFTER" ] && cmp -s "$WORK/after.state" "$WORK/opened.state"; }; then
    # The command had finished before the kill (a read-only one leaves the
    # before state, which is its after state too): anything but the after
    # state means the command does not repeat itself, and the check is void.
    LATE_ODD=$((LATE_ODD + 1))
    echo "kill $kill_no: $kind had exited before the kill, yet the file is $outcome"
  fi

  if [ "$outcome" = before ] || [ "$outcome" = after ]; then
    PASS=$used_pass
    cp "$WORK/opened.state" "$STATE"
  else
    KEPT=$((KEPT + 1))
    keep=$DAMAGED/$(printf %04d "$kill_no")-$kind
    cp -a "$LIVE" "$keep"
    cp "$STATE" "$keep/before.state"
    cp "$WORK/after.state" "$keep/after.state"
    if [ "$open_rc" -eq 0 ]; then cp "$WORK/opened.state" "$keep/opened.state"; else cp "$WORK/export.err" "$keep/open.err"; fi
    cp "$PASS_BEFORE" "$keep/passphrase-before"
    cp "$PASS_AFTER" "$keep/passphrase-after"
    if [ "$kind" = import ]; then cp "${OP_ARGS[0]}" "$keep/import.csv"; fi
    {
      echo "lockwell ${OP_WORDS[*]@Q} $DB ${OP_ARGS[*]@Q}"
      echo "killed after $delay us (typical run ${TYPICAL_US[$kind]} us); exit status $rc"
      echo "outcome: $outcome; open exit status $open_rc; accounts lost $lost"
    } > "$keep/what-happened"
    echo "kill $kill_no: $kind -> $outcome, $lost accounts lost; kept in $keep"
    # Go on from the before state.
    rm -rf "$LIVE"; cp -a "$SNAP" "$LIVE"
    PASS=$PASS_BEFORE
  fi
  rm -f "$LIVE"/*.recover
  drop_op_files
  if (( kill_no % 100 == 0 )); then
    echo "... $kill_no kills, $(( ($(now_us) - LOOP_START) / 1000000 )) s"
  fi
done
ELAPSED_US=$(( $(now_us) - LOOP_START ))

# ---- summary ----------------------------------------------------------------------
echo
echo "== kill loop summary (seed $SEED)"
[ -z "$STOPPED_EARLY" ] || echo "stopped at the time limit of $MAX_SECONDS s"
echo "operations started:            ${COUNT[all/started]}"
echo "kills landed while running:    ${COUNT[all/landed]}"
echo "kills too late (had exited):   ${COUNT[all/late]}$( [ "$LATE_ODD" -eq 0 ] || echo ", $LATE_ODD of them not in the after state")"
echo "outcomes of the landed kills:  before ${COUNT[all/before]}, after ${COUNT[all/after]}," \
  "neither ${COUNT[all/neither]}, unopenable ${COUNT[all/unopenable]}"
echo "accounts lost:                 ${COUNT[all/lost]}"
echo "recover copies left:           $RECOVER_LEFT (by $RECOVER_RUNS runs, at most $RECOVER_MAX by one)"
[ "$FAILED_ALONE" -eq 0 ] || echo "commands failing uninterrupted: $FAILED_ALONE"
printf 'time taken:                    %.1f s\n' "$(awk -v us="$ELAPSED_US" 'BEGIN {print us / 1e6}')"
echo
printf '%-16s' command; printf ' %10s' "${FIELDS[@]}"; echo
for kind in "${KINDS[@]}" all; do
  printf '%-16s' "$kind"
  for field in "${FIELDS[@]}"; do printf ' %10d' "${COUNT[$kind/$field]}"; done
  echo
done
[ "$KEPT" -eq 0 ] || { echo; echo "$KEPT damaged databases kept in $DAMAGED"; }

[ "${COUNT[all/lost]}" -eq 0 ] && [ "${COUNT[all/unopenable]}" -eq 0 ] && [ "$LATE_ODD" -eq 0 ]
