"""The stage table (tools/stages/stages.txt) read into plain records, with the catalogue of what a line may
name: the species, the sea looks and their tints, and the goal table of the bonus stages.

Both the stage writer (make_stages.py) and the menu scenes (tools/scenes/menu_scenes.py, for the stage
select's previews) read the table through this module, so a stage's look and fish are written in one place.
Standard library only.
"""

import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(HERE, "stages.txt")

MAX_STAGE = 40

SMALL, NORMAL, BIG, MONSTER = 0, 1, 2, 3
SIZE_NAMES = ["Small", "Normal", "Big", "Monster"]


class Species:
    def __init__(self, key, prefab, size, hunter=False, flees=False, puffer=False, poison=False, school=False,
                 band="mid"):
        self.key = key
        self.prefab = prefab          # Prefaps/Fish/<prefab>; the art under Sprites/Fish/<prefab>/
        self.size = size
        self.hunter = hunter          # has a mouth: eats smaller fish and a smaller player
        self.flees = flees
        self.puffer = puffer
        self.poison = poison
        self.school = school          # swims in schools when the table does not say otherwise
        self.band = band              # where in the water it lives: "high", "mid", "low" or "all"

    @property
    def icon(self):
        return "Sprites/Fish/%s/Move_0" % self.prefab

    def drawn_size(self):
        """The size of the fish's pictures in pixels, as the art generator draws them: a canvas as wide as
        its size class, `aspect` (default 0.7) of that high."""
        width = CANVAS_WIDTHS[self.size]
        return width, int(round(width * fish_aspect(self.prefab)))


CANVAS_WIDTHS = [160, 224, 320, 448]
FISH_DIR = os.path.join(HERE, "..", "..", "assets", "fish")


def fish_aspect(name):
    for file in sorted(os.listdir(FISH_DIR)):
        if not file.endswith(".fish"):
            continue
        with open(os.path.join(FISH_DIR, file), encoding="utf-8") as f:
            settings = dict(l.split("=", 1) for l in f.read().splitlines() if "=" in l and not l.startswith("#"))
        settings = {k.strip(): v.strip() for k, v in settings.items()}
        if settings.get("name") == name:
            return float(settings.get("aspect", "0.7"))
    raise TableError("no species file in assets/fish names '%s'" % name)


SPECIES = {s.key: s for s in [
    Species("minnow", "Minnow", SMALL, flees=True, band="high"),
    Species("tetra", "NeonTetra", SMALL, school=True, band="mid"),
    Species("sardine", "Sardine", SMALL, band="high"),
    Species("tang", "BlueTang", SMALL, flees=True, band="mid"),
    Species("clown", "Clownfish", SMALL, band="low"),
    Species("angel", "Angelfish", NORMAL, hunter=True, band="mid"),
    Species("butterfly", "Butterflyfish", NORMAL, flees=True, band="low"),
    Species("parrot", "Parrotfish", NORMAL, flees=True, band="low"),
    Species("puffer", "Pufferfish", NORMAL, puffer=True, band="low"),
    Species("venom", "Venomfin", NORMAL, poison=True, band="mid"),
    Species("grouper", "Grouper", BIG, hunter=True, band="low"),
    Species("tuna", "Tuna", BIG, hunter=True, band="high"),
    Species("barracuda", "Barracuda", BIG, hunter=True, band="mid"),
    Species("lion", "Lionfish", BIG, hunter=True, poison=True, band="low"),
    Species("anchovy", "Anchovy", SMALL, school=True, band="high"),
    Species("damsel", "Damselfish", SMALL, flees=True, band="mid"),
    Species("cardinal", "Cardinalfish", SMALL, band="low"),
    Species("wrasse", "Wrasse", NORMAL, flees=True, band="mid"),
    Species("trigger", "Triggerfish", NORMAL, hunter=True, band="low"),
    Species("mahi", "Mahi", BIG, hunter=True, band="high"),
    Species("snapper", "Snapper", BIG, hunter=True, band="low"),
    Species("shark", "Shark", MONSTER, hunter=True, band="all"),
    Species("orca", "Orca", MONSTER, hunter=True, band="all"),
    Species("angler", "Anglerfish", MONSTER, hunter=True, band="low"),
]}


