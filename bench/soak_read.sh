#!/usr/bin/env bash
# Soak test of the command line's reads: many `tvk58-cli read FIELD` calls against tvk58-sim with
# each of its line faults and its automatic sending, directly and through an adapter that echoes
# the tool's own bytes. The simulated module is steady with a known temperature and ID, so every
# answer is either the register's true value or a wrong one. Run by hand; see bench/README.md.
set -uo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${TVK58_BUILD_DIR:-$here/build}
count=6000
jobs=8
shard=50
timeout=200
echo_mode=both
only=""
logs=""

usage() {
    cat <<EOF
usage: bench/soak_read.sh [--build DIR] [--count N] [--jobs N] [--shard N] [--timeout MS]
                          [--echo off|on|both] [--scenarios A,B,...] [--logs DIR]
  --build DIR       build tree with tvk58-cli, tvk58-sim, tvk58-echo-relay (default: \$TVK58_BUILD_DIR or build/)
  --count N         reads in all, shared equally by the scenarios (default $count)
  --jobs N          simulated modules at work at the same time (default $jobs)
  --shard N         reads per simulated module (default $shard)
  --timeout MS      tvk58-cli --timeout (default $timeout)
  --echo MODE       off: the tool on the module's device; on: through the echoing adapter;
                    both: every scenario both ways (default $echo_mode)
  --scenarios LIST  only these (names as in the table, without +echo)
  --logs DIR        keep the per-module logs and the wrong answers here (default: a temporary directory)
Exit code: 0 when no wrong value was delivered, 1 when one was, 2 when the harness itself failed.
EOF
}

while (($#)); do
    case $1 in
    --build) build=$2; shift 2 ;;
    --count) count=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --shard) shard=$2; shift 2 ;;
    --timeout) timeout=$2; shift 2 ;;
    --echo) echo_mode=$2; shift 2 ;;
    --scenarios) only=$2; shift 2 ;;
    --logs) logs=$2; shift 2 ;;
    -h | --help) usage; exit 0 ;;
    *) echo "soak_read: unknown option $1" >&2; usage >&2; exit 2 ;;
    esac
done

cli=$build/src/cli/tvk58-cli
sim=$build/tools/sim/tvk58-sim
relay=$build/tests/tvk58-echo-relay
for program in "$cli" "$sim" "$relay"; do
    [[ -x $program ]] || { echo "soak_read: $program is missing (build first: scripts/build.sh)" >&2; exit 2; }
done
if [[ -z $logs ]]; then
    logs=$(mktemp -d /tmp/tvk58-soak.XXXXXX)
fi
# A directory kept from an earlier run holds its results; they must not add up with these.
rm -rf "$logs/results" "$logs/wrong.log" "$logs/other.log"
mkdir -p "$logs/results"

# The module every scenario starts from: steady, so each field has one true value.
temperature=31.7
id=4660
module_args=(--steady --temperature "$temperature" --id "$id")
fields=(temperature id station module-temperature baud auto-send-interval sensor auto-send-protocol parity
        auto-send stop)

# name | tvk58-sim fault options | automatic sending: interval (s) and protocol, or nothing
scenarios=(
    "clean||"
    "latency-300ms|--latency 300|"
    "split-30ms|--split 30|"
    "bad-crc-every-3|--bad-crc-every 3|"
    "garbage-8B-every-100ms|--garbage 8 --garbage-every 100|"
    "silent|--silent|"
    "auto-0.1s-protocol-1||0.1 1"
    "auto-0.1s-protocol-2||0.1 2"
    "auto-1s-protocol-1||1 1"
    "auto-1s-protocol-2||1 2"
)

# The true text of a field, as tvk58-cli prints it, for a module sending automatically or not.
truth() { # field auto_interval auto_protocol
    case $1 in
    temperature) echo "$temperature" ;;
    id) echo "$id" ;;
    station) echo 1 ;;
    module-temperature) echo 25 ;;
    baud) echo 9600 ;;
    sensor) echo K ;;
    parity) echo NONE ;;
    stop) echo 1.0 ;;
    auto-send) [[ -n $2 ]] && echo on || echo off ;;
    auto-send-interval) echo "${2:-1}" ;;
    auto-send-protocol) echo "协议${3:-1}" ;;
    esac
}

# Starts a program that prints its device path first; sets the named variables to path and pid.
start_peer() { # path_var pid_var log program args...
    local -n path_ref=$1 pid_ref=$2
    local log=$3
    shift 3
    local fd
    exec {fd}< <(exec "$@" 2>"$log")
    # shellcheck disable=SC2034 # pid_ref names the caller's variable
    pid_ref=$!
    IFS= read -r -t 10 path_ref <&"$fd"
    [[ -n $path_ref ]]
}

