#!/usr/bin/env python3
"""Writes the menu scenes and their resources: the title ("Title"), the stage select ("SelectScene"),
the shop inside the global interface ("UIGlobal", whose other parts belong to the services and are kept as
they are) and the prefabs the menus share.

The JSON files under assets/ are what the game loads; this script is where their layout is kept. Edit the
layout here and run it again (python3 tools/scenes/menu_scenes.py) rather than editing the files by hand.
It needs nothing beyond the standard library, and it writes the same bytes on every run; with --check it
writes nothing and fails when a file is not what it would write (the tests run it so).

Units are interface units of the 750-unit-high virtual screen (1334 x 750 at 16:9); y is up.

Every text a player reads is a key of the localisation table (assets/Resources/Localization.txt), so it
shows in the language being played; only numbers and symbols are written as plain text. The script stops
with a message when a key it writes is not in the table.
"""

import csv
import json
import os
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")

# The stages' looks, fish and hazards, for the stage select's previews.
sys.path.insert(0, os.path.join(ROOT, "tools", "stages"))
import stagetable  # noqa: E402

MAX_STAGE = 40
BONUS_STAGES = {2, 8, 13, 16, 20, 24, 28, 32, 36, 39}


# ---- the localisation table -----------------------------------------------------------------------

def table_keys():
    path = os.path.join(ASSETS, "Resources", "Localization.txt")
    with open(path, encoding="utf-8", newline="") as f:
        rows = list(csv.reader(f))
    return {row[0] for row in rows[1:] if row}


TABLE_KEYS = table_keys()


def key_of(key):
    if key not in TABLE_KEYS:
        sys.exit("menu_scenes.py: the key '%s' is not in assets/Resources/Localization.txt" % key)
    return key


# ---- building blocks ------------------------------------------------------------------------------

def node(name, pos=None, components=None, children=None, active=None, scale=None):
    n = {"name": name}
    if active is not None:
        n["active"] = active
    t = {}
    if pos is not None:
        t["position"] = list(pos)
    if scale is not None:
        t["scale"] = list(scale)
    if t:
        n["transform"] = t
    if components:
        n["components"] = components
    if children:
        n["children"] = children
    return n


def sprite(path, w, h, depth=0, touch=False, color=None, **extra):
    c = {"type": "UISprite", "width": w, "height": h, "depth": depth}
    if path:
        c["sprite"] = "Sprites/" + path
    if touch:
        c["raycastTarget"] = True
    if color:
        c["color"] = color
    c.update(extra)
    return c


def label(key, size, w, h, depth, color=None, outline=True, align=None, overflow=None, args=None, text=None):
    """A label showing the table's text for `key` (its placeholders filled from `args`), or, with no key,
    a plain `text` of numbers and symbols."""
    c = {"type": "UILabel"}
    if key:
        c["key"] = key_of(key)
        if args:
            c["keyArguments"] = [str(a) for a in args]
    else:
        c["text"] = text or ""
    c.update({"fontSize": size, "width": w, "height": h, "depth": depth})
    if color:
        c["color"] = color
    if outline:
        c["effectStyle"] = "Outline"
        c["effectColor"] = "#0B2545FF"
    if align:
        c["alignment"] = align
    if overflow:
        c["overflow"] = overflow
    return c


def bind(target, method, *args):
    b = {"target": target, "method": method}
    if args:
        b["arguments"] = list(args)
    return b


def button(*bindings, scale=0.94):
    return {"type": "UIButton", "pressedScale": [scale, scale, 1], "onClick": list(bindings)}


def nav(starts=False, **neighbours):
    c = {"type": "UIKeyNavigation"}
    if starts:
        c["startsSelected"] = True
    for side, target in neighbours.items():
        c[side] = target
    return c


def back_key(target, method):
    """What the back key (Escape) does while this object is enabled: the newest such panel acts first."""
    return {"type": "BackButtonHandle", "Event": [bind(target, method)]}