class Look:
    """A sea look: the four layers' pictures and the colour behind them."""

    def __init__(self, key, name, water):
        self.key = key
        self.name = name    # Sprites/Backgrounds/<name>_<Layer>; "" for the first sea's own pictures
        self.water = water  # the camera's colour, seen where no picture is

    def sprite(self, layer):
        if not self.name:
            return "Sprites/Backgrounds/" + layer
        return "Sprites/Backgrounds/%s_%s" % (self.name, layer)

    @property
    def preview(self):
        """The stage select's picture of this look (drawn by tools/stages/backgrounds.py)."""
        return "Sprites/UI/Previews/" + self.key


# The pictures of every look but the first and the last two are drawn by tools/stages/backgrounds.py.
LOOKS = {l.key: l for l in [
    Look("reef", "", "#0A3550FF"),
    Look("coral", "CoralGarden", "#0E4D7AFF"),
    Look("rocks", "RockyArch", "#10324FFF"),
    Look("meadow", "SeagrassMeadow", "#1D5F5AFF"),
    Look("wreck", "Shipwreck", "#12302EFF"),
    Look("twilight", "TwilightSlope", "#0C1030FF"),
    Look("abyss", "Abyss", "#02040CFF"),
    Look("ember", "EmberVents", "#120708FF"),
    Look("ice", "IceShelf", "#2F6F8FFF"),
    # Drawn with their stages (3 and 4).
    Look("kelp", "KelpGarden", "#0C3A33FF"),
    Look("shoals", "SunnyShoals", "#0E4F6BFF"),
]}

# Tints laid over a look's Far, Mid and Near layers: the time of day or the mood of the water.
TINTS = {
    "day": ("#FFFFFFFF", "#FFFFFFFF", "#FFFFFFFF"),
    "dawn": ("#FFE3D1FF", "#FFEBDDFF", "#FFF3EAFF"),
    "gold": ("#FFEFC0FF", "#FFF3CFFF", "#FFF8E2FF"),
    "rose": ("#FFD3E4FF", "#FFDDEAFF", "#FFE9F1FF"),
    "dusk": ("#D5C6FFFF", "#E0D4FFFF", "#ECE5FFFF"),
    "night": ("#9AAAD9FF", "#A8B6E2FF", "#BAC6EAFF"),
    "murky": ("#CDE4C4FF", "#D7EBCFFF", "#E3F1DCFF"),
    "lilac": ("#E9DDFFFF", "#F1E6FFFF", "#FFE6F2FF"),
    "pale": ("#D8F4FFFF", "#E6FFF4FF", "#FFF2E0FF"),
    "blue": ("#CFE3FFFF", "#D9ECFFFF", "#E8F0FFFF"),
}

# The bonus stages: what counts, how many, in how many seconds.
BONUS_GOALS = {
    2: ("EatFish", 38, 60), 8: ("EataStarFish", 40, 70), 13: ("EatFish", 40, 60), 16: ("EatFish", 54, 60),
    20: ("EatPearl", 6, 30), 24: ("EatFish", 48, 70), 28: ("EatFish", 25, 45), 32: ("EatPearl", 16, 45),
    36: ("EatFish", 60, 45), 39: ("EataStarFish", 40, 90),
}
FOUR_KIND_STAGES = {25, 30}

# The music each stage plays (the stage manager picks it by the stage number; the table says it too, so a
# look can be chosen to suit its music).
MUSIC_2 = {6, 7, 11, 14, 18, 22, 26, 29}
MUSIC_3 = {3, 5, 10, 12, 17, 23, 27, 30}
MUSIC_BONUS = {2, 8, 13, 16, 20, 24, 28, 32}


