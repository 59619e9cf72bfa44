#!/usr/bin/env bash
# A small backup script, written to show the shell grammar at work.
# It copies a folder into a dated archive and keeps the newest few.

set -euo pipefail
shopt -s nullglob

readonly SOURCE="${1:-$HOME/projects}"
readonly TARGET=${BACKUP_DIR:-/var/backups}
KEEP=5
declare -a archives=()
count=0
stamp=$(date +%Y-%m-%d_%H%M)
host=`hostname -s`
tab=$'\t'   # an ANSI-C string with an escape

log() {
    local level=$1; shift
    printf '%s [%s] %s\n' "$(date +%T)" "$level" "$*" >&2
}

function die {
    log ERROR "$@"
    exit 1
}

usage() {
    cat <<-EOF
	Usage: ${0##*/} [-k COUNT] [SOURCE]
	Copies SOURCE (default: $HOME/projects) to $TARGET.
	EOF
}

while getopts ":k:h" option; do
    case $option in
        k) KEEP=$OPTARG ;;
        h|\?) usage; exit 0 ;;
        *) die "unknown option -$OPTARG" ;;
    esac
done
shift $((OPTIND - 1))

if [[ ! -d $SOURCE || -z "$SOURCE" ]]; then
    die "no folder \"$SOURCE\" to back up"
elif [ "$KEEP" -lt 1 ]; then
    die 'KEEP must be at least 1'
fi

archive="$TARGET/${host}_${stamp}.tar.gz"
tar -czf "$archive" -C "$(dirname "$SOURCE")" "$(basename "$SOURCE")" 2>/dev/null \
    || die "tar failed with status $?"

for file in "$TARGET"/*.tar.gz; do
    archives+=("$file")
    (( count += 1 ))
done

# Remove the oldest archives beyond KEEP.
if (( ${#archives[@]} > KEEP )); then
    excess=$(( ${#archives[@]} - KEEP ))
    printf '%s\n' "${archives[@]:0:excess}" | xargs -r rm -f --
fi

while read -r line; do
    [[ $line =~ ^#.*$ ]] && continue
    echo "config: ${line%%=*} -> ${line#*=}"
done < <(grep -v '^$' /etc/backup.conf 2>/dev/null || true)

cat > "$TARGET/README" <<'NOTE'
Archives here are made by backup.sh; $HOME is not expanded in this note.
NOTE

total=$(du -sh "$TARGET" | cut -f1)
log INFO "kept $count archives (${total}) in $TARGET${tab}done"
