#!/usr/bin/env bash
# tovan1-cli as a script or test rig uses it, on the virtual instrument:
# capture, export in every format, measure (the generator's frequency and
# amplitude come back within the instrument's accuracy), info, record,
# generate stopped by SIGTERM, a link stream recorded and replayed, and
# every exit status from a real case: 0, 2 bad usage, 3 no instrument,
# 4 a file that cannot be read or written, 5 an instrument (here: a
# replay) that fails. Nothing is replaced without --force; a read-only
# folder keeps nothing.
#   cli_commands.sh PATH_TO_TOVAN1_CLI
set -uo pipefail
cli=$1
work=$(mktemp -d)
chmod 755 "$work"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; done
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok   $1"; }
fail() { failed=$((failed + 1)); echo "FAIL $1"; shift; for f in "$@"; do echo "---- $f"; cat "$f"; done; }

# English messages, no display.
cmd() { env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C "$cli" "$@"; }

# check NAME EXPECTED_STATUS STREAM(out|err) TEXT COMMAND...
check() {
  local what=$1 want=$2 stream=$3 text=$4
  shift 4
  "$@" >"$work/out" 2>"$work/err"
  local rc=$?
  if [ "$rc" -ne "$want" ]; then fail "$what: status $rc, expected $want" "$work/out" "$work/err"; return 1; fi
  if [ -n "$text" ] && ! grep -qF -- "$text" "$work/$stream"; then fail "$what: no \"$text\" on std$stream" "$work/out" "$work/err"; return 1; fi
  pass "$what"
}

# A failure is one line on stderr.
one_line() {
  local n
  n=$(wc -l <"$work/err")
  if [ "$n" -eq 1 ]; then pass "$1: one line"; else fail "$1: $n lines on stderr" "$work/err"; fi
}

# Polls (never a fixed pause) until COMMAND succeeds while PID lives.
wait_until() {
  local pid=$1
  shift
  until "$@"; do
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
}

# json FILE EXPRESSION: the expression on the object `j` read from FILE
# (Python's standard library, as the README's example).
json() { python3 -c 'import json,sys; j=json.load(open(sys.argv[1])); print(eval(sys.argv[2]))' "$1" "$2"; }
json_true() {
  local what=$1 file=$2 expr=$3
  if [ "$(json "$file" "$expr" 2>&1)" = True ]; then pass "$what"; else fail "$what: $expr" "$file"; fi
}

# --- help and usage ---------------------------------------------------------------
check "help" 0 out "Usage" cmd --help
for sub in devices capture export measure record generate info; do
  check "$sub --help" 0 out "$sub" cmd "$sub" --help
done
check "unknown subcommand" 2 err "Usage" cmd frobnicate
check "capture --frames 0" 2 err "--frames" cmd capture --demo --frames 0 -o x.tvd
check "export without a file" 2 err "IN.tvd" cmd export -f csv -o x.csv
check "measure of a file and live" 2 err "Usage" cmd measure x.tvd --live --demo
check "replay and demo together" 2 err "Usage" cmd capture --demo --replay x.tvl -o x.tvd
[ ! -e x.tvd ] && [ ! -e x.csv ] && pass "usage errors write nothing" || fail "usage errors wrote files"

# --- no instrument: this machine has no bridge ------------------------------------
cmd devices >/dev/null 2>&1
if [ $? -eq 3 ]; then
  check "devices without an instrument" 3 err "no instrument found" cmd devices
  check "capture without an instrument" 3 err "no instrument found" cmd capture -o none.tvd
  [ ! -e none.tvd ] && pass "nothing captured, nothing written" || fail "a file without an instrument"
else
  echo "skip the no-instrument cases: a bridge is attached"
fi
check "devices --demo --json" 0 out '"devices":[{"location":' cmd devices --demo --json
# --device picks one instrument by its location (the virtual one is at 0x141).
check "devices --device of another" 3 err "no instrument found" cmd devices --demo --device 0x999
check "capture --device of it" 0 out "" cmd capture --demo --device 0x141 -o dev.tvd
check "a location that is no number" 2 err "--device" cmd devices --demo --device usb1