def anchor(side):
    return {"type": "UIAnchor", "side": side}


def notch(kind="RaiseDownForTopAnchor", factor=1):
    c = {"type": "IphoneXSupport", "_supportType": kind}
    if factor != 1:
        c["_factorForIPhoneX"] = factor
    return c


def backdrop(alpha_hex="B4"):
    # Covers the whole screen, at every shape, and takes the taps meant for what lies below.
    return node("Backdrop", components=[sprite(None, 2600, 800, depth=0, touch=True, color="#000814" + alpha_hex)])


def frame(w, h, depth=1):
    return node("Frame", components=[sprite("UI/PanelFrame", w, h, depth=depth, spriteType="Sliced",
                                            border=[48, 48, 48, 48])])


def title_text(key, y, depth=4, size=56):
    return node("Title", (0, y), [label(key, size, 560, size + 12, depth)])


def world_backdrop():
    """The sea behind a menu: the stage background and a fixed camera."""
    return [
        node("Main Camera", (0, 0, -10), [
            {"type": "Camera", "orthographicSize": 5, "backgroundColor": "#0A3550FF"},
        ]),
        {"prefab": "Prefaps/Stages/Background"},
    ]


# With --check nothing is written: the files that differ from what would be written are listed here.
CHECK = "--check" in sys.argv[1:]
STALE = []


def write(relative, data):
    path = os.path.join(ASSETS, relative)
    text = json.dumps(data, indent=1, ensure_ascii=False) + "\n"
    if CHECK:
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                old = f.read()
        if old != text:
            STALE.append(relative)
        return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


# ---- the title ------------------------------------------------------------------------------------

def title_fish(species, count, y, every, template_overrides=None):
    overrides = {"Fish": {"_forTitle": True}}
    if template_overrides:
        overrides.update(template_overrides)
    return node("Spawn_" + species, (10, y), [
        {"type": "TitleSpawnFish", "_fishPrefap": "Template:Fish", "_totalQuantity": count,
         "_timeSpawn": every, "_rangeSpawn": 3.5, "_rateSpawn": 1,
         "_limitLeft": "/Limits/Left", "_limitRight": "/Limits/Right",
         "_limiTop": "/Limits/Top", "_limitBottom": "/Limits/Bottom"},
    ], [{"prefab": "Prefaps/Fish/" + species, "name": "Template", "active": False, "overrides": overrides}])


def toggle(name, x, icon, caption, manager, method):
    return node(name, (x, 0), [
        sprite("UI/ToggleOff", 150, 78, depth=3, touch=True),
        {"type": "UIToggle", "checkmark": "On:UISprite", "onChange": [bind(manager, method)]},
        nav(starts=(name == "MusicToggle")),
    ], [
        node("On", components=[sprite("UI/ToggleOn", 150, 78, depth=4)]),
        node("Icon", (0, 92), [sprite("UI/" + icon, 70, 70, depth=4)]),
        node("Caption", (0, -70), [label(caption, 30, 200, 40, 4)]),
    ])


def promotion_entry(name, picture, caption, args=None):
    return node(name, components=[
        sprite("UI/" + picture, 200, 120, depth=6, touch=True),
        {"type": "UIDragScrollView"},
        button(bind(".:CrossPromotionButton", "OnClick"), scale=0.97),
        {"type": "CrossPromotionButton", "_linkStoreAndroid": "com.finbite.game"},
        nav(),
    ], children=[
        node("Caption", (0, -78), [label(caption, 30, 250, 36, 7, args=args)]),
    ])


