#!/usr/bin/env python3
"""Writes the stage scenes ("Game_N") from the stage table (tools/stages/stages.txt), and with them the
growth bar's fish icons of each stage (Prefaps/UI/FishHub) and the stage text data (Resources/data.txt).

    python3 tools/stages/make_stages.py           write every file that is not in step with the table
    python3 tools/stages/make_stages.py --check   write nothing; list what is out of step, fail if any

A line of the table says what a stage is made of: its look, the fish and how many of each kind there are
beside what growing needs, the hazards and prizes. The numbers a spawner needs (how many fish of a kind
for each size of the player, how often, where) follow from the experience the stage asks for and the
experience each meal is worth at that stage, so retuning a stage is changing its line. Stages marked
"hand" are made by hand: their files are left as they are, and only their look and fish go into the
icons and the previews.

The files are written the same on every run (the placements draw from a generator seeded by the stage
number). Standard library only.
"""

import argparse
import csv
import io
import json
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import stagetable as T  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")

# The play area (the stage manager's four markers) and where streams of fish come in from.
LEFT, RIGHT, TOP, BOTTOM = -18.0, 18.0, 5.0, -9.0
STREAM_LEFT_X, STREAM_RIGHT_X = -19.5, 18.5   # a new fish appears 0.5 right of its spawner, beyond the sides

# How much more food a stage holds than growing needs: some fish are eaten by others, some swim where
# the player is not.
SURPLUS = 1.6
# Experience of a meal by the eaten fish's size, before the stage's factor.
BASE_EXP = [1.0, 2.0, 2.2, 8.0]
# Each growth range of the experience bar: [from, to) and the size the player has grown to in it.
RANGES = [(0.0, 25.0), (25.0, 75.0), (75.0, float("inf"))]
# Seconds over which a stream brings in one growth range's share of its fish, at pace 1.
STREAM_SECONDS = 30.0

BANDS = {  # a band of the water: the spawner's height and how far above it new fish appear
    "high": (-2.5, 6.0),
    "mid": (-6.5, 8.0),
    "low": (-9.0, 5.0),
    "all": (-9.0, 13.0),
}


def r2(x):
    return round(float(x), 2)


def node(name, position=None, components=None, children=None, active=None):
    n = {"name": name}
    if active is not None:
        n["active"] = active
    if position is not None:
        n["transform"] = {"position": [r2(p) for p in position]}
    if components:
        n["components"] = components
    if children:
        n["children"] = children
    return n


def templates(prefab, overrides=None):
    t = {"prefab": "Prefaps/Fish/" + prefab}
    if overrides:
        t["overrides"] = overrides
    return node("Templates", active=False, children=[t])


def record(total, every, band_range, rate):
    return {"TotalQuantity": int(total), "TimeSpawn": r2(every), "RangeSpawn": r2(band_range), "RateSpawn": int(rate)}


# ---- how much of each fish --------------------------------------------------------------------------

def meal_exp(stage, fish_size, player_size):
    """Experience of one fish of `fish_size` for a player of `player_size` on this stage."""
    d = 1.0 if fish_size == player_size else 2.0
    return T.experience_factor(stage.number) * BASE_EXP[fish_size] / d


def growth_ranges(stage):
    """The ranges of the experience bar this stage plays through, with the player's size in each."""
    out = []
    for i, (lo, hi) in enumerate(RANGES):
        hi = min(hi, stage.exp)
        if hi <= lo:
            break
        out.append((i, lo, hi, max(i, stage.start)))
    return out


