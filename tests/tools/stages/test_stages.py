"""The stage table and the stages written from it: the table's faults are reported with their line, and
every written stage holds what its goal needs (the food for the growth it asks for, or what a bonus stage
counts), keeps its mines off the player's drop-in, and looks unlike its neighbours."""

import json
import math
import os
import sys
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "stages"))
import make_stages  # noqa: E402
import stagetable as T  # noqa: E402

ASSETS = os.path.join(ROOT, "assets")


def table_with(line5):
    lines = ["%d hand look=reef fish=minnow" % n for n in range(1, 41)]
    lines[4] = line5
    return "\n".join(lines) + "\n"


class TableFaults(unittest.TestCase):
    def test_a_faulty_line_is_refused_with_its_line_and_reason(self):
        cases = [
            ("5 look=reef exp=70 fish=clown,wahoo", "stages.txt:5: no species 'wahoo'"),
            ("5 look=sandbar exp=70 fish=clown", "no look 'sandbar'"),
            ("5 look=reef/foggy exp=70 fish=clown", "no tint 'foggy'"),
            ("5 look=reef fish=clown", "needs exp="),
            ("5 look=reef exp=70", "has no fish="),
            ("5 look=reef exp=70 fish=angel,grouper", "no small fish"),
            ("5 look=reef exp=70 fish=clown roam=tuna:1", "takes a monster"),
            ("5 look=reef exp=70 fish=clown cross=shark:14-9", "shorter time first"),
            ("5 look=reef exp=seventy fish=clown", "'seventy' is not a number"),
            ("5 look=reef exp=70 fish=clown sparkle=3", "unknown setting 'sparkle'"),
            ("5 look=reef exp=70 fish=clown skin=4", "skin 4"),
            ("5 exp=70 fish=clown", "has no look="),
            ("4 hand look=reef fish=minnow", "stage 4 is in the table twice"),
            ("41 hand look=reef fish=minnow", "outside 1..40"),
        ]
        for line, message in cases:
            with self.subTest(line=line):
                with self.assertRaises(T.TableError) as caught:
                    T.parse(table_with(line))
                self.assertIn(message, str(caught.exception))

    def test_every_stage_needs_a_line(self):
        text = "\n".join("%d hand look=reef fish=minnow" % n for n in range(1, 41) if n != 17)
        with self.assertRaises(T.TableError) as caught:
            T.parse(text)
        self.assertIn("no line for stage 17", str(caught.exception))

    def test_school_marks_and_weights_read_in_either_order(self):
        st = T.parse(table_with("5 look=reef exp=70 fish=tetra*:2,clown:3*,minnow-,tetra-:0.5"))[4]
        got = [(e.species.key, e.weight, e.school) for e in st.fish]
        self.assertEqual(got, [("tetra", 2.0, True), ("clown", 3.0, True), ("minnow", 1.0, False),
                               ("tetra", 0.5, False)])


# ---- the stages as written --------------------------------------------------------------------------

def load_json(relative):
    with open(os.path.join(ASSETS, relative), encoding="utf-8") as f:
        return json.load(f)


def fish_size(prefab):
    for c in load_json("Resources/%s.json" % prefab)["components"]:
        if c["type"] == "Fish":
            return T.SIZE_NAMES.index(c["_fishSize"])
    raise AssertionError(prefab + " has no Fish")


def expanded(node):
    """A node with the stage and spawner prefabs it instances laid out in place (their root components
    overridden as the instance says), so their spawners are seen; fish and item prefabs stay instances."""
    prefab = node.get("prefab", "")
    if prefab.startswith(("Prefaps/Stages/", "Prefaps/Spawners/")):
        base = load_json("Resources/%s.json" % prefab)
        merged = dict(base)
        merged["name"] = node.get("name", base.get("name"))
        overrides = node.get("overrides", {})
        merged["components"] = [dict(c, **overrides.get(c["type"], {})) for c in base.get("components", [])]
        merged["children"] = base.get("children", []) + node.get("children", [])
        node = merged
    out = dict(node)
    out["children"] = [expanded(c) for c in node.get("children", [])]
    return out


def walk(node, out):
    out.append(node)
    for c in node.get("children", []):
        walk(c, out)
    return out


def template_prefab(spawner, field):
    """The fish prefab a spawner copies: its Templates child's instance."""
    ref = spawner[field].split(":")[0]
    parts = ref.split("/")
    here = spawner["_node"]
    for p in parts[:-1]:
        here = next(c for c in here.get("children", []) if c.get("name") == p)
    leaf = next(c for c in here.get("children", []) if c.get("name") == parts[-1] or
                c.get("prefab", "").endswith("/" + parts[-1]))
    return leaf["prefab"]


def spawners(scene):
    out = []
    for root in scene["objects"]:
        for n in walk(expanded(root), []):
            for c in n.get("components", []):
                c = dict(c)
                c["_node"] = n
                out.append(c)
    return out