def title_scene():
    manager = "/UIRoot/TitleManager:TitleManager"
    option_panel = node("OptionPanel", active=False, components=[
        {"type": "UIPanel", "depth": 20},
        {"type": "PopupAnimation", "_BlackFrame": "Backdrop", "_Content": "Body"},
        back_key(manager, "CloseOptionTouched"),
    ], children=[
        backdrop(),
        node("Body", children=[
            frame(700, 430),
            title_text("MenuOptions", 148),
            node("Switches", (0, -42), children=[
                toggle("MusicToggle", -200, "IconMusic", "MenuMusic", manager, "MusicToggle"),
                toggle("SoundToggle", 0, "IconSound", "MenuSound", manager, "SoundToggle"),
                toggle("VibrateToggle", 200, "IconVibrate", "MenuVibrate", manager, "VibrateToggle"),
            ]),
            node("BtnClose", (318, 182), [
                sprite("UI/ButtonClose", 88, 88, depth=5, touch=True),
                button(bind(manager, "CloseOptionTouched")),
                nav(),
            ]),
        ]),
    ])

    promotion = node("MorePanel", (185, 142), [notch("ScaleDowniPad", 118)], children=[
        node("Frame", components=[sprite("UI/PanelFrame", 300, 262, depth=2, spriteType="Sliced",
                                         border=[48, 48, 48, 48])]),
        node("Caption", (0, 92), [label("MenuMore", 30, 270, 38, 4, color="#0B3A5CFF", outline=False)]),
        node("Carousel", (0, -8), [
            {"type": "UIPanel", "depth": 3, "clipping": "Clip", "baseClipRegion": [0, 0, 262, 196]},
            {"type": "UIScrollView", "movement": "Horizontal"},
        ], [
            node("Games", components=[
                {"type": "UIGrid", "arrangement": "Horizontal", "cellWidth": 270, "cellHeight": 196},
                {"type": "UICenterOnChild", "springStrength": 8},
                {"type": "CrossPromotionController", "CenterOnChild": ".:UICenterOnChild"},
            ], children=[
                promotion_entry("Reef", "StagePreview_Normal", "PromoStages", args=[MAX_STAGE]),
                promotion_entry("Bonus", "StagePreview_Bonus", "PromoBonus"),
                promotion_entry("Clock", "StagePreview_Attack", "MenuTimeAttack"),
            ]),
        ]),
    ])

    ui = node("UIRoot", components=[{"type": "UIRoot", "manualHeight": 750}], children=[
        node("Camera", components=[{"type": "UICamera"}]),
        node("TitleManager", components=[{
            "type": "TitleManager",
            "_optionPanel": "/UIRoot/OptionPanel",
            "_musicToggle": "/UIRoot/OptionPanel/Body/Switches/MusicToggle:UIToggle",
            "_soundToggle": "/UIRoot/OptionPanel/Body/Switches/SoundToggle:UIToggle",
            "_vibrateToggle": "/UIRoot/OptionPanel/Body/Switches/VibrateToggle:UIToggle",
            "_btnTimeAttack": "/UIRoot/PlayButtons/BtnTimeAttack:UISprite",
            "_lblClearAll": "/UIRoot/PlayButtons/ClearAll",
        }]),
        node("Logo", (0, 178), [
            sprite("UI/TitleLogo", 816, 240, depth=2),
            notch("ScaleDowniPad", 178),
            {"type": "TweenPosition", "from": [0, 170, 0], "to": [0, 188, 0], "duration": 2.4,
             "style": "PingPong", "ease": "InOutSine"},
        ]),
        node("PlayButtons", (0, -40), children=[
            node("BtnPlay", (-185, 0), [
                sprite("UI/ButtonPlay", 300, 116, depth=3, touch=True),
                button(bind(manager, "StartGameTouched")),
                nav(starts=True),
            ], [node("Caption", (0, -92), [label("MenuPlay", 40, 240, 50, 4)])]),
            node("BtnTimeAttack", (185, 0), [
                sprite("UI/ButtonTimeAttack", 300, 116, depth=3, touch=True),
                button(bind(manager, "TimeAttackTouched")),
                nav(),
            ], [node("Caption", (0, -92), [label("MenuTimeAttack", 40, 280, 50, 4)])]),
            node("ClearAll", (0, -160), [label("MenuClearAll", 28, 700, 36, 4)]),
        ]),
        node("TopRight", components=[anchor("TopRight"), notch()], children=[
            node("BtnOptions", (-72, -72), [
                sprite("UI/ButtonOptions", 100, 100, depth=3, touch=True),
                button(bind(manager, "GameOptionTouched")),
                nav(),
            ]),
            node("BtnRanking", (-190, -72), [
                {"type": "UIWidget", "width": 100, "height": 100, "raycastTarget": True},
                button(bind(manager, "RankingTouched")),
                nav(),
            ], [node("Icon", components=[sprite("UI/IconLeaderboard", 92, 79, depth=4)])]),
        ]),
        node("BottomLeft", components=[anchor("BottomLeft")], children=[promotion]),
        option_panel,
    ])

    objects = world_backdrop() + [
        node("Limits", children=[
            node("Left", (-10, 0)), node("Right", (10, 0)), node("Top", (0, 2.2)), node("Bottom", (0, -4.4)),
        ]),
        title_fish("Clownfish", 3, -3.5, 1.6),
        title_fish("NeonTetra", 5, -1.5, 1.1),
        title_fish("Butterflyfish", 2, -4.0, 2.3),
        title_fish("Angelfish", 2, -2.5, 2.9),
        ui,
    ]
    return {"objects": objects}


