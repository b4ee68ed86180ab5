#!/usr/bin/env python3
"""Writes the stage scenes of the living sea and their stage prefabs: "Game_3" (Kelp Garden: sharks cross,
an anglerfish roams, mines sleep in the kelp, jellyfish rise, oysters snap) and "Game_4" (Sunny Shoals:
schools, every bubble, sinking starfish, and the mermaid crossing the cleared stage).

The JSON files under assets/ are what the game loads; this script is where their layout and balance are
kept. Edit them here and run it again (python3 tools/scenes/sea_stages.py) rather than editing the files by
hand. It needs nothing beyond the standard library, and it writes the same bytes on every run.

World units; the play area is x -18..18, y -9..5 (the stage manager's limit markers). Fish spawners stand
just beyond the sides (new fish appear 0.5 right of them and head for the middle), the "Opening" ones inside
bring one batch at the start. Balance records are (TotalQuantity, TimeSpawn, RangeSpawn, RateSpawn), one per
player size: Small, Normal, Big. docs/spawners.md and docs/sea-items.md say what each field does.
"""
import json
import os

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
A = os.path.join(ROOT, "assets")

def pos(x, y): return {"position": [x, y]}

def records(balance):
    """One balance record per player size (Small, Normal, Big): the last one again where fewer are given, so
    the spawner keeps what it does when the player grows."""
    rows = list(balance) + [balance[-1]] * (3 - len(balance))
    return [dict(zip(("TotalQuantity", "TimeSpawn", "RangeSpawn", "RateSpawn"), b)) for b in rows]

def templates(*nodes):
    return {"name": "Templates", "active": False, "children": list(nodes)}

def fish_spawner(name, x, y, species, balance, from_begin=True, random_list=None):
    comp = {"type": "SpawnFish", "_fishPrefap": f"Templates/{species}:Fish",
            "_listBalance": records(balance)}
    if not from_begin: comp["_shouldSpawnFromBegin"] = False
    return {"name": name, "transform": pos(x, y), "components": [comp],
            "children": [templates({"prefab": f"Prefaps/Fish/{species}"})]}

def opening(name, x, y, species, n, rng=3):
    return fish_spawner(name, x, y, species, [(n, 1000, rng, n)])

def school(name, x, y, species, n, rng, timed=None, balance=None, spread=0.9):
    comp = {"type": "SpawnSchoolFish", "_fishPrefap": f"Templates/{species}",
            "_offsetRandomFrom": -spread, "_offsetRandomTo": spread, "_numberOfFishSchool": n, "_rangeSpawn": rng,
            "_shouldSpawnFirstTime": True}
    if timed:
        comp.update({"_maxQuantity": timed[0], "_rateSpawn": timed[1], "_timeSpawn": timed[2]})
    if balance:
        comp["UseBallanceList"] = True
        comp["_listBalance"] = records(balance)
    return {"name": name, "transform": pos(x, y), "components": [comp],
            "children": [templates({"prefab": f"Prefaps/Fish/{species}"})]}

def monster(name, x, y, species, points, tmin, tmax, rangey, roaming, maxq=20, distance=40, from_start=False):
    comp = {"type": "SpawnMonsterFish", "_spawnPointList": [[p, 0, 0] for p in points],
            "_monsterPrefaps": f"Templates/{species}:Fish", "_minTimeSpawn": tmin, "_maxTimeSpawn": tmax,
            "_rangeSpawnY": rangey}
    t = {"prefab": f"Prefaps/Fish/{species}"}
    if roaming:
        comp.update({"_shouldSpawnAfterDead": True, "_maxQuantity": maxq})
        t["overrides"] = {"Fish": {"_shouldAutoSetUpForFish": True}}
    else:
        comp["_distanceMove"] = distance
        if from_start: comp["_shouldSpawnFromStart"] = True
    return {"name": name, "transform": pos(x, y), "components": [comp], "children": [templates(t)]}

