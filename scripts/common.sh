# Sourced by the scripts in this folder; not meant to be run.

QV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# build/ is the "default" preset's folder; QV_BUILD_DIR points the scripts at another one.
QV_BUILD_DIR=${QV_BUILD_DIR:-$QV_ROOT/build}
QV_RUNTIME_DIR=$QV_BUILD_DIR/runtime

# The embedded Firebird engine keeps its lock files in /tmp/firebird, which Debian makes
# writable for root and the firebird group only. Anyone else gets a private lock folder;
# every process that opens the same database file must then use that same folder, which
# holds for everything these scripts start.
qv_lock_dir_for_embedded() {
    if [[ -z ${FIREBIRD_LOCK:-} && $EUID -ne 0 ]]; then
        if [[ ! -w /tmp/firebird ]]; then
            export FIREBIRD_LOCK=/tmp/quorvel-fblock-$EUID
            mkdir -p "$FIREBIRD_LOCK"
            chmod 700 "$FIREBIRD_LOCK"
        fi
    fi
}