# ---- the stage select ----------------------------------------------------------------------------

GRID_COLUMNS = 8
GRID_DX = 132
GRID_DY = 104
GRID_Y = -14
MANAGER = "/UIRoot/SelectManager:SelectManager"


def stage_button_prefab():
    return node("StageButton", components=[
        sprite("UI/StageButtonUnlocked", 94, 100, depth=3, touch=True),
        button(bind(".:BtnSelectLevel", "OnClick")),
        {"type": "BtnSelectLevel", "_spriteSelect": "Cleared", "_spriteActive": "Active", "_spriteLock": "Lock",
         "_selectManager": None},
        nav(),
    ], children=[
        node("Active", active=False, components=[sprite("UI/StageActiveMark", 124, 124, depth=2)]),
        node("Cleared", active=False, components=[sprite("UI/StageButtonCleared", 94, 100, depth=4)]),
        node("Number", (0, -4), [label(None, 40, 84, 48, 5, text="1")]),
        node("Lock", active=False, components=[sprite("UI/StageButtonLocked", 94, 100, depth=6)]),
    ])


def stage_preview_prefab():
    # Each stage's copy gives the heading, the name and the hint their own keys.
    return node("StagePreview", active=False, children=[
        node("Heading", (0, 246), [label("StageHeading_1", 54, 500, 64, 4)]),
        node("Picture", (0, 82), [sprite("UI/StagePreview_Normal", 400, 240, depth=3)]),
        node("Name", (0, -70), [label("StageName_1", 42, 600, 50, 4, color="#0B3A5CFF", outline=False)]),
        node("Hint", (0, -112), [label("StageHint_1", 30, 640, 38, 4, color="#2A6F97FF", outline=False)]),
    ])


def stage_buttons():
    out = []
    for i in range(MAX_STAGE):
        stage = i + 1
        col, row = i % GRID_COLUMNS, i // GRID_COLUMNS
        x = (col - (GRID_COLUMNS - 1) / 2) * GRID_DX
        y = (2 - row) * GRID_DY
        b = {"prefab": "Prefaps/UI/StageButton", "name": "Stage_%d" % stage,
             "transform": {"position": [x, y]},
             "overrides": {"BtnSelectLevel": {"_levelIndex": stage, "_selectManager": MANAGER},
                           "Number:UILabel": {"text": str(stage)}}}  # a number: the same in every language
        if stage in BONUS_STAGES:
            b["children"] = [node("BonusBadge", (-34, 38), [sprite("UI/TimerIcon", 32, 36, depth=7)])]
        out.append(b)
    return out