def stage_prefab(spawners):
    return {"name": "GameManager",
            "components": [{"type": "GameManager", "_limitLeft": "Limits/Left", "_limitRight": "Limits/Right",
                            "_limitTop": "Limits/Top", "_limitBottom": "Limits/Bottom"}],
            "children": [{"name": "Limits", "children": [
                {"name": "Left", "transform": pos(-18, 0)}, {"name": "Right", "transform": pos(18, 0)},
                {"name": "Top", "transform": pos(0, 5)}, {"name": "Bottom", "transform": pos(0, -9)}]},
                {"name": "Spawners", "children": spawners}]}

def player(max_exp, mermaid=False):
    over = {"_poisionObj": "../PoisonHolder/Bar", "_maximumExperience": max_exp}
    if mermaid: over["_mermaid"] = "/Mermaid:MermaidMove"
    return {"name": "PlayerRoot", "children": [
        {"prefab": "Prefaps/Player/Skin_01", "overrides": {"PlayerController": over}},
        {"name": "PoisonHolder", "active": False,
         "components": [{"type": "FollowTarget", "_offset": [0, 0.9, 0]}],
         "children": [
             {"name": "Frame", "transform": {"scale": [0.9, 0.9, 1]},
              "components": [{"type": "SpriteRenderer", "sprite": "Sprites/UI/PoisonBarFrame", "sortingOrder": 32}]},
             {"name": "Bar", "components": [{"type": "SpriteRenderer", "sprite": "Sprites/UI/PoisonBarFill", "sortingOrder": 33}]}]}]}

def camera(bg):
    return {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
            "components": [{"type": "Camera", "orthographicSize": 5, "backgroundColor": bg},
                           {"type": "CameraFollowPlayer", "_parrallaxBg": "/Background/Far"}]}

def background(prefix, surface_color):
    o = {f"{layer}:SpriteRenderer": {"sprite": f"Sprites/Backgrounds/{prefix}_{layer}"} for layer in ("Far", "Mid", "Near")}
    o["Surface:SpriteRenderer"] = {"color": surface_color}
    return {"prefab": "Prefaps/Stages/Background", "overrides": o}

def item(prefab, name, x, y, overrides=None):
    n = {"prefab": f"Prefaps/Items/{prefab}", "name": name, "transform": pos(x, y)}
    if overrides: n["overrides"] = overrides
    return n

def drifting(name, x, y, templ, overrides):
    o = {"_starFishPrefaps": "Template:Item"}; o.update(overrides)
    return {"prefab": "Prefaps/Spawners/Drifting", "name": name, "transform": pos(x, y),
            "overrides": {"SpawnStarFish": o}, "children": [{"prefab": f"Prefaps/Items/{templ}", "name": "Template"}]}

def write(path, data):
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")

# ---- Game_3: Kelp Garden: sharks cross, an anglerfish roams, mines in the kelp, jellyfish, oysters ----
g3 = stage_prefab([
    opening("OpeningMinnows", -12, 0, "Minnow", 3),
    opening("OpeningClownfish", 8, -2, "Clownfish", 3),
    opening("OpeningTetras", -5, -6, "NeonTetra", 3),
    opening("OpeningMinnowsLow", 12, -7, "Minnow", 2),
    opening("OpeningClownfishHigh", -2, 1, "Clownfish", 2),
    opening("OpeningParrotfish", -14, -5, "Parrotfish", 1, 2),
    fish_spawner("Minnows", -19.5, -1, "Minnow", [(12, 5, 5, 3), (16, 7, 5, 2), (18, 8, 5, 2)]),
    fish_spawner("Clownfish", 18.5, -3, "Clownfish", [(10, 6, 5, 2), (12, 8, 5, 2), (14, 9, 5, 2)]),
    fish_spawner("NeonTetras", -19.5, -8, "NeonTetra", [(9, 6, 4, 2), (12, 8, 4, 2), (12, 9, 4, 2)]),
    fish_spawner("ParrotfishLeft", -19.5, -5, "Parrotfish", [(2, 14, 7, 1), (10, 5, 7, 2), (12, 6, 7, 2)]),
    fish_spawner("ButterflyfishRight", 18.5, -6, "Butterflyfish", [(2, 16, 8, 1), (10, 5, 8, 2), (12, 6, 8, 2)]),
    fish_spawner("Pufferfish", 18.5, -8, "Pufferfish", [(1, 25, 4, 1), (3, 15, 4, 1), (3, 15, 4, 1)]),
    fish_spawner("Grouper", -20.5, -8, "Grouper", [(1, 35, 5, 1), (3, 20, 5, 1), (8, 8, 6, 2)]),
    fish_spawner("Lionfish", 19.5, -4, "Lionfish", [(0, 30, 6, 1), (1, 25, 6, 1), (5, 10, 6, 1)]),
    fish_spawner("Barracuda", 19.5, 0, "Barracuda", [(0, 30, 4, 1), (1, 28, 4, 1), (6, 9, 4, 2)]),
    monster("CrossingSharks", 0, -7, "Shark", [-24, 24], 14, 22, 10, roaming=False, distance=48),
    monster("RoamingAnglerfish", 0, -8, "Anglerfish", [-22, 22], 30, 40, 6, roaming=True, maxq=2),
])
write(os.path.join(A, "Resources/Prefaps/Stages/Game_3.json"), g3)