def food_counts(stage):
    """For every fish entry, how many fish of it each record brings (not yet cumulative): the experience
    of each growth range shared among the kinds the player can eat there, kinds of the player's own size
    first; kinds bigger than the player come in small numbers, as a warning of what is to come."""
    counts = {id(e): [0, 0, 0] for e in stage.fish}
    bonus = stage.bonus
    for index, lo, hi, size in growth_ranges(stage):
        edible = [e for e in stage.fish if e.species.size <= size]
        if not edible:
            continue
        # Kinds of the player's own size give the most; smaller ones are the side dish.
        shares = {id(e): e.weight * (3.0 if e.species.size == size else 1.0) for e in edible}
        total_share = sum(shares.values())
        need = hi - lo
        for e in edible:
            exp = meal_exp(stage, e.species.size, size)
            n = need * shares[id(e)] / total_share / exp * SURPLUS * stage.plenty
            counts[id(e)][index] += n
        for e in stage.fish:
            if e.species.size > size and e.species.size != T.MONSTER:
                # Bigger kinds, a few at a time: hunters are the danger of the range (more of them on later
                # stages), the others its promise.
                counts[id(e)][index] += (T.hunters_per_range(stage.number) if e.species.hunter else 3.0) * e.weight
    if bonus:
        kind, required, seconds = bonus
        if kind == "EatFish":
            edible = [e for e in stage.fish if e.species.size <= stage.start]
            total_share = sum(e.weight for e in edible) or 1.0
            for e in edible:
                counts[id(e)][0] = max(counts[id(e)][0], required * e.weight / total_share * SURPLUS * stage.plenty)
    return {k: [int(math.ceil(c)) for c in v] for k, v in counts.items()}


def cumulative(counts):
    out, run = [], 0
    for c in counts:
        run += c
        out.append(run)
    return out


# ---- spawners ---------------------------------------------------------------------------------------