def preview_cast(stage):
    """What the stage select lays over a stage's picture: its fish as the growth bar shows them, and a row of
    what waits in it (hazards, prizes, and what a bonus stage counts), each at its own picture's shape."""
    out = []
    goal = stage.bonus[0] if stage.bonus else None
    kinds = stage.hub_species()
    # The fish, in the upper part of the picture, smallest on the left.
    xs = {1: [0], 2: [-70, 70], 3: [-115, 0, 115], 4: [-135, -45, 45, 135]}[min(4, max(1, len(kinds)))] if kinds else []
    for i, (sp, x) in enumerate(zip(kinds, xs)):
        w, h = sp.drawn_size()
        k = 0.5 if len(kinds) < 4 else 0.4
        out.append(node("Fish_%d" % (i + 1), (x, 28 + (i % 2) * 14),
                        [sprite(sp.icon[len("Sprites/"):], int(w * k), int(h * k), depth=5)]))
    # The row along the floor: what counts first on a bonus stage, then the hazards, then the prizes.
    h = stage.hazards
    row = []
    if goal == "EataStarFish":
        row += [("Items/StarFish", 44, 44)] * 3
    elif goal == "EatPearl":
        row += [("Items/Oyster_Open", 50, 40), ("Items/PearlWhite", 26, 26), ("Items/PearlBlack", 26, 26)]
    for key, art in (("mines", ("Items/Mine", 34, 34)), ("drift_mines", ("Items/Mine", 34, 34)),
                     ("jelly", ("Items/JellyFish", 30, 40)), ("oysters", ("Items/Oyster_Open", 44, 35))):
        if key in h and art not in row:
            row.append(art)
    for key in ("cross", "roam"):
        if key in h:
            sp = h[key][0]
            w, hh = sp.drawn_size()
            art = (sp.icon[len("Sprites/"):], int(w * 0.17), int(hh * 0.17))
            if art not in row:
                row.append(art)
    if "mermaid" in h:
        row.append(("Mermaid/Swim_0", 62, 40))
    for key, art in (("stars", "Items/StarFish"), ("sink", "Items/StarFish"), ("stun", "Items/StunBubble"),
                     ("speed", "Items/SpeedUp"), ("fury", "Items/FuryBubble"), ("shield", "Items/ShieldBubble")):
        if key in h and (art, 30, 30) not in row and (art, 44, 44) not in row:
            row.append((art, 30, 30))
    step = 44
    x0 = -(len(row) - 1) * step / 2
    for i, (art, w, hh) in enumerate(row):
        out.append(node("Sign_%d" % (i + 1), (round(x0 + i * step, 1), -58), [sprite(art, w, hh, depth=6)]))
    if goal:
        out.append(node("Clock", (-166, 92), [sprite("UI/TimerIcon", 32, 36, depth=6)]))
    return node("Cast", (0, 82), children=out)


def stage_previews():
    out = []
    for st in stagetable.load():
        n = st.number
        out.append({"prefab": "Prefaps/UI/StagePreview", "name": "Preview_%d" % n,
                    "overrides": {"Heading:UILabel": {"text": "Stage %d" % n, "key": key_of("StageHeading_%d" % n)},
                                  "Picture:UISprite": {"sprite": st.look.preview},
                                  "Name:UILabel": {"key": key_of("StageName_%d" % n)},
                                  "Hint:UILabel": {"key": key_of("StageHint_%d" % n)}},
                    "children": [preview_cast(st)]})
    return out


def wide_button(name, pos, art, caption, binding, w=260, h=96, starts=False, caption_size=38):
    """A button with a caption (a key), or with none (None) where its art says what it does."""
    return node(name, pos, [
        sprite("UI/" + art, w, h, depth=5, touch=True),
        button(binding),
        nav(starts=starts),
    ], [node("Caption", (0, 2), [label(caption, caption_size, w - 40, caption_size + 10, 6)])])


def round_button(name, pos, art, binding, size=96, depth=5):
    return node(name, pos, [
        sprite("UI/" + art, size, size, depth=depth, touch=True),
        button(binding),
        nav(),
    ])