def music_of(stage):
    if stage in MUSIC_2:
        return "BGM_Game_2"
    if stage in MUSIC_3:
        return "BGM_Game_3"
    if stage in MUSIC_BONUS:
        return "BGM_BonusStage"
    return "BGM_Game_1"


def experience_factor(stage):
    if stage <= 8:
        return 1.0
    if stage <= 16:
        return 0.9
    if stage <= 20:
        return 0.85
    if stage <= 30:
        return 0.75
    if stage <= 36:
        return 0.7
    return 0.6


def hunters_per_range(stage):
    """How many of a bigger hunting kind (per unit of its weight) swim in each range of the growth bar the
    player is smaller than it in: few while the player learns to see them, more as the stages go on."""
    return 1.0 if stage <= 30 else 1.5


class TableError(Exception):
    pass


class FishEntry:
    def __init__(self, species, weight=1.0, school=None):
        self.species = species
        self.weight = weight
        self.school = species.school if school is None else school


class Stage:
    """One line of the table."""

    def __init__(self, number):
        self.number = number
        self.hand = False         # the scene is made by hand; the writer leaves it alone
        self.look = None
        self.tint = "day"
        self.skin = 1
        self.exp = 0
        self.start = SMALL        # the player's size when the stage starts
        self.fish = []            # FishEntry, in the table's order
        self.hub = []             # the growth bar's fish, one per slot; from the fish when not given
        self.pace = 1.0           # how quickly the sea refills (> 1 quicker)
        self.plenty = 1.0         # how much food there is beyond what growing needs
        self.hazards = {}         # token -> value, see stages.txt

    @property
    def bonus(self):
        return BONUS_GOALS.get(self.number)

    def species_of_size(self, size):
        return [e for e in self.fish if e.species.size == size]

    def hub_species(self):
        """The fish the growth bar shows: the first small, normal and big kind of the stage (and a fourth
        kind on the stages that show one)."""
        if self.hub:
            return list(self.hub)
        out = []
        for size in (SMALL, NORMAL, BIG):
            kinds = self.species_of_size(size)
            if kinds:
                out.append(kinds[0].species)
        if self.number in FOUR_KIND_STAGES:
            used = {s.key for s in out}
            rest = [e.species for e in self.fish if e.species.key not in used and e.species.size != MONSTER]
            if rest:
                out.append(rest[0])
        return out


_TOKEN = re.compile(r"^([a-z_]+)=(.*)$")


def _number(text, where, kind=float):
    try:
        return kind(text)
    except ValueError:
        raise TableError("%s: '%s' is not a number" % (where, text))


def _species(key, where):
    s = SPECIES.get(key)
    if s is None:
        raise TableError("%s: no species '%s' (known: %s)" % (where, key, ", ".join(sorted(SPECIES))))
    return s


def _school_mark(text):
    """'tetra*' -> (True, 'tetra'), 'tetra-' -> (False, 'tetra'), 'tetra' -> (None, 'tetra')."""
    if text.endswith("*"):
        return True, text[:-1]
    if text.endswith("-"):
        return False, text[:-1]
    return None, text


def _fish_list(text, where):
    out = []
    for part in text.split(","):
        part = part.strip()
        if not part:
            continue
        weight = 1.0
        if ":" in part:
            part, w = part.split(":", 1)
            school, w = _school_mark(w)
            weight = _number(w, where)
            if school is None:
                school, part = _school_mark(part)
        else:
            school, part = _school_mark(part)
        out.append(FishEntry(_species(part, where), weight, school))
    return out


HAZARD_TOKENS = {"mines", "drift_mines", "jelly", "cross", "roam", "oysters", "mermaid", "stars", "sink",
                 "stun", "speed", "fury", "shield"}


