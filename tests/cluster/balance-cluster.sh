#!/usr/bin/env bash
# A small balance sweep played three ways — one local numerge-balance run, shards through GNU
# parallel, shards as a Slurm job array on a single-node cluster started here (munged, slurmctld and
# slurmd from Debian's packages, in a folder of their own, on free ports) — and the three reports
# compared byte for byte.
# Usage: balance-cluster.sh NUMERGE_BALANCE WORK_DIR
# Exit 77 (skipped) only outside CI, when not root or the packages are missing.
set -euo pipefail
program=$1
work=$2
here=$(cd "$(dirname "$0")/../.." && pwd)
cluster=$here/scripts/balance-cluster

need=(parallel sbatch slurmctld slurmd munged)
for tool in "${need[@]}"; do
    if ! command -v "$tool" >/dev/null && [ ! -x "/usr/sbin/$tool" ]; then
        if [ "${CI:-}" = true ]; then
            echo "missing $tool: scripts/deps.sh installs parallel, slurmctld, slurmd, slurm-client and munge" >&2
            exit 1
        fi
        echo "skipped: $tool is not installed (scripts/deps.sh installs it)"
        exit 77
    fi
done
if [ "$(id -u)" -ne 0 ]; then
    [ "${CI:-}" = true ] && { echo "the Slurm part needs root" >&2; exit 1; }
    echo "skipped: starting a Slurm cluster needs root"
    exit 77
fi

rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
pids=()
cleanup() {
    local rc=$?
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    if [ $rc -ne 0 ]; then
        for log in "$work"/*.log "$work"/slurm/*.log; do
            [ -f "$log" ] && { echo "---- $log"; tail -n 30 "$log"; }
        done
    fi
    exit $rc
}
trap cleanup EXIT

sweep=(--mode runs --levels 3 --games 4 --bots greedy,random --paces 1.5,3 --pace-spread 0.5 --policy safe)
files=(games.csv levels.csv report.md charts.gp greedy-1.5s.dat greedy-3s.dat random-1.5s.dat random-3s.dat)
same() {  # same REPORT_A REPORT_B
    for f in "${files[@]}"; do
        cmp "$1/$f" "$2/$f" || { echo "$2/$f differs from $1/$f" >&2; exit 1; }
    done
}

# A report folder a shell would misread, all the way through parallel, ssh-less login and sbatch.
name="it's a \$(touch pwned) folder"
"$program" "${sweep[@]}" --jobs 2 --out "$work/local/$name" >"$work/local.log"

"$cluster" parallel --shards 3 --jobs 1 --program "$program" --out "$work/parallel/$name" -- "${sweep[@]}" \
    >"$work/parallel.log" 2>&1
same "$work/local/$name" "$work/parallel/$name"
echo "GNU parallel: the same report"

# ---- A single-node Slurm cluster of our own.
s=$work/slurm
mkdir -p "$s/spool" "$s/state" "$s/munge"
chmod 700 "$s/munge"
dd if=/dev/urandom of="$s/munge/munge.key" bs=1 count=128 status=none
chmod 400 "$s/munge/munge.key"
munged --force --socket="$s/munge/munge.socket" --key-file="$s/munge/munge.key" \
    --pid-file="$s/munge/munged.pid" --log-file="$s/munge.log" --seed-file="$s/munge/seed" \
    --foreground 2>>"$s/munged.log" &
pids+=($!)
free_port() {  # a port nothing listens on (or connects from) now
    local port hex
    while :; do
        port=$((20000 + RANDOM % 40000))
        hex=$(printf ':%04X ' "$port")
        grep -q "$hex" /proc/net/tcp /proc/net/tcp6 2>/dev/null || { echo "$port"; return; }
    done
}
ctld_port=$(free_port)
d_port=$(free_port)
node=$(hostname -s)
cat >"$s/slurm.conf" <<EOF
ClusterName=numerge
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$d_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$s/munge/munge.socket
StateSaveLocation=$s/state
SlurmdSpoolDir=$s/spool/%n
SlurmctldPidFile=$s/slurmctld.pid
SlurmdPidFile=$s/slurmd.pid
SlurmctldLogFile=$s/slurmctld.log
SlurmdLogFile=$s/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SwitchType=switch/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
SlurmdTimeout=30
InactiveLimit=0
KillWait=5
MinJobAge=2
NodeName=$node NodeAddr=127.0.0.1 CPUs=2 State=UNKNOWN
PartitionName=sweep Nodes=$node Default=YES MaxTime=INFINITE State=UP
EOF
export SLURM_CONF=$s/slurm.conf
for _ in $(seq 50); do [ -S "$s/munge/munge.socket" ] && break; sleep 0.1; done
slurmctld -D -i -f "$SLURM_CONF" 2>>"$s/slurmctld.stderr.log" &
pids+=($!)
slurmd -D -f "$SLURM_CONF" -N "$node" 2>>"$s/slurmd.stderr.log" &
pids+=($!)
for _ in $(seq 200); do
    sinfo -h -N -o '%T' 2>/dev/null | grep -qE '^(idle|mixed|allocated)' && break
    sleep 0.1
done
sinfo -h -N -o '%N %T' | grep -qE 'idle|mixed|allocated' || { echo "the Slurm node did not come up" >&2; exit 1; }

timeout 300 "$cluster" slurm --shards 3 --jobs 1 --program "$program" --out "$work/slurm-out/$name" \
    --sbatch "--time=5 --cpus-per-task=1" -- "${sweep[@]}" >"$work/slurm-run.log" 2>&1
same "$work/local/$name" "$work/slurm-out/$name"
echo "Slurm job array: the same report"
for p in "$work/local" "$work/parallel" "$work/slurm-out" "$PWD"; do
    [ ! -e "$p/pwned" ] || { echo "a folder name was run as a command ($p/pwned)" >&2; exit 1; }
done