def play_popup():
    # The body shrinks on tablets, where the popup would otherwise reach the screen's sides.
    return node("PlayPopup", active=False, components=[
        {"type": "UIPanel", "depth": 20},
        {"type": "PlayPopup"},
        back_key(MANAGER, "ClosePlayPopup"),
    ], children=[
        backdrop(),
        node("Body", components=[notch("ScaleDowniPad", 0)], children=[
            frame(820, 640),
            node("Content", children=stage_previews()),
            node("TimeAdd", (0, -160), [
                label("NewTimeAdded", 32, 600, 40, 4, color="#E8590CFF", outline=False, args=[0, 0]),
            ]),
            wide_button("BtnPlay", (0, -240), "ButtonPlay", None, bind(MANAGER, "ContinueTouched"), w=250, h=96,
                        starts=True),
            round_button("BtnPrevious", (-340, 82), "ButtonPrev", bind(MANAGER, "PreviousStageTouched")),
            round_button("BtnNext", (340, 82), "ButtonNext", bind(MANAGER, "NextStageTouched")),
            round_button("BtnClose", (384, 292), "ButtonClose", bind(MANAGER, "ClosePlayPopup"), size=88),
        ]),
    ])


def reset_panel():
    return node("ResetPanel", active=False, components=[
        {"type": "UIPanel", "depth": 30},
        {"type": "PopupAnimation", "_BlackFrame": "Backdrop", "_Content": "Body"},
        back_key(MANAGER, "DecineResetTouched"),
    ], children=[
        backdrop(),
        # The popup pops the body; the fit inside it shrinks on tablets, so the two never fight over a scale.
        node("Body", children=[node("Fit", components=[notch("ScaleDowniPad", 0)], children=[
            frame(760, 400),
            title_text("ResetTitle", 128, size=50),
            node("Text", (0, 30), [label("ResetText", 32, 700, 84, 4, color="#0B3A5CFF", outline=False)]),
            wide_button("BtnAccept", (-150, -108), "Button", "MenuReset", bind(MANAGER, "AcceptResetTouched"),
                        w=240, h=88),
            wide_button("BtnDecline", (150, -108), "ButtonOrange", "ResetKeep", bind(MANAGER, "DecineResetTouched"),
                        w=240, h=88, starts=True),
        ])]),
    ])


