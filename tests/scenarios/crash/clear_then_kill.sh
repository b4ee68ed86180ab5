#!/bin/sh
# The process killed between a stage's clear and its tally keeps the unlock and the food bank: the clear
# panel saves them the moment it starts. Usage: clear_then_kill.sh FINBITE DATA_DIR
#
# The game is driven through a pipe, so after the last command it waits for the next one with the clear
# panel still playing its title, and is killed there (SIGKILL: no clean exit, no checkpoint). A second run
# then reads the saved store back.
set -eu
game=$1
data=$2
rm -rf "$data"
mkdir -p "$data"
mkfifo "$data/commands"
"$game" --headless --drive - --data-dir "$data" <"$data/commands" >"$data/answers" 2>/dev/null &
pid=$!
exec 3>"$data/commands"
cat >&3 <<'SCRIPT'
seed 6
prefs-clear
prefs-set current_control_type int 1
prefs-set Current_Stage int 1
prefs-set Unlocked_Stage int 1
prefs-set Food_bank int 100
load GameScene
until GameManager IsPlayingGame true 200
call UIRoot/TutorialPanel:TutorialManager CloseTutorial
set GameManager _totalFishSmall 12
set GameManager _totalFishNormal 3
call GameManager GameClear
until UIRoot/GameClearCanvas:GameObject activeSelf true 300
step 2
expect UIRoot/GameClearCanvas/Letters:GameObject activeSelf true
expect UIRoot/GameClearCanvas:GameClearUI _shouldUpdate false
SCRIPT
# Wait for the answer to the last command (line 16), then kill the game where it waits.
tries=0
until grep -q '"line": 16' "$data/answers" 2>/dev/null; do
    tries=$((tries + 1))
    if [ "$tries" -gt 600 ]; then
        echo "the game never answered line 16" >&2
        kill -9 "$pid" 2>/dev/null || true
        exit 1
    fi
    sleep 0.1
done
if grep -q '"ok": false' "$data/answers"; then
    cat "$data/answers" >&2
    kill -9 "$pid" 2>/dev/null || true
    exit 1
fi
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
exec 3>&-
rm -f "$data/commands"

# The store as the killed game left it.
printf 'prefs-get Unlocked_Stage int\nprefs-get Food_bank int\n' | "$game" --headless --drive - --data-dir "$data" 2>/dev/null >"$data/after"
cat "$data/after"
grep -q '"line": 1, "ok": true, "value": 2}' "$data/after"
grep -q '"line": 2, "ok": true, "value": 115}' "$data/after"