# One simulated module serving n reads; writes "right wrong noreply other" to its result file.
run_shard() { # scenario faults auto echo n index
    local name=$1 faults=$2 auto=$3 echo=$4 n=$5 index=$6
    local label=$name
    [[ $echo == on ]] && label+="+echo"
    local dir=$logs/$label.$index
    mkdir -p "$dir"
    local simdev="" simpid="" dev="" relpid=""
    trap '[[ -n $relpid ]] && kill "$relpid" 2>/dev/null; [[ -n $simpid ]] && kill "$simpid" 2>/dev/null' EXIT
    # shellcheck disable=SC2086 # the fault options are words
    if ! start_peer simdev simpid "$dir/sim.log" "$sim" "${module_args[@]}" --seed "$index" $faults; then
        echo "soak_read: $label: tvk58-sim did not start" >&2
        return 2
    fi
    local interval="" protocol=""
    if [[ -n $auto ]]; then
        read -r interval protocol <<<"$auto"
        # Switched on last, so that the set-up itself is not disturbed by the frames.
        if ! "$cli" --device "$simdev" --lang en write "auto-send-interval=$interval" \
            "auto-send-protocol=$protocol" auto-send=on >>"$dir/setup.log" 2>&1; then
            echo "soak_read: $label: switching automatic sending on failed" >&2
            return 2
        fi
    fi
    dev=$simdev
    if [[ $echo == on ]] && ! start_peer dev relpid "$dir/relay.log" "$relay" --module "$simdev"; then
        echo "soak_read: $label: tvk58-echo-relay did not start" >&2
        return 2
    fi
    local right=0 wrong=0 noreply=0 other=0 i field expected out rc got
    for ((i = 0; i < n; i++)); do
        field=${fields[$(((i + index) % ${#fields[@]}))]}
        expected=$(truth "$field" "$interval" "$protocol")
        out=$("$cli" --device "$dev" --timeout "$timeout" --lang en read "$field" 2>>"$dir/cli.log")
        rc=$?
        case $rc in
        0)
            got=$(sed -n "s/^$field=//p" <<<"$out")
            if [[ $got == "$expected" ]]; then
                ((right++))
            else
                ((wrong++))
                echo "$label $field: got '${got:-<nothing>}', true value '$expected'" >>"$logs/wrong.log"
            fi
            ;;
        2) ((noreply++)) ;;
        *)
            ((other++))
            echo "$label $field: exit $rc" >>"$logs/other.log"
            ;;
        esac
    done
    echo "$right $wrong $noreply $other" >"$logs/results/$label.$index"
}

# The work: every scenario (each way the echo mode asks), cut into shards of one module each.
selected=()
for entry in "${scenarios[@]}"; do
    name=${entry%%|*}
    if [[ -z $only || ,$only, == *,$name,* ]]; then
        selected+=("$entry")
    fi
done
case $echo_mode in
off) ways=(off) ;;
on) ways=(on) ;;
both) ways=(off on) ;;
*) echo "soak_read: --echo takes off, on or both" >&2; exit 2 ;;
esac
((${#selected[@]})) || { echo "soak_read: no scenario selected" >&2; exit 2; }
per_scenario=$(((count + ${#selected[@]} * ${#ways[@]} - 1) / (${#selected[@]} * ${#ways[@]})))

echo "soak_read: $per_scenario reads in each of $((${#selected[@]} * ${#ways[@]})) scenarios," \
    "$jobs modules at a time, --timeout $timeout; logs in $logs"
started=$SECONDS
failed=0
index=0
for entry in "${selected[@]}"; do
    IFS='|' read -r name faults auto <<<"$entry"
    for way in "${ways[@]}"; do
        for ((done_ = 0; done_ < per_scenario; done_ += shard)); do
            n=$((per_scenario - done_ < shard ? per_scenario - done_ : shard))
            while (($(jobs -rp | wc -l) >= jobs)); do
                wait -n || failed=1
            done
            run_shard "$name" "$faults" "$auto" "$way" "$n" "$index" &
            index=$((index + 1))
        done
    done
done
while (($(jobs -rp | wc -l) > 0)); do
    wait -n || failed=1
done

printf '\n%-32s %7s %7s %7s %9s %7s\n' scenario calls right WRONG "no reply" other
total_wrong=0
for entry in "${selected[@]}"; do
    name=${entry%%|*}
    for way in "${ways[@]}"; do
        label=$name
        [[ $way == on ]] && label+="+echo"
        read -r right wrong noreply other < <(cat "$logs/results/$label".* 2>/dev/null |
            awk '{r += $1; w += $2; t += $3; o += $4} END {print r + 0, w + 0, t + 0, o + 0}')
        printf '%-32s %7d %7d %7d %9d %7d\n' "$label" $((right + wrong + noreply + other)) \
            "$right" "$wrong" "$noreply" "$other"
        total_wrong=$((total_wrong + wrong))
    done
done
echo
echo "soak_read: $((SECONDS - started)) s; wrong answers listed in $logs/wrong.log"
echo "wrong values: $total_wrong"
((failed)) && exit 2
((total_wrong > 0)) && exit 1
exit 0