def supply(scene):
    """Fish a stage can produce: per size, per balance record (cumulative totals), and schools' fish."""
    per_record = {s: [0, 0, 0] for s in range(4)}
    schools = {s: 0 for s in range(4)}
    for c in spawners(scene):
        if c["type"] == "SpawnFish":
            size = fish_size(template_prefab(c, "_fishPrefap"))
            records = c["_listBalance"]
            for i in range(3):
                r = records[min(i, len(records) - 1)]
                per_record[size][i] += r["TotalQuantity"]
        elif c["type"] == "SpawnSchoolFish":
            size = fish_size(template_prefab(c, "_fishPrefap"))
            schools[size] += c["_maxQuantity"] * c["_numberOfFishSchool"]
    return per_record, schools


def exp_of(stage, fish, player):
    return T.experience_factor(stage) * make_stages.BASE_EXP[fish] / (1 if fish == player else 2)


class WrittenStages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.stages = T.load()

    def scene(self, st):
        return load_json("Scenes/Game_%d.json" % st.number)

    def test_every_growing_stage_holds_the_food_for_the_growth_it_asks_for(self):
        """Each range of the growth bar can be filled with what the stage brings while the player is in it
        (schools counted in the first range they can be eaten in), at the experience each meal is worth."""
        for st in self.stages:
            if st.hand or st.bonus:
                continue
            with self.subTest(stage=st.number):
                per_record, schools = supply(self.scene(st))
                for index, lo, hi, size in make_stages.growth_ranges(st):
                    fish = 0.0
                    for s in range(size + 1):
                        before = per_record[s][index - 1] if index else 0
                        fish += (per_record[s][index] - before) * exp_of(st.number, s, size)
                        if s == size or (index == 0 and s <= size):
                            fish += schools[s] * exp_of(st.number, s, size) if index == min(s, 2) else 0
                    self.assertGreaterEqual(fish, (hi - lo) * 1.2,
                                            "growth %g..%g at size %s" % (lo, hi, T.SIZE_NAMES[size]))

    def test_every_bonus_stage_holds_more_than_its_goal_counts(self):
        for st in self.stages:
            if not st.bonus:
                continue
            kind, required, _ = st.bonus
            with self.subTest(stage=st.number, goal=kind):
                scene = self.scene(st)
                if kind == "EatFish":
                    per_record, schools = supply(scene)
                    edible = sum(per_record[s][0] + schools[s] for s in range(st.start + 1))
                    self.assertGreaterEqual(edible, math.ceil(required * 1.25))
                elif kind == "EataStarFish":
                    stars = sum(c["_maxQuantiy"] for c in spawners(scene) if c["type"] == "SpawnStarFish"
                                and "StarFish" in json.dumps(c["_node"]))
                    self.assertGreaterEqual(stars, math.ceil(required * 1.25))
                else:
                    oysters = [n for root in scene["objects"] for n in walk(root, [])
                               if n.get("prefab") == "Prefaps/Items/Oyster"]
                    self.assertGreaterEqual(len(oysters) * 2, required)

    def test_every_spawner_names_a_record_for_each_player_size(self):
        for st in self.stages:
            if st.hand:
                continue
            for c in spawners(self.scene(st)):
                if c["type"] == "SpawnFish":
                    with self.subTest(stage=st.number, spawner=c["_node"]["name"]):
                        self.assertEqual(len(c["_listBalance"]), 3)
                        totals = [r["TotalQuantity"] for r in c["_listBalance"]]
                        self.assertEqual(totals, sorted(totals), "totals are cumulative")

    def test_a_player_that_starts_grown_is_never_shrunk_by_growing(self):
        """Growing steps through Normal at 25 whatever the size at the start, so a fish that starts big must
        not grow at all; one that starts at Normal grows on to Big."""
        checked = 0
        for st in self.stages:
            if st.hand or st.start == T.SMALL:
                continue
            player = next(n for root in self.scene(st)["objects"] for n in walk(root, [])
                          if n.get("prefab", "").startswith("Prefaps/Player/"))
            settings = player["overrides"]["PlayerController"]
            with self.subTest(stage=st.number):
                self.assertEqual(settings["_playerSize"], T.SIZE_NAMES[st.start])
                self.assertEqual(settings.get("_shouldGrowUp", True), st.start != T.BIG)
                checked += 1
        self.assertGreater(checked, 0)

    def test_no_mine_waits_where_the_player_drops_in(self):
        for st in self.stages:
            if st.hand:
                continue
            for root in self.scene(st)["objects"]:
                for n in walk(root, []):
                    if n.get("prefab") == "Prefaps/Items/Mine" and "transform" in n:
                        x, y = n["transform"]["position"][:2]
                        with self.subTest(stage=st.number, mine=n["name"]):
                            self.assertFalse(abs(x) < 3.5 and y > -3.0, (x, y))

    def test_neighbouring_stages_look_and_feed_differently(self):
        for a, b in zip(self.stages, self.stages[1:]):
            with self.subTest(stages=(a.number, b.number)):
                self.assertNotEqual((a.look.key, a.tint), (b.look.key, b.tint))
                self.assertNotEqual([s.key for s in a.hub_species()], [s.key for s in b.hub_species()])


if __name__ == "__main__":
    unittest.main()