def select_scene():
    mock_species = ["Clownfish", "Butterflyfish", "Angelfish", "Tuna"]
    mock = node("MockFish", (205, 46), children=[
        node("Tray", components=[sprite("UI/Button", 380, 72, depth=1, color="#0B2545A0")]),
    ] + [
        node("Fish_%d" % i, (-132 + 88 * i, 0), [sprite("Fish/%s/Move_0" % sp, 74, 52, depth=2, color="#06162BCC")])
        for i, sp in enumerate(mock_species)
    ])

    ui = node("UIRoot", components=[{"type": "UIRoot", "manualHeight": 750}], children=[
        node("Camera", components=[{"type": "UICamera"}]),
        node("SelectManager", components=[{
            "type": "SelectManager",
            "_playPopupPanel": "/UIRoot/PlayPopup:UIPanel",
            "_popupContent": "/UIRoot/PlayPopup/Body/Content",
            "_buttonsPreviousPage": None,
            "_buttonsNextPage": None,
            "_btnContinue": "/UIRoot/BottomRight/BtnContinue",
            "_lblCommingSoon": "/UIRoot/ComingSoon:UILabel",
            "_listMockFish": ["/UIRoot/BottomLeft/MockFish/Fish_%d:UISprite" % i for i in range(4)],
            "_lblTimeRemain": "/UIRoot/TimeRemain:UILabel",
            "_lblTimeAdd": "/UIRoot/PlayPopup/Body/TimeAdd:UILabel",
            "_btnResetData": "/UIRoot/BottomRight/BtnReset",
            "_panelResetData": "/UIRoot/ResetPanel",
        },
            # With no panel open, the back key leads home to the title.
            back_key(MANAGER, "BackToMenuTouched")]),
        node("Title", (0, 332), [label("MenuSelectStage", 52, 600, 62, 4)]),
        node("TimeRemain", (18, 288), [label("TotalTimeClock", 30, 420, 38, 4, color="#FFD84AFF", args=[0, 0])], [
            node("Icon", (-186, 2), [sprite("UI/TimerIcon", 32, 36, depth=5)]),
        ]),
        node("Grid", (0, GRID_Y), [notch("ScaleDowniPad", GRID_Y)], children=stage_buttons()),
        node("TopLeft", components=[anchor("TopLeft"), notch()], children=[
            round_button("BtnBack", (66, -62), "ButtonHome", bind(MANAGER, "BackToMenuTouched"), size=92),
        ]),
        node("TopRight", components=[anchor("TopRight"), notch()], children=[
            node("Coins", (-236, -62), children=[
                node("Back", (10, 0), [sprite("UI/Button", 196, 64, depth=2, color="#0B2545B0")]),
                node("Icon", (-62, 0), [sprite("UI/Coin", 54, 54, depth=4)]),
                node("Label", (30, 0), [label(None, 36, 110, 44, 4, align="Left", text="0"), {"type": "LabelCoin"}]),
            ]),
            node("BtnShop", (-70, -62), [
                sprite("UI/CoinPackSmall", 104, 91, depth=4, touch=True),
                button(bind(MANAGER, "ShopTouched")),
                nav(),
            ]),
        ]),
        node("BottomLeft", components=[anchor("BottomLeft")], children=[mock]),
        node("BottomRight", components=[anchor("BottomRight")], children=[
            wide_button("BtnContinue", (-150, 50), "ButtonPlay", None, bind(MANAGER, "ContinueSelecTouched"),
                        w=220, h=80),
            node("BtnReset", (-110, 58), [
                sprite("UI/ButtonRetry", 84, 84, depth=5, touch=True),
                button(bind(MANAGER, "ResetDataTouched")),
                nav(),
            ], [node("Caption", (-119, 0), [label("MenuReset", 32, 170, 40, 6)])]),
        ]),
        node("ComingSoon", (0, -330), [label("MenuComingSoon", 34, 600, 44, 4)]),
        play_popup(),
        reset_panel(),
    ])
    return {"objects": world_backdrop() + [ui]}


# ---- the global interface and its shop ------------------------------------------------------------