game3 = {"objects": [
    camera("#0C3A33FF"),
    background("KelpGarden", "#D9FFE9FF"),
    {"prefab": "Prefaps/Stages/Game_3", "overrides": {"GameManager": {"_playerController": "/PlayerRoot/Player:PlayerController"}}},
    player(85),
    {"name": "Sea", "children": [
        {"prefab": "Prefaps/Spawners/JellyFish", "name": "JellyFishes", "transform": pos(-16, -11),
         "overrides": {"SpawnJellyFish": {"_minTimeSpawn": 8, "_maxTimeSpawn": 12, "_rangeSpawn": 32, "_rateSpawn": 3,
                                          "_distanceMove": 18}}},
        {"name": "Mines", "children": [
            item("Mine", "Mine_01", -11, -2.5), item("Mine", "Mine_02", -3, 2), item("Mine", "Mine_03", 4, -5),
            item("Mine", "Mine_04", 10.5, -0.5), item("Mine", "Mine_05", 15, -6.5)]},
        drifting("RisingMines", -15, -11, "Mine", {"_minTimeSpawn": 14, "_maxTimeSpawn": 20, "_rangeSpawn": 30,
                  "_maxQuantiy": 8, "_rateSpawn": 1, "_TimeDurationMin": 26, "_TimeDurationMax": 32,
                  "_MoveDistanceMin": 17, "_MoveDistanceMax": 18}),
        {"name": "Oysters", "children": [
            item("Oyster", "Oyster_01", -13.5, -8.35),
            item("Oyster", "Oyster_02", -4.5, -8.4, {"PearlController": {"_timeToOpenMin": 3, "_timeToOpenMax": 5}}),
            item("Oyster", "Oyster_03", 5.5, -8.3),
            item("Oyster", "Oyster_04", 14, -8.35, {"PearlController": {"_percentHavePearl": 70}})]},
    ]},
]}
write(os.path.join(A, "Scenes/Game_3.json"), game3)