# --- capture, settings of our own -------------------------------------------------
check "capture with the defaults" 0 out "" cmd capture --demo -o base.tvd
[ -s base.tvd ] && [ -s base.tvs ] && pass "data file and its settings file" || fail "capture wrote no pair"
# The generator at 1.5 kHz and 2 V (511 - 261 steps of 8 mV), 1 V a division.
sed -e 's/^Ampl=.*/Ampl=261/' -e 's/^F_fast=.*/F_fast=150/' base.tvs >set.tvs
check "capture" 0 out "" cmd capture --demo -s set.tvs --frames 3 --record-stream link.tvl -o cap.tvd
[ -s cap.tvd ] && [ -s cap.tvs ] && [ -s link.tvl ] && pass "capture's files and stream" || fail "capture's files"

# --- export in every format ---------------------------------------------------------
check "export bmp" 0 out "" cmd export cap.tvd -f bmp -o pic.bmp
check "export png" 0 out "" cmd export cap.tvd -f png --size 640x400 -o pic.png
check "export txt" 0 out "" cmd export cap.tvd -f txt -o table.txt
check "export bin" 0 out "" cmd export cap.tvd -f bin -o raw.bin
check "export csv" 0 out "" cmd export cap.tvd -f csv -o data.csv
[ "$(head -c 2 pic.bmp)" = BM ] && pass "a BMP file" || fail "pic.bmp is no BMP"
size=$(python3 -c 'import struct,sys; d=open("pic.png","rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]) if d[:4]==b"\x89PNG" else "no png")')
[ "$size" = 640x400 ] && pass "a PNG of the size asked for" || fail "pic.png: $size"
[ -s table.txt ] && [ -s raw.txt ] && [ "$(wc -l <data.csv)" -gt 1000 ] && pass "text, raw binary with its text, CSV" \
  || fail "exports incomplete"

# --- measure --------------------------------------------------------------------------
# Within the instrument's accuracy: the frequency meter to 0.1 %, the FFT
# peak to one bin, the peak-to-peak voltage to 5 % of twice the amplitude.
measured() {
  local what=$1 file=$2
  json_true "$what: generator settings" "$file" 'j["generator_frequency_Hz"] == 1500 and j["generator_amplitude_V"] == 2'
  json_true "$what: frequency meter" "$file" 'abs(j["fin_Hz"] - 1500) < 1.5'
  json_true "$what: FFT peak" "$file" 'abs(j["fft_peak_Hz"] - 1500) <= j["fsmpl_Hz"] / j["fft_points"]'
  json_true "$what: Vp-p" "$file" 'abs(j["vpp_V"] - 4) < 0.2'
  # The measurement table's items from the trace: the sine's period and
  # frequency, its RMS (amplitude / sqrt 2) and half-and-half duty.
  json_true "$what: trace frequency" "$file" 'abs(j["trace"]["frequency_Hz"] - 1500) < 1.5 and abs(j["trace"]["period_s"] * 1500 - 1) < 1e-3'
  json_true "$what: trace RMS" "$file" 'abs(j["trace"]["rms_ac_V"] - 2 / 2 ** 0.5) < 0.1'
  json_true "$what: trace duty" "$file" 'abs(j["trace"]["duty_pct"] - 50) < 2'
}
if check "measure --json" 0 out '"vpp_V"' cmd measure cap.tvd --json; then
  cp out m_file.json
  measured "measure of the file" m_file.json
fi
check "measure" 0 out "Vp-p = " cmd measure cap.tvd
check "measure: the trace measurements" 0 out "Rise = " cmd measure cap.tvd
check "measure --scale dBm" 0 out "dBm" cmd measure cap.tvd --scale dBm --window hann --fft-size 8192
if check "measure --live" 0 out '"source":"live"' cmd measure --live --demo -s set.tvs --json; then
  cp out m_live.json
  measured "measure live" m_live.json
fi

# --- info -------------------------------------------------------------------------------
check "info" 0 out "Smpl_Count = 2500" cmd info cap.tvd
grep -qF "[Generator]" out && pass "info shows the settings file" || fail "info: no settings" out
if check "info --json" 0 out '"record":{' cmd info cap.tvd --json; then
  cp out info.json
  json_true "info --json fields" info.json 'j["record"]["Smpl_Count"] == 2500 and j["settings"]["Generator"]["Ampl"] == "261"'