def ui_global():
    shop = node("Shop", active=False, components=[
        {"type": "UIPanel", "depth": 60},
        {"type": "UIShopManager", "_CoinRewardedVideoPos": "Body/Offer/CoinSpawn",
         "_BtnWatchVideo": "Body/BtnWatchVideo"},
        {"type": "UIAnimation", "_ListExcute": [
            {"DelayDuration": 0, "ListElem": ["Body/Ribbon:UIAnimationElement"]},
            {"DelayDuration": 0.06, "ListElem": ["Body/Offer:UIAnimationElement"]},
            {"DelayDuration": 0.06, "ListElem": ["Body/BtnWatchVideo:UIAnimationElement"]},
        ]},
        {"type": "PopupAnimation", "_BlackFrame": "Backdrop", "_Content": "Body"},
        {"type": "UICoinRewardAnimation", "_CoinPrefab": "CoinTemplate", "_SpawnPos": "Body/Offer/CoinSpawn",
         "_DesiredPos": "Body/CoinCounter/Icon", "ShouldClose": False},
        back_key(".:UIShopManager", "BackTouched"),
    ], children=[
        backdrop("C8"),
        node("Body", children=[
            frame(720, 520),
            node("Ribbon", (0, 262), [
                sprite("UI/ShopRibbon", 440, 118, depth=3),
                {"type": "UIAnimationElement", "_Duration": 0.3, "_DurationOut": 0.15,
                 "_FromPos": [0, 440, 0], "_ToPos": [0, 262, 0]},
            ], [node("Caption", (0, 8), [label("MenuShop", 48, 300, 56, 4)])]),
            node("CoinCounter", (-20, 150), children=[
                node("Back", (40, 0), [sprite("UI/Button", 226, 68, depth=2, color="#0B2545B0")]),
                node("Icon", (-48, 0), [sprite("UI/Coin", 60, 60, depth=4)]),
                node("Label", (50, 0), [label(None, 40, 130, 50, 4, align="Left", text="0"), {"type": "LabelCoin"}]),
            ]),
            node("Offer", (-20, 6), [
                {"type": "UIWidget", "width": 10, "height": 10},
                {"type": "UIAnimationElement", "_Type": "Fade", "_Duration": 0.3, "_DurationOut": 0.15,
                 "_FromPos": [0, 0, 0], "_ToPos": [1, 0, 0]},
            ], [
                node("Pack", (-110, 0), [sprite("UI/CoinPackLarge", 230, 196, depth=3)]),
                node("Amount", (110, 20), [label(None, 72, 220, 84, 4, color="#FFD84AFF", text="+35")]),
                node("Hint", (110, -48), [label("ShopForOneVideo", 30, 260, 40, 4)]),
                node("CoinSpawn", (-110, 10)),
            ]),
            node("BtnWatchVideo", (0, -182), [
                sprite("UI/Button", 330, 110, depth=3, touch=True),
                button(bind("../..:UIShopManager", "WatchVideoTouched")),
                nav(starts=True),
                {"type": "UIAnimationElement", "_Duration": 0.3, "_DurationOut": 0.15,
                 "_FromPos": [0, -450, 0], "_ToPos": [0, -182, 0]},
            ], [
                node("Icon", (-102, 2), [sprite("UI/IconVideo", 92, 79, depth=4)]),
                node("Caption", (42, 0), [label("ShopWatch", 40, 190, 50, 4)]),
            ]),
            node("BtnBack", (328, 228), [
                sprite("UI/ButtonClose", 88, 88, depth=5, touch=True),
                button(bind("../..:UIShopManager", "BackTouched")),
                nav(),
            ]),
        ]),
        node("CoinTemplate", active=False, components=[sprite("UI/Coin", 54, 54, depth=30)]),
    ])
    return node("UIGlobal", components=[
        {"type": "UIRoot", "manualHeight": 750, "depth": 10},
        {"type": "UIGlobalManager", "ShopManager": "Shop:UIShopManager"},
    ], children=[shop])


def merged_ui_global():
    """The global interface is shared with the services (house video, consent, rating, leaderboard): only
    the holder's own components and the shop are written here; every other part stays as it is."""
    ours = ui_global()
    path = os.path.join(ASSETS, "Resources", "UIGlobal.json")
    if not os.path.exists(path):
        return ours
    with open(path, encoding="utf-8") as f:
        current = json.load(f)
    ours_by_type = {c["type"]: c for c in ours["components"]}
    components = [ours_by_type.pop(c["type"], c) for c in current.get("components", [])]
    components += list(ours_by_type.values())
    shop = ours["children"][0]
    children = [shop if c.get("name") == shop["name"] else c for c in current.get("children", [])]
    if not any(c.get("name") == shop["name"] for c in children):
        children.insert(0, shop)
    current["components"] = components
    current["children"] = children
    return current


def main():
    write("Resources/Prefaps/UI/StageButton.json", stage_button_prefab())
    write("Resources/Prefaps/UI/StagePreview.json", stage_preview_prefab())
    write("Scenes/Title.json", title_scene())
    write("Scenes/SelectScene.json", select_scene())
    write("Resources/UIGlobal.json", merged_ui_global())
    for relative in STALE:
        print("menu_scenes: assets/%s is not in step with tools/scenes/menu_scenes.py" % relative, file=sys.stderr)
    return 1 if STALE else 0


if __name__ == "__main__":
    sys.exit(main())