def stream_spawners(stage, entry, counts, rng, opening_share):
    """A kind's fish: a shoal inside the stage at the start when the player can eat them from the start,
    then streams from beyond both sides, in the kind's band of the water."""
    sp = entry.species
    y, band_range = BANDS[sp.band]
    out = []
    first_edible = sp.size <= stage.start
    opening = int(round(counts[0] * opening_share)) if first_edible else 0
    rest = list(counts)
    rest[0] -= opening
    if opening > 0:
        # Two shoals in different places, so the first meals are near wherever the player looks.
        for k, part in enumerate((opening - opening // 2, opening // 2)):
            if part <= 0:
                continue
            x = rng.uniform(-14.0, -3.0) if k == 0 else rng.uniform(3.0, 14.0)
            oy = rng.uniform(max(BOTTOM + 0.5, y), min(TOP - 2.5, y + band_range - 2.0))
            out.append(node("Opening%s%d" % (sp.prefab, k + 1), (x, oy), [{
                "type": "SpawnFish", "_fishPrefap": "Templates/%s:Fish" % sp.prefab,
                "_listBalance": [record(part, 1000, 2.5, part)] * 3}], [templates(sp.prefab)]))
    for side, x in (("Left", STREAM_LEFT_X), ("Right", STREAM_RIGHT_X)):
        half = [c // 2 + (c % 2 if side == "Left" else 0) for c in rest]
        if sum(half) == 0:
            continue
        totals = cumulative(half)
        records = []
        for i, c in enumerate(half):
            rate = 1 if c <= 3 else (2 if c <= 12 else 3)
            batches = max(1, math.ceil(c / rate))
            every = min(15.0, max(2.5, STREAM_SECONDS / stage.pace / batches)) if c > 0 else 10.0
            records.append(record(totals[i], every, band_range, rate if c > 0 else 1))
        # A record for each size of the player: a stage that ends before Big keeps its last record.
        records += [records[-1]] * (3 - len(records))
        out.append(node("%s%s" % (sp.prefab, side), (x, y), [{
            "type": "SpawnFish", "_fishPrefap": "Templates/%s:Fish" % sp.prefab, "_listBalance": records}],
            [templates(sp.prefab)]))
    return out


def school_spawners(stage, entry, counts, rng):
    """A schooling kind: schools of five from both sides, as many as its fish count makes."""
    sp = entry.species
    y, band_range = BANDS[sp.band]
    per_school = 5
    schools = max(1, int(math.ceil(sum(counts) / per_school)))
    out = []
    for side, x in (("Left", STREAM_LEFT_X), ("Right", STREAM_RIGHT_X)):
        n = schools - schools // 2 if side == "Left" else schools // 2
        if n <= 0:
            continue
        out.append(node("%sSchools%s" % (sp.prefab, side), (x, y), [{
            "type": "SpawnSchoolFish", "_fishPrefap": "Templates/%s" % sp.prefab,
            "_offsetRandomFrom": -0.9, "_offsetRandomTo": 0.9, "_numberOfFishSchool": per_school,
            "_rangeSpawn": int(band_range), "_maxQuantity": n, "_rateSpawn": 1,
            "_timeSpawn": r2(max(6.0, 14.0 / stage.pace)), "_shouldSpawnFirstTime": True}],
            [templates(sp.prefab)]))
    return out


def monster_spawners(stage):
    out = []
    if "roam" in stage.hazards:
        sp, count = stage.hazards["roam"]
        for k in range(count):
            out.append(node("Roaming%s%d" % (sp.prefab, k + 1), (0, -7.0 + 2.0 * k), [{
                "type": "SpawnMonsterFish", "_spawnPointList": [[-22, 0, 0], [22, 0, 0]],
                "_monsterPrefaps": "Templates/%s:Fish" % sp.prefab,
                "_minTimeSpawn": 18 + 14 * k, "_maxTimeSpawn": 28 + 14 * k, "_rangeSpawnY": 8,
                "_shouldSpawnAfterDead": True, "_maxQuantity": 3}],
                [templates(sp.prefab, {"Fish": {"_shouldAutoSetUpForFish": True}})]))
    if "cross" in stage.hazards:
        sp, lo, hi = stage.hazards["cross"]
        out.append(node("Crossing%s" % sp.prefab, (0, -8.0), [{
            "type": "SpawnMonsterFish", "_spawnPointList": [[-21, 0, 0], [21, 0, 0]],
            "_monsterPrefaps": "Templates/%s:Fish" % sp.prefab,
            "_minTimeSpawn": r2(lo), "_maxTimeSpawn": r2(hi), "_rangeSpawnY": 11,
            "_distanceMove": 42}], [templates(sp.prefab)]))
    return out


def spawners(stage):
    rng = random.Random(stage.number * 7919 + 17)
    counts = food_counts(stage)
    out = []
    opening_share = 0.6 if stage.bonus else 0.35
    for e in stage.fish:
        if e.species.size == T.MONSTER:
            continue
        c = counts[id(e)]
        if e.school:
            out += school_spawners(stage, e, c, rng)
        else:
            out += stream_spawners(stage, e, c, rng, opening_share)
    out += monster_spawners(stage)
    return out


# ---- hazards and prizes -----------------------------------------------------------------------------

def drifting(name, item_prefab, x, quantity, every, width=28):
    lo, hi = every
    return {"prefab": "Prefaps/Spawners/Drifting", "name": name, "transform": {"position": [r2(x), -11]},
            "overrides": {"SpawnStarFish": {"_starFishPrefaps": "Template:Item", "_minTimeSpawn": r2(lo),
                                            "_maxTimeSpawn": r2(hi), "_rangeSpawn": width,
                                            "_maxQuantiy": int(quantity), "_rateSpawn": 1,
                                            "_TimeDurationMin": 14, "_TimeDurationMax": 20,
                                            "_MoveDistanceMin": 17, "_MoveDistanceMax": 18}},
            "children": [{"prefab": "Prefaps/Items/" + item_prefab, "name": "Template"}]}


def free_spot(rng, taken, low, high, gap):
    """A point of the play area away from the player's drop-in and from the points already taken."""
    for _ in range(200):
        p = (rng.uniform(LEFT + 1.5, RIGHT - 1.5), rng.uniform(low, high))
        if abs(p[0]) < 3.5 and p[1] > -3.0:
            continue
        if all(math.hypot(p[0] - q[0], p[1] - q[1]) >= gap for q in taken):
            taken.append(p)
            return p
    raise RuntimeError("no room left for another placement")


def sea(stage):
    h = stage.hazards
    rng = random.Random(stage.number * 104729 + 5)
    out = []
    if "jelly" in h:
        rate, lo, hi = h["jelly"]
        out.append({"prefab": "Prefaps/Spawners/JellyFish", "name": "JellyFishes",
                    "transform": {"position": [-15, -11]},
                    "overrides": {"SpawnJellyFish": {"_minTimeSpawn": r2(lo), "_maxTimeSpawn": r2(hi),
                                                     "_rangeSpawn": 30, "_rateSpawn": int(rate),
                                                     "_distanceMove": 19}}})
    if "stars" in h:
        n = int(h["stars"])
        out.append({"prefab": "Prefaps/Spawners/StarFish", "name": "StarFishRising",
                    "transform": {"position": [-15, -11]},
                    "overrides": {"SpawnStarFish": {"_rangeSpawn": 30, "_rateSpawn": 1 if n < 30 else 2,
                                                    "_minTimeSpawn": 6 if n < 30 else 2.6,
                                                    "_maxTimeSpawn": 11 if n < 30 else 3.6,
                                                    "_maxQuantiy": n, "_MoveDistanceMin": 16,
                                                    "_MoveDistanceMax": 17, "_TimeDurationMin": 12,
                                                    "_TimeDurationMax": 16}}})
    if "sink" in h:
        n = int(h["sink"])
        points = [[x, 0, 0] for x in (-14, -9, -4, 1, 6, 11, 15)]
        out.append({"prefab": "Prefaps/Spawners/StarFish", "name": "StarFishSinking",
                    "transform": {"position": [0, 6]},
                    "overrides": {"SpawnStarFish": {"_isMoveToBottom": True, "_rateSpawn": 1,
                                                    "_minTimeSpawn": 3 if n >= 20 else 7,
                                                    "_maxTimeSpawn": 4.5 if n >= 20 else 12,
                                                    "_maxQuantiy": n, "_spawnPointList": points,
                                                    "_timeFrom": 4, "_timeTo": 6,
                                                    "_distanceFrom": 12, "_distanceTo": 13.5}}})
    bubbles = [("stun", "StunBubble", "StunBubbles", (14, 22)), ("speed", "SpeedUp", "SpeedBubbles", (10, 16)),
               ("fury", "FuryBubble", "FuryBubbles", (18, 28)), ("shield", "ShieldBubble", "ShieldBubbles", (16, 24))]
    for k, (key, prefab, name, every) in enumerate(bubbles):
        if key in h:
            out.append(drifting(name, prefab, -14 + k, h[key], every, width=28 - k))
    if "drift_mines" in h:
        out.append(drifting("DriftingMines", "Mine", -15, h["drift_mines"], (7, 12), width=30))
    taken = []
    if "mines" in h:
        mines = []
        for k in range(int(h["mines"])):
            x, y = free_spot(rng, taken, BOTTOM + 1.0, TOP - 1.5, 3.2)
            mines.append({"prefab": "Prefaps/Items/Mine", "name": "Mine_%02d" % (k + 1),
                          "transform": {"position": [r2(x), r2(y)]}})
        out.append(node("Mines", children=mines))
    if "oysters" in h:
        n = int(h["oysters"])
        pearl_goal = stage.bonus and stage.bonus[0] == "EatPearl"
        # On a pearl stage the beds lie close together in the middle of the floor, so the next open shell
        # is a short swim away; elsewhere they are spread along the whole floor.
        margin = 2.0
        oysters = []
        step = (RIGHT - LEFT - 2 * margin) / max(1, n - 1) if n > 1 else 0
        for k in range(n):
            x = LEFT + margin + step * k + rng.uniform(-0.4, 0.4) if n > 1 else rng.uniform(-12, 12)
            item = {"prefab": "Prefaps/Items/Oyster", "name": "Oyster_%02d" % (k + 1),
                    "transform": {"position": [r2(x), r2(-8.35 + rng.uniform(-0.05, 0.05))]}}
            if pearl_goal:
                item["overrides"] = {"PearlController": {"_timeToOpenMin": 6, "_timeToOpenMax": 8,
                                                         "_percentHavePearl": 90}}
            oysters.append(item)
        out.append(node("Oysters", children=oysters))
    return out


# ---- the scene --------------------------------------------------------------------------------------

def background(stage):
    far, mid, near = T.TINTS[stage.tint]
    look = stage.look
    return {"prefab": "Prefaps/Stages/Background", "overrides": {
        "Far:SpriteRenderer": {"sprite": look.sprite("Far"), "color": far},
        "Mid:SpriteRenderer": {"sprite": look.sprite("Mid"), "color": mid},
        "Near:SpriteRenderer": {"sprite": look.sprite("Near"), "color": near},
        "Surface:SpriteRenderer": {"sprite": look.sprite("Surface")}}}


def player(stage):
    overrides = {"_poisionObj": "../PoisonHolder/Bar", "_maximumExperience": r2(stage.exp)}
    if stage.start != T.SMALL:
        overrides["_playerSize"] = T.SIZE_NAMES[stage.start]
    if stage.start == T.BIG:
        # Growing steps through Normal at 25 whatever the size at the start: a fish that starts big would
        # shrink back to Normal halfway, among fish that then eat it. It stays big instead.
        overrides["_shouldGrowUp"] = False
    if "mermaid" in stage.hazards:
        overrides["_mermaid"] = "/Mermaid:MermaidMove"
    return node("PlayerRoot", children=[
        {"prefab": "Prefaps/Player/Skin_%02d" % stage.skin, "overrides": {"PlayerController": overrides}},
        node("PoisonHolder", active=False, components=[{"type": "FollowTarget", "_offset": [0, 0.9, 0]}], children=[
            {"name": "Frame", "transform": {"scale": [0.9, 0.9, 1]},
             "components": [{"type": "SpriteRenderer", "sprite": "Sprites/UI/PoisonBarFrame", "sortingOrder": 32}]},
            {"name": "Bar",
             "components": [{"type": "SpriteRenderer", "sprite": "Sprites/UI/PoisonBarFill", "sortingOrder": 33}]},
        ]),
    ])


def scene(stage):
    objects = [
        {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
         "components": [{"type": "Camera", "orthographicSize": 5, "backgroundColor": stage.look.water},
                        {"type": "CameraFollowPlayer", "_parrallaxBg": "/Background/Far"}]},
        background(stage),
        node("GameManager", components=[{
            "type": "GameManager", "_limitLeft": "Limits/Left", "_limitRight": "Limits/Right",
            "_limitTop": "Limits/Top", "_limitBottom": "Limits/Bottom",
            "_playerController": "/PlayerRoot/Player:PlayerController"}], children=[
            node("Limits", children=[node("Left", (LEFT, 0)), node("Right", (RIGHT, 0)),
                                     node("Top", (0, TOP)), node("Bottom", (0, BOTTOM))]),
            node("Spawners", children=spawners(stage)),
        ]),
        player(stage),
    ]
    items = sea(stage)
    if items:
        objects.append(node("Sea", children=items))
    if "mermaid" in stage.hazards:
        objects.append({"prefab": "Prefaps/Mermaid", "name": "Mermaid", "transform": {"position": [-22, 2.2]},
                        "overrides": {"MermaidMove": {"_toPosition": [22, 2.2, 0], "_moveSpeed": [4, 0, 0],
                                                      "_totalPearl": 10, "_durationSpawnPearl": 0.7}}})
    return {"objects": objects}


# ---- the growth bar's icons --------------------------------------------------------------------------

# The box a slot's icon is drawn in: each fish fills it as far as its own proportions let it, so a tall
# butterflyfish and a long barracuda are neither squashed nor stretched.
HUB_ICON_BOX = (58, 38)


def hub_icon_size(species):
    """The icon's width and height: the fish's picture scaled to fit the slot's box, proportions kept."""
    width, height = species.drawn_size()
    scale = min(HUB_ICON_BOX[0] / width, HUB_ICON_BOX[1] / height)
    return round(width * scale, 1), round(height * scale, 1)


def fish_hub(stages, current):
    """The hub prefab with each slot's icon of every stage set to that stage's kinds, sized to the fish's
    proportions (kept as it is otherwise)."""
    hub = json.loads(json.dumps(current))
    for slot_index, slot in enumerate(hub["children"]):
        for child in slot.get("children", []):
            name = child.get("name", "")
            if not name.startswith("Fish_"):
                continue
            stage = stages[int(name[len("Fish_"):]) - 1]
            kinds = stage.hub_species()
            if not kinds:
                continue
            sp = kinds[min(slot_index, len(kinds) - 1)]
            for c in child.get("components", []):
                if c.get("type") == "UISprite":
                    c["sprite"] = sp.icon
                    c["width"], c["height"] = hub_icon_size(sp)
    return hub


# ---- the stage texts --------------------------------------------------------------------------------

LANGUAGES = 4  # the columns after the key


def read_localization(text):
    """The table's rows by key (cells after the key), and its lines as they are."""
    rows = {}
    for cells in csv.reader(io.StringIO(text)):
        if cells:
            rows[cells[0]] = cells[1:]
    return rows


def stage_texts(stages, table_text):
    """Every stage's name and hint in the first language, from the localisation table; a stage without
    them in every language is an error of the table."""
    rows = read_localization(table_text)
    out = []
    for st in stages:
        texts = []
        for kind in ("StageName", "StageHint"):
            key = "%s_%d" % (kind, st.number)
            cells = rows.get(key)
            if not cells or len(cells) < LANGUAGES or not all(c.strip() for c in cells[:LANGUAGES]):
                raise T.TableError("Localization.txt: %s needs a text in each of the %d languages" % (key, LANGUAGES))
            if any(";" in c or "\n" in c for c in cells[:LANGUAGES]):
                raise T.TableError("Localization.txt: %s may not hold ';' or a line break" % key)
            texts.append(cells)
        out.append(texts)
    return rows, out


def localization(stages, table_text):
    """The table with each stage's heading ("Stage 5") and title ("Stage 5: Coral Steps"), in every language
    from the table's own StageNumber text and the stage's name, written after the stage texts; every other
    line as it was."""
    rows, texts = stage_texts(stages, table_text)
    number = rows.get("StageNumber")
    if not number or len(number) < LANGUAGES:
        raise T.TableError("Localization.txt: StageNumber (\"Stage {0}\") is missing")
    lines = [l for l in table_text.rstrip("\n").split("\n") if not l.startswith(("StageHeading_", "StageTitle_"))]
    made = []
    for kind in ("StageHeading", "StageTitle"):
        for st, (names, _) in zip(stages, texts):
            cells = ["%s_%d" % (kind, st.number)]
            for lang in range(LANGUAGES):
                heading = number[lang].replace("{0}", str(st.number))
                cells.append(heading if kind == "StageHeading" else heading + ": " + names[lang])
            buf = io.StringIO()
            csv.writer(buf, lineterminator="").writerow(cells)
            made.append(buf.getvalue())
    return "\n".join(lines + made) + "\n"


def stage_text_data(stages, table_text):
    """The stage text data ("data"): each stage's "Name - Hint" in the first language, bonus stages marked."""
    _, texts = stage_texts(stages, table_text)
    parts = []
    for st, (names, hints) in zip(stages, texts):
        parts.append(("Bonus: " if st.bonus else "") + names[0] + " - " + hints[0])
    return "StagesText;" + "".join(p + ";" for p in parts) + "\r\n" + "totalStage;%d\r\n" % len(stages)


# ---- writing ----------------------------------------------------------------------------------------

def dumps(data):
    return json.dumps(data, indent=1, ensure_ascii=False) + "\n"


def outputs(stages):
    files = {}
    for st in stages:
        if st.hand:
            continue
        files["Scenes/Game_%d.json" % st.number] = dumps(scene(st))
    hub_path = os.path.join(ASSETS, "Resources", "Prefaps", "UI", "FishHub.json")
    with open(hub_path, encoding="utf-8") as f:
        current = json.load(f)
    files["Resources/Prefaps/UI/FishHub.json"] = dumps(fish_hub(stages, current))
    loc_path = os.path.join(ASSETS, "Resources", "Localization.txt")
    with open(loc_path, encoding="utf-8", newline="") as f:
        table_text = f.read()
    files["Resources/Localization.txt"] = localization(stages, table_text)
    files["Resources/data.txt"] = stage_text_data(stages, table_text)
    return files


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true", help="write nothing; fail when a file is out of step")
    parser.add_argument("--table", default=T.TABLE, help="the stage table (default: %(default)s)")
    args = parser.parse_args(argv)
    try:
        stages = T.load(args.table)
        files = outputs(stages)
    except T.TableError as e:
        print("make_stages: %s" % e, file=sys.stderr)
        return 2
    stale = []
    for relative, text in sorted(files.items()):
        path = os.path.join(ASSETS, relative)
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8", newline="") as f:
                old = f.read()
        if old == text:
            continue
        stale.append(relative)
        if not args.check:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8", newline="") as f:
                f.write(text)
    if args.check:
        for s in stale:
            print("make_stages: assets/%s is not in step with the stage table" % s, file=sys.stderr)
        if stale:
            print("make_stages: run python3 tools/stages/make_stages.py and commit what it writes", file=sys.stderr)
        return 1 if stale else 0
    for s in stale:
        print("wrote assets/%s" % s)
    return 0


if __name__ == "__main__":
    sys.exit(main())