fi

# --- the link stream played back -------------------------------------------------------
check "capture from the replayed stream" 0 out "" cmd capture --replay link.tvl -s set.tvs --frames 3 -o again.tvd
cmp -s cap.tvd again.tvd && pass "the replay decodes the same frame" || fail "the replayed frame differs"
sed -e 's/^Ampl=.*/Ampl=300/' set.tvs >louder.tvs
check "replay with other settings" 5 err "differs from the recorded stream" \
  cmd capture --replay link.tvl -s louder.tvs --frames 3 -o other.tvd
one_line "replay with other settings"
[ ! -e other.tvd ] && pass "a failed capture writes nothing" || fail "other.tvd written"

# --- record, generate ---------------------------------------------------------------------
# The chart recorder wants a slow untriggered scroll.
sed -e 's/^Lenta=.*/Lenta=1/' -e 's/^1mS=1/1mS=0/' -e 's/^1S=0/1S=1/' set.tvs >rec.tvs
check "record --seconds 3" 0 out "" cmd record --demo -s rec.tvs --seconds 3 -o rec.bin
[ -s rec.bin ] && grep -q "^Size = " rec.txt && pass "the recording and its text file" || fail "record's files" rec.txt
# On a terminal: a progress line rewritten in place, its last state the
# file's size.
if command -v script >/dev/null; then
  script -qec "env LC_ALL=C '$cli' record --demo -s rec.tvs --seconds 1.5 -o tty.bin" /dev/null >"$work/tty" 2>&1
  last=$(tr '\r' '\n' <"$work/tty" | grep '^recorded ' | tail -1)
  lines=$(tr '\r' '\n' <"$work/tty" | grep -c '^recorded ')
  if [ "$lines" -gt 1 ] && [ "$(grep -c . "$work/tty")" -eq 1 ] && [ -s tty.bin ] &&
     [ "${last#recorded }" != "$last" ] && [ "$(echo "$last" | sed 's/^recorded \([0-9 ]*\) bytes.*/\1/' | tr -d ' ')" = "$(stat -c %s tty.bin)" ]; then
    pass "record's progress line on a terminal"
  else
    fail "record's progress line: \"$last\", $(stat -c %s tty.bin 2>/dev/null) bytes" "$work/tty"
  fi
else
  echo "skip the progress line: no script(1)"
fi
check "record of fast settings" 2 err "" cmd record --demo -s set.tvs --seconds 1 -o fast.bin
one_line "record of fast settings"

# In the background as the program itself (env execs it), so that the
# signal reaches it.
env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C "$cli" record --demo -s rec.tvs -o rec2.bin >"$work/rec_out" 2>"$work/rec_err" &
pid=$!
pids+=("$pid")
if wait_until "$pid" test -s rec2.bin; then
  kill -TERM "$pid"
  wait "$pid"
  rc=$?
  [ "$rc" -eq 0 ] && grep -q "^Size = " rec2.txt 2>/dev/null && pass "record ends on SIGTERM with its text file" \
    || fail "record on SIGTERM: status $rc" "$work/rec_err"
else
  fail "record until stopped: no data" "$work/rec_err"
fi

env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C "$cli" generate --demo -s set.tvs >"$work/gen_out" 2>"$work/gen_err" &
pid=$!
pids+=("$pid")
if wait_until "$pid" grep -qs "runs with its generator" "$work/gen_err"; then
  kill -TERM "$pid"
  wait "$pid"
  rc=$?
  [ "$rc" -eq 0 ] && pass "generate stops on SIGTERM" || fail "generate on SIGTERM: status $rc" "$work/gen_err"
else
  fail "generate did not start" "$work/gen_err"
fi
check "generate --seconds" 0 err "runs with its generator" cmd generate --demo -s set.tvs --seconds 0.5

