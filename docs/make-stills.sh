#!/bin/sh
# Makes the README's stills of the six scenes with the recorder: one frame of
# each, picked by song position and row. Usage: docs/make-stills.sh [path/to/vorla]
set -eu
vorla=${1:-build/vorla}
stills=$(dirname "$0")/stills
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$vorla" --record "$run"
mkdir -p "$stills"
# name, position, row: the first refresh at that point of the song.
while read -r name position row; do
    frame=$(awk -F, -v p="$position" -v r="$row" '$2 == p && $3 == r { print $1; exit }' "$run/timeline.csv")
    [ -n "$frame" ] || { echo "make-stills: no refresh at position $position row $row" >&2; exit 1; }
    cp "$run/$(printf %06d "$frame").png" "$stills/$name.png"
done <<'SCENES'
1-title 1 40
2-greetings 4 20
3-first-tunnel 7 20
4-twin-objects 10 0
5-second-tunnel 13 30
6-final 16 40
SCENES