def parse(text, source="stages.txt"):
    stages = {}
    for lineno, raw in enumerate(text.splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        where = "%s:%d" % (source, lineno)
        words = line.split()
        n = _number(words[0], where, int)
        if not 1 <= n <= MAX_STAGE:
            raise TableError("%s: stage %d is outside 1..%d" % (where, n, MAX_STAGE))
        if n in stages:
            raise TableError("%s: stage %d is in the table twice" % (where, n))
        st = Stage(n)
        for word in words[1:]:
            if word == "hand":
                st.hand = True
                continue
            if word == "mermaid":
                st.hazards["mermaid"] = True
                continue
            m = _TOKEN.match(word)
            if not m:
                raise TableError("%s: cannot read '%s' (expected name=value)" % (where, word))
            key, value = m.groups()
            if key == "look":
                look, _, tint = value.partition("/")
                if look not in LOOKS:
                    raise TableError("%s: no look '%s' (known: %s)" % (where, look, ", ".join(sorted(LOOKS))))
                st.look = LOOKS[look]
                if tint:
                    if tint not in TINTS:
                        raise TableError("%s: no tint '%s' (known: %s)" % (where, tint, ", ".join(sorted(TINTS))))
                    st.tint = tint
            elif key == "skin":
                st.skin = _number(value, where, int)
                if st.skin not in (1, 2, 3):
                    raise TableError("%s: skin %d is not 1, 2 or 3" % (where, st.skin))
            elif key == "exp":
                st.exp = _number(value, where)
            elif key == "start":
                names = [s.lower() for s in SIZE_NAMES[:3]]
                if value not in names:
                    raise TableError("%s: start must be small, normal or big, got '%s'" % (where, value))
                st.start = names.index(value)
            elif key == "fish":
                st.fish = _fish_list(value, where)
            elif key == "hub":
                st.hub = [_species(k.strip(), where) for k in value.split(",") if k.strip()]
            elif key == "pace":
                st.pace = _number(value, where)
            elif key == "plenty":
                st.plenty = _number(value, where)
            elif key in HAZARD_TOKENS:
                st.hazards[key] = _hazard(key, value, where)
            else:
                raise TableError("%s: unknown setting '%s'" % (where, key))
        if st.look is None:
            raise TableError("%s: stage %d has no look=" % (where, n))
        if not st.hand:
            if st.exp <= 0:
                raise TableError("%s: stage %d needs exp= (the experience that clears it)" % (where, n))
            if not st.fish:
                raise TableError("%s: stage %d has no fish=" % (where, n))
            if not st.species_of_size(SMALL) and st.start == SMALL:
                raise TableError("%s: stage %d starts small but has no small fish to eat" % (where, n))
        stages[n] = st
    missing = [n for n in range(1, MAX_STAGE + 1) if n not in stages]
    if missing:
        raise TableError("%s: no line for stage %s" % (source, ", ".join(map(str, missing))))
    return [stages[n] for n in range(1, MAX_STAGE + 1)]


def _hazard(key, value, where):
    """cross=shark:20-30, roam=angler:3, jelly=3:8-12, the rest a number."""
    if key in ("cross", "roam"):
        kind, _, rest = value.partition(":")
        s = _species(kind, where)
        if s.size != MONSTER:
            raise TableError("%s: %s= takes a monster, '%s' is not one" % (where, key, kind))
        if key == "cross":
            lo, _, hi = rest.partition("-")
            lo = _number(lo, where)
            hi = _number(hi or lo, where)
            if hi < lo:
                raise TableError("%s: cross= wants the shorter time first" % where)
            return (s, lo, hi)
        return (s, _number(rest or "1", where, int))
    if key == "jelly":
        rate, _, times = value.partition(":")
        lo, _, hi = (times or "8-12").partition("-")
        return (_number(rate, where, int), _number(lo, where), _number(hi or lo, where))
    return _number(value, where)


def load(path=TABLE):
    with open(path, encoding="utf-8") as f:
        return parse(f.read(), os.path.basename(path))