# --- bad input: status 4, one line -------------------------------------------------------
head -c 500 cap.tvd >cut.tvd
head -c 3000 /dev/urandom >noise.tvd
printf '\x01\x02\xff\x00' >noise.tvs
head -c 90 link.tvl >cut.tvl  # inside the second record
cp link.tvl bad.tvl
printf '\xff' | dd of=bad.tvl bs=1 seek=200 conv=notrunc 2>/dev/null
for c in "info missing.tvd|info missing.tvd" "measure of a cut file|measure cut.tvd" \
         "export of noise|export noise.tvd -f csv -o n.csv" "a settings file of noise|capture --demo -s noise.tvs -o n.tvd" \
         "a missing settings file|measure --live --demo -s missing.tvs" \
         "a cut stream|capture --replay cut.tvl -o n.tvd" "a damaged stream|capture --replay bad.tvl -o n.tvd" \
         "a stream that is no file|capture --replay . -o n.tvd"; do
  name=${c%%|*}
  # shellcheck disable=SC2086
  check "$name" 4 err "" cmd ${c#*|}
  one_line "$name"
done
[ ! -e n.csv ] && [ ! -e n.tvd ] && pass "bad input writes nothing" || fail "bad input wrote a file"
# In the locale's language.
check "a message in Russian" 4 err "Файл не найден" env LC_ALL=ru_RU.UTF-8 "$cli" info missing.tvd
check "an instrument error in Russian" 5 err "не то, что в записи потока" \
  env LC_ALL=ru_RU.UTF-8 "$cli" capture --replay link.tvl -s louder.tvs -o other.tvd

# --- nothing is replaced without --force -----------------------------------------------------
cp cap.tvd keep.tvd
check "capture over a file" 4 err "already exists" cmd capture --demo -s set.tvs -o cap.tvd
cmp -s cap.tvd keep.tvd && pass "the file is kept" || fail "cap.tvd replaced"
check "export over a file" 4 err "already exists" cmd export cap.tvd -f csv -o data.csv
check "record over a file" 4 err "already exists" cmd record --demo -s rec.tvs --seconds 1 -o rec.bin
check "a stream recorded over a file" 4 err "" cmd capture --demo --record-stream link.tvl -o s.tvd
check "capture --force" 0 out "" cmd capture --demo -s set.tvs --force -o cap.tvd
check "export --force" 0 out "" cmd export cap.tvd -f csv --force -o data.csv

# --- a read-only folder keeps nothing ------------------------------------------------------------
mkdir ro
chmod 555 ro
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  # The superuser writes anywhere: the cases run as nobody.
  if command -v setpriv >/dev/null; then as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups); else as_user=(skip); fi
  # The program must be within the other user's reach (a build tree in a
  # private home folder is not).
  if [ "${as_user[0]}" != skip ] && ! "${as_user[@]}" "$cli" --version >/dev/null 2>&1; then as_user=(skip); fi
fi
if [ "${as_user[0]:-}" = skip ]; then
  echo "skip the read-only folder: the superuser cannot run the program as another user here"
else
  for c in "capture|capture --demo -s set.tvs -o ro/x.tvd" "export|export cap.tvd -f png -o ro/x.png" \
           "export bin|export cap.tvd -f bin -o ro/x.bin" "record|record --demo -s rec.tvs --seconds 1 -o ro/x.bin" \
           "stream|capture --demo --record-stream ro/x.tvl -o ro/y.tvd"; do
    # shellcheck disable=SC2086
    check "read-only folder: ${c%%|*}" 4 err "" "${as_user[@]}" env HOME="$work" LC_ALL=C "$cli" ${c#*|}
  done
  [ -z "$(ls -A ro)" ] && pass "the read-only folder is empty" || fail "left in ro: $(ls -A ro)"
fi

# --- started by its bare name through PATH ----------------------------------------------------
# The program looks for an FPGA image beside itself, and a start through
# PATH is the running executable, not a file of that name in the current
# folder: a tovan1_fpga.bin there (here not an image at all) is not taken.
mkdir by_path && head -c 100 /dev/zero >by_path/tovan1_fpga.bin
check "started through PATH" 0 out "" env -C by_path -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C \
  PATH="$(dirname "$cli"):$PATH" "$(basename "$cli")" capture --demo -o p.tvd
if grep -q FPGA "$work/err"; then fail "started through PATH: the current folder's FPGA image taken" "$work/err"
else pass "started through PATH: the current folder's FPGA image left alone"; fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