# ---- Game_4: Sunny Shoals: schools, every bubble, sinking starfish, the mermaid at the clear ----
g4 = stage_prefab([
    opening("OpeningSardines", -12, -1, "Sardine", 3),
    opening("OpeningBlueTangs", 9, -3, "BlueTang", 3),
    opening("OpeningMinnows", -4, -7, "Minnow", 3),
    opening("OpeningSardinesLow", 13, -7, "Sardine", 2),
    opening("OpeningButterflyfish", 2, 1, "Butterflyfish", 1, 2),
    fish_spawner("Sardines", -19.5, -2, "Sardine", [(12, 5, 5, 3), (14, 7, 5, 2), (16, 8, 5, 2)]),
    fish_spawner("BlueTangs", 18.5, -4, "BlueTang", [(10, 6, 5, 2), (12, 8, 5, 2), (14, 9, 5, 2)]),
    fish_spawner("Minnows", 18.5, -8, "Minnow", [(8, 7, 4, 2), (10, 8, 4, 2), (10, 9, 4, 2)]),
    fish_spawner("Butterflyfish", -19.5, -6, "Butterflyfish", [(2, 14, 8, 1), (10, 5, 8, 2), (12, 6, 8, 2)]),
    fish_spawner("Angelfish", 18.5, -1, "Angelfish", [(2, 16, 6, 1), (10, 5, 6, 2), (12, 6, 6, 2)]),
    fish_spawner("Pufferfish", -19.5, -8, "Pufferfish", [(1, 22, 4, 1), (3, 15, 4, 1), (3, 15, 4, 1)]),
    fish_spawner("Venomfin", 18.5, -6, "Venomfin", [(1, 25, 6, 1), (3, 15, 6, 1), (3, 15, 6, 1)]),
    fish_spawner("Tuna", 19.5, -2, "Tuna", [(1, 32, 6, 1), (3, 20, 6, 1), (8, 8, 6, 2)]),
    fish_spawner("Barracuda", -20.5, 0, "Barracuda", [(0, 30, 4, 1), (1, 26, 4, 1), (6, 9, 4, 2)]),
    school("SardineSchools", -19.5, -4, "Sardine", 6, 6, timed=(5, 1, 14)),
    school("NeonTetraSchools", 18.5, -7, "NeonTetra", 5, 6, timed=(4, 1, 18)),
    school("BlueTangSchools", -19.5, -8, "BlueTang", 4, 5,
           balance=[(0, 12, 5, 1), (0, 16, 5, 1), (0, 18, 5, 1)]),
])
write(os.path.join(A, "Resources/Prefaps/Stages/Game_4.json"), g4)

bubble = {"_rateSpawn": 1, "_TimeDurationMin": 15, "_TimeDurationMax": 21, "_MoveDistanceMin": 17, "_MoveDistanceMax": 18}
def b(**kw):
    d = dict(bubble); d.update(kw); return d
game4 = {"objects": [
    camera("#0E4F6BFF"),
    background("SunnyShoals", "#FFFFFFFF"),
    {"prefab": "Prefaps/Stages/Game_4", "overrides": {"GameManager": {"_playerController": "/PlayerRoot/Player:PlayerController"}}},
    player(95, mermaid=True),
    {"name": "Sea", "children": [
        {"prefab": "Prefaps/Spawners/StarFish", "name": "SinkingStarFish", "transform": pos(0, 6),
         "overrides": {"SpawnStarFish": {"_isMoveToBottom": True, "_minTimeSpawn": 5, "_maxTimeSpawn": 9, "_maxQuantiy": 10,
                                         "_spawnPointList": [[-15, 0, 0], [-10, 0, 0], [-5, 0, 0], [0, 0, 0], [5, 0, 0],
                                                             [10, 0, 0], [15, 0, 0]],
                                         "_timeFrom": 5, "_timeTo": 8, "_distanceFrom": 12.5, "_distanceTo": 14}}},
        drifting("StunBubbles", -15, -11, "StunBubble", b(_minTimeSpawn=12, _maxTimeSpawn=18, _rangeSpawn=30, _maxQuantiy=8)),
        drifting("SpeedBubbles", -14, -11, "SpeedUp", b(_minTimeSpawn=9, _maxTimeSpawn=14, _rangeSpawn=28, _maxQuantiy=10)),
        drifting("FuryBubbles", -12, -11, "FuryBubble", b(_minTimeSpawn=16, _maxTimeSpawn=24, _rangeSpawn=24, _maxQuantiy=6)),
        drifting("ShieldBubbles", -13, -11, "ShieldBubble", b(_minTimeSpawn=13, _maxTimeSpawn=19, _rangeSpawn=26, _maxQuantiy=8)),
    ]},
    {"prefab": "Prefaps/Mermaid", "name": "Mermaid", "transform": pos(-23, 1.5),
     "overrides": {"MermaidMove": {"_toPosition": [23, 1.5, 0], "_moveSpeed": [4, 0, 0], "_totalPearl": 10,
                                   "_durationSpawnPearl": 0.9}}},
]}
write(os.path.join(A, "Scenes/Game_4.json"), game4)

