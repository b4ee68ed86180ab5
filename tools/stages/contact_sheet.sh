#!/usr/bin/env bash
# A contact sheet of the forty stages: each stage played by the autopilot in a window (under Xvfb), a
# picture of it some seconds into play, forty tiles on one sheet with the stage numbers.
#
#     tools/stages/contact_sheet.sh [OUT] [JOBS] [STAGE ...]
#
# OUT defaults to docs/stages-contact-sheet.jpg, JOBS (windows at a time) to 4. The pictures are kept in
# build/contact-sheet/, so naming stages takes only their pictures again (a tile caught at a bad moment)
# and puts the sheet together from the kept ones. A window's frames follow the clock, so on a busy machine
# a frame number lies further into the stage: take fewer windows at a time there.
#
# Needs a release build (./play builds one), xvfb-run (scripts/install-deps --xvfb) and ImageMagick's
# montage. Each stage plays from a fresh saved folder with the consent question already answered, so the
# picture shows the stage and its interface only.
set -euo pipefail
cd "$(dirname "$0")/../.."
out="${1:-docs/stages-contact-sheet.jpg}"
jobs="${2:-4}"
shift $(( $# < 2 ? $# : 2 ))
stages=("$@")
[[ ${#stages[@]} -gt 0 ]] || stages=($(seq 1 40))
bin=build/release/app/finbite
[[ -x "$bin" ]] || { echo "contact_sheet: no $bin; build the release first (./play --version)" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "contact_sheet: xvfb-run is missing (scripts/install-deps --xvfb)" >&2; exit 2; }
command -v montage >/dev/null || { echo "contact_sheet: ImageMagick's montage is missing" >&2; exit 2; }

shots=build/contact-sheet
mkdir -p "$shots"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The frame each picture shows: ten seconds in at full speed, earlier on the stages the autopilot clears
# sooner. SEED_<N> / FRAME_<N> in the environment choose another seed or frame for stage N.
frame_of() {
  local v="FRAME_$1"
  if [[ -n "${!v:-}" ]]; then echo "${!v}"; return; fi
  case "$1" in
    28) echo 240 ;;
    13|16|20|24|36) echo 360 ;;
    *) echo 600 ;;
  esac
}

shoot() {
  local n="$1" dir="$work/data_$1" seedvar="SEED_$1" pic
  pic="$shots/stage_$(printf %02d "$n").png"
  mkdir -p "$dir"
  rm -f "$pic"
  printf 'prefs-set Consent_Analytics int 0\nquit\n' | "$bin" --headless --drive - --data-dir "$dir" >/dev/null 2>&1
  xvfb-run -a -s "-screen 0 1400x800x24" "$bin" --stage "$n" --autoplay --seed "${!seedvar:-1}" --data-dir "$dir" \
    --screenshot "$pic" --at-frame "$(frame_of "$n")" >/dev/null 2>&1
  [[ -s "$pic" ]] || { echo "contact_sheet: stage $n took no picture" >&2; return 1; }
}
export -f shoot frame_of
export bin work shots

printf '%s\n' "${stages[@]}" | xargs -P "$jobs" -I{} bash -c 'shoot {}'

labels=()
for n in $(seq 1 40); do
  pic="$shots/stage_$(printf %02d "$n").png"
  [[ -s "$pic" ]] || { echo "contact_sheet: no picture of stage $n yet" >&2; exit 1; }
  labels+=(-label "Stage $n" "$pic")
done
montage "${labels[@]}" -tile 8x5 -geometry 320x180+3+3 -pointsize 14 -background '#101820' -fill white \
  -resize 1800x -quality 72 "$out"   # kept small: the sheet is committed to docs/
echo "contact_sheet: wrote $out"
