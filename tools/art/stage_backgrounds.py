#!/usr/bin/env python3
"""Draws the parallax sea of the stages that have a look of their own: for each, a far layer (the water,
its light and the distant floor), a middle layer and a near layer, as SVG files under
assets/Resources/Sprites/Backgrounds/<Look>_<Layer>.svg. The shared surface is kept as it is.

The SVG files are what the game loads (the build rasterises them); this script is where they are drawn.
Run it again (python3 tools/art/stage_backgrounds.py) after a change rather than editing the files. It
needs nothing beyond the standard library and writes the same bytes on every run (seeded draws).

Every layer is 2668 x 750 pixels, the size of the first stages' layers, so a stage swaps them by sprite
name alone. Things that stand near the left or right edge are drawn once more a width away, so the
layers can sit side by side. Nothing drawn here may look like something the player can touch: no
starfish, pearls, shells that open, spiky balls or jellyfish shapes.

Only what the game's rasteriser draws is used: paths, ellipses, rects, linear gradients in bounding-box
percentages or user space.
"""

import math
import os
import random

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "assets", "Resources", "Sprites", "Backgrounds")
W, H = 2668, 750


def f(v):
    """A number as the files write it: at most one decimal, no trailing zero."""
    s = f"{v:.1f}"
    return s[:-2] if s.endswith(".0") else s


class Svg:
    def __init__(self):
        self.defs = []
        self.body = []

    def gradient(self, gid, stops, user_space=None):
        """Vertical gradient; `stops` are (offset, colour, opacity)."""
        if user_space:
            head = (f'<linearGradient id="{gid}" x1="0" y1="{f(user_space[0])}" x2="0" y2="{f(user_space[1])}" '
                    'gradientUnits="userSpaceOnUse">')
        else:
            head = f'<linearGradient id="{gid}" x1="0%" y1="0%" x2="0%" y2="100%">'
        s = "".join(f'<stop offset="{o}" stop-color="{c}" stop-opacity="{a}"/>' for o, c, a in stops)
        self.defs.append(head + s + "</linearGradient>")

    def add(self, element):
        self.body.append(element)

    def text(self):
        out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">']
        if self.defs:
            out.append("  <defs>" + "".join(self.defs) + "</defs>")
        out.extend(self.body)
        out.append("</svg>")
        return "\n".join(out) + "\n"


def wrapped(x, margin, draw):
    """Draws at x, and once more a layer's width away when the thing reaches over an edge."""
    parts = [draw(x)]
    if x < margin:
        parts.append(draw(x + W))
    if x > W - margin:
        parts.append(draw(x - W))
    return "".join(parts)


def profile(rng, base, amplitude, step=24, waves=((0.0045, 1.0), (0.011, 0.45), (0.027, 0.18))):
    """A floor line across the layer that meets itself at the edges: sums of whole-period waves."""
    phases = [rng.uniform(0, 2 * math.pi) for _ in waves]
    pts = []
    for x in range(0, W + 1, step):
        y = base
        for (k, a), ph in zip(waves, phases):
            periods = max(1, round(k * W / (2 * math.pi)))
            y += amplitude * a * math.sin(2 * math.pi * periods * x / W + ph)
        pts.append((x, y))
    return pts


def ground(pts, fill, stroke=None, width=0):
    d = "M0 750 " + " ".join(f"L{f(x)} {f(y)}" for x, y in pts) + f" L{W} 750 Z"
    extra = f' stroke="{stroke}" stroke-width="{width}" stroke-linejoin="round"' if stroke else ""
    return f'<path d="{d}" fill="{fill}"{extra}/>'


def height_at(pts, x):
    x = x % W
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        if x0 <= x <= x1:
            return y0 + (y1 - y0) * (x - x0) / max(1e-6, x1 - x0)
    return pts[-1][1]


def rays(svg, rng, gid, count, opacity, colour):
    svg.gradient(gid, [(0, colour, opacity), (1, colour, 0)])
    xs = sorted(rng.uniform(-300, W - 100) for _ in range(count))
    for x in xs:
        top = rng.uniform(60, 170)
        slant = rng.uniform(300, 440)
        bottom = top * rng.uniform(1.8, 2.4)

        def ray(x0, top=top, slant=slant, bottom=bottom):
            return (f'<path d="M{f(x0)} 0 H{f(x0 + top)} L{f(x0 + top + slant)} 750 H{f(x0 + top + slant - bottom)} Z" '
                    f'fill="url(#{gid})"/>')

        svg.add(wrapped(x, 600, ray))


def stalk(rng, x, foot, height, sway, segments=12):
    """Points of a wavy stalk from its foot upward."""
    pts = []
    ph = rng.uniform(0, 2 * math.pi)
    for i in range(segments + 1):
        t = i / segments
        pts.append((x + sway * math.sin(ph + t * 3.1) * t, foot - height * t))
    return pts


def polyline(pts):
    return "M" + " L".join(f"{f(x)} {f(y)}" for x, y in pts)


# ---- Kelp Garden: green water, a forest of golden kelp, mossy rocks -------------------------------

def kelp_far(rng):
    svg = Svg()
    svg.gradient("sea", [(0, "#47b89c", 1), (0.55, "#1c6f62", 1), (1, "#092b29", 1)])
    svg.add(f'<rect width="{W}" height="{H}" fill="url(#sea)"/>')
    rays(svg, rng, "ray", 6, 0.2, "#e4ffe9")
    # Distant kelp, a faint forest behind the water.
    for i in range(22):
        x = (i + rng.uniform(0.1, 0.9)) * W / 22
        height = rng.uniform(330, 560)
        pts = stalk(rng, x, 760, height, rng.uniform(20, 50))
        colour = "#1a5f52" if i % 2 else "#226b5c"
        width = rng.uniform(9, 14)

        def far_kelp(x0, pts=pts, x=x, colour=colour, width=width):
            moved = [(px - x + x0, py) for px, py in pts]
            return (f'<path d="{polyline(moved)}" fill="none" stroke="{colour}" stroke-width="{f(width)}" '
                    f'stroke-linecap="round" stroke-opacity="0.75"/>')

        svg.add(wrapped(x, 60, far_kelp))
    svg.add(ground(profile(rng, 640, 40), "#15514a"))
    svg.add(ground(profile(rng, 690, 24), "#103f3b"))
    svg.add(ground(profile(rng, 728, 10, waves=((0.006, 1.0), (0.02, 0.5))), "#0b302d"))
    return svg.text()


def kelp_mid(rng):
    svg = Svg()
    svg.gradient("rock", [(0, "#4f7a6a", 1), (1, "#22433b", 1)], user_space=(560, 750))
    floor = profile(rng, 690, 34)
    # Tall kelp: olive stems with blade leaves and round floats, standing on the floor.
    for i in range(14):
        x = (i + rng.uniform(0.15, 0.85)) * W / 14
        foot = height_at(floor, x) + 20
        height = rng.uniform(420, 600)
        sway = rng.uniform(25, 60)
        pts = stalk(rng, x, foot, height, sway, segments=14)
        blades = []
        for j in range(2, len(pts) - 1, 2):
            bx, by = pts[j]
            side = 1 if (j // 2) % 2 else -1
            ang = side * rng.uniform(28, 48)
            blades.append((bx, by, ang, rng.uniform(34, 48)))
        floats = [pts[j] for j in range(3, len(pts) - 1, 4)]

        def kelp(x0, pts=pts, x=x, blades=blades, floats=floats):
            dx = x0 - x
            moved = [(px + dx, py) for px, py in pts]
            out = [f'<path d="{polyline(moved)}" fill="none" stroke="#4d5f17" stroke-width="17" stroke-linecap="round"/>',
                   f'<path d="{polyline(moved)}" fill="none" stroke="#9aa83a" stroke-width="9" stroke-linecap="round"/>']
            for bx, by, ang, length in blades:
                cx = bx + dx + (length * 0.55 if ang > 0 else -length * 0.55)
                out.append(f'<ellipse cx="{f(cx)}" cy="{f(by - 6)}" rx="{f(length * 0.6)}" ry="9" fill="#b3b944" '
                           f'stroke="#55661b" stroke-width="3" transform="rotate({f(-ang * 0.6)} {f(cx)} {f(by - 6)})"/>')
            for fx, fy in floats:
                out.append(f'<ellipse cx="{f(fx + dx)}" cy="{f(fy)}" rx="8" ry="10" fill="#d2c55a" stroke="#55661b" stroke-width="3"/>')
            return "".join(out)

        svg.add(wrapped(x, 120, kelp))
    svg.add(ground(floor, "url(#rock)", "#183630", 3))
    # Boulders on the floor.
    for i in range(7):
        x = (i + rng.uniform(0.2, 0.8)) * W / 7
        y = height_at(floor, x) + 6
        rx, ry = rng.uniform(60, 110), rng.uniform(30, 48)

        def boulder(x0, y=y, rx=rx, ry=ry):
            return (f'<ellipse cx="{f(x0)}" cy="{f(y)}" rx="{f(rx)}" ry="{f(ry)}" fill="#3f6457" stroke="#183630" stroke-width="3"/>'
                    f'<ellipse cx="{f(x0 - rx * 0.25)}" cy="{f(y - ry * 0.45)}" rx="{f(rx * 0.45)}" ry="{f(ry * 0.25)}" fill="#5e8a6f"/>')

        svg.add(wrapped(x, 120, boulder))
    return svg.text()


def kelp_near(rng):
    svg = Svg()
    svg.gradient("moss", [(0, "#3c6b4c", 1), (1, "#1a3a2c", 1)], user_space=(620, 750))
    floor = profile(rng, 722, 16)
    # Clumps of short green weed and brown holdfasts.
    for i in range(40):
        x = (i + rng.uniform(0, 1)) * W / 40
        y = height_at(floor, x) + 4
        h = rng.uniform(40, 95)
        lean = rng.uniform(-14, 14)

        def blade(x0, y=y, h=h, lean=lean):
            return (f'<path d="M{f(x0 - 7)} {f(y)} Q{f(x0 + lean)} {f(y - h * 0.6)} {f(x0 + lean * 1.8)} {f(y - h)} '
                    f'Q{f(x0 + lean * 0.4 + 5)} {f(y - h * 0.5)} {f(x0 + 7)} {f(y)} Z" fill="#57c26b" stroke="#1f5b33" '
                    'stroke-width="3" stroke-linejoin="round"/>')

        svg.add(wrapped(x, 40, blade))
    # Green anemones: a round foot and short rounded tentacles.
    for i in range(6):
        x = (i + rng.uniform(0.2, 0.8)) * W / 6
        y = height_at(floor, x)

        def anemone(x0, y=y):
            out = []
            for k in range(7):
                a = math.radians(-150 + k * 20)
                tx, ty = x0 + 34 * math.cos(a), y - 18 + 34 * math.sin(a)
                out.append(f'<path d="M{f(x0)} {f(y - 16)} L{f(tx)} {f(ty)}" stroke="#1f5b33" stroke-width="15" stroke-linecap="round"/>'
                           f'<path d="M{f(x0)} {f(y - 16)} L{f(tx)} {f(ty)}" stroke="#9be07a" stroke-width="9" stroke-linecap="round"/>')
            out.append(f'<ellipse cx="{f(x0)}" cy="{f(y - 8)}" rx="26" ry="16" fill="#6fbf5a" stroke="#1f5b33" stroke-width="3"/>')
            return "".join(out)

        svg.add(wrapped(x, 60, anemone))
    svg.add(ground(floor, "url(#moss)", "#12281f", 3))
    # Pebbles.
    for i in range(18):
        x = (i + rng.uniform(0, 1)) * W / 18
        y = height_at(floor, x) + rng.uniform(8, 20)
        rx = rng.uniform(12, 22)

        def pebble(x0, y=y, rx=rx):
            return f'<ellipse cx="{f(x0)}" cy="{f(y)}" rx="{f(rx)}" ry="{f(rx * 0.6)}" fill="#55806a" stroke="#12281f" stroke-width="2"/>'

        svg.add(wrapped(x, 30, pebble))
    return svg.text()


# ---- Sunny Shoals: bright water, strong sun, sand, seagrass and fans ------------------------------

def shoals_far(rng):
    svg = Svg()
    svg.gradient("sea", [(0, "#7fe3f2", 1), (0.5, "#37a9cf", 1), (1, "#14628c", 1)])
    svg.add(f'<rect width="{W}" height="{H}" fill="url(#sea)"/>')
    rays(svg, rng, "ray", 9, 0.3, "#fffbe0")
    svg.add(ground(profile(rng, 630, 36), "#5fb9c9"))
    svg.add(ground(profile(rng, 684, 22), "#4aa3b9"))
    svg.add(ground(profile(rng, 726, 10, waves=((0.006, 1.0), (0.02, 0.5))), "#3b8fa8"))
    return svg.text()


def shoals_mid(rng):
    svg = Svg()
    svg.gradient("sand", [(0, "#e9d59b", 1), (1, "#b99860", 1)], user_space=(600, 750))
    floor = profile(rng, 700, 30)
    # Sea fans: a fan of thin branches in coral pinks and orange.
    colours = [("#f08a5d", "#8a3b22"), ("#ef6f9a", "#7a2547"), ("#f5b84a", "#7d5a17")]
    for i in range(8):
        x = (i + rng.uniform(0.2, 0.8)) * W / 8
        y = height_at(floor, x) + 12
        fill, edge = colours[i % 3]
        size = rng.uniform(120, 180)
        branches = [(math.radians(-90 + rng.uniform(-55, 55)), rng.uniform(0.6, 1.0)) for _ in range(9)]

        def fan(x0, y=y, fill=fill, edge=edge, size=size, branches=branches):
            out = []
            for width, colour in ((11, edge), (6, fill)):
                for a, l in branches:
                    ex, ey = x0 + size * l * math.cos(a), y + size * l * math.sin(a)
                    mx, my = x0 + size * l * 0.5 * math.cos(a * 1.05), y + size * l * 0.5 * math.sin(a)
                    out.append(f'<path d="M{f(x0)} {f(y)} Q{f(mx)} {f(my)} {f(ex)} {f(ey)}" fill="none" stroke="{colour}" '
                               f'stroke-width="{width}" stroke-linecap="round"/>')
            return "".join(out)

        svg.add(wrapped(x, 200, fan))
    # Seagrass meadows.
    for i in range(60):
        x = (i + rng.uniform(0, 1)) * W / 60
        y = height_at(floor, x) + 10
        h = rng.uniform(70, 150)
        lean = rng.uniform(-25, 25)

        def grass(x0, y=y, h=h, lean=lean):
            return (f'<path d="M{f(x0 - 5)} {f(y)} Q{f(x0 + lean * 0.3)} {f(y - h * 0.6)} {f(x0 + lean)} {f(y - h)} '
                    f'Q{f(x0 + lean * 0.2 + 4)} {f(y - h * 0.5)} {f(x0 + 5)} {f(y)} Z" fill="#5cc46f" stroke="#23703a" '
                    'stroke-width="2.5" stroke-linejoin="round"/>')

        svg.add(wrapped(x, 40, grass))
    svg.add(ground(floor, "url(#sand)", "#8a6a38", 3))
    return svg.text()


def shoals_near(rng):
    svg = Svg()
    svg.gradient("sand", [(0, "#f6e4ad", 1), (1, "#d4b273", 1)], user_space=(640, 750))
    floor = profile(rng, 726, 14)
    # Round brain corals and yellow tube corals.
    for i in range(7):
        x = (i + rng.uniform(0.2, 0.8)) * W / 7
        y = height_at(floor, x) + 4
        if i % 2 == 0:
            r = rng.uniform(38, 52)

            def brain(x0, y=y, r=r):
                d = " ".join(f"Q{f(x0 - r * 0.7 + k * r * 0.35)} {f(y - r * (0.95 if k % 2 else 0.55))} "
                             f"{f(x0 - r * 0.7 + (k + 0.5) * r * 0.35)} {f(y - r * 0.75)}" for k in range(4))
                return (f'<ellipse cx="{f(x0)}" cy="{f(y - r * 0.55)}" rx="{f(r)}" ry="{f(r * 0.7)}" fill="#c9a0e0" '
                        f'stroke="#5b3a75" stroke-width="3"/>'
                        f'<path d="M{f(x0 - r * 0.7)} {f(y - r * 0.75)} {d}" fill="none" stroke="#7d55a0" stroke-width="3" '
                        'stroke-linecap="round"/>')

            svg.add(wrapped(x, 80, brain))
        else:
            tubes = [(rng.uniform(-30, 30), rng.uniform(45, 90)) for _ in range(4)]

            def tube(x0, y=y, tubes=tubes):
                out = []
                for dx, h in tubes:
                    out.append(f'<path d="M{f(x0 + dx)} {f(y)} L{f(x0 + dx)} {f(y - h)}" stroke="#7d5a17" stroke-width="19" '
                               f'stroke-linecap="round"/>'
                               f'<path d="M{f(x0 + dx)} {f(y)} L{f(x0 + dx)} {f(y - h)}" stroke="#ffd25e" stroke-width="12" '
                               f'stroke-linecap="round"/>'
                               f'<ellipse cx="{f(x0 + dx)}" cy="{f(y - h)}" rx="5" ry="3" fill="#b8862a"/>')
                return "".join(out)

            svg.add(wrapped(x, 80, tube))
    svg.add(ground(floor, "url(#sand)", "#9a7a42", 3))
    # Ripples in the sand.
    for i in range(26):
        x = (i + rng.uniform(0, 1)) * W / 26
        y = height_at(floor, x) + rng.uniform(10, 20)
        w = rng.uniform(30, 60)

        def ripple(x0, y=y, w=w):
            return (f'<path d="M{f(x0 - w)} {f(y)} Q{f(x0)} {f(y - 8)} {f(x0 + w)} {f(y)}" fill="none" stroke="#c9a565" '
                    'stroke-width="3" stroke-linecap="round"/>')

        svg.add(wrapped(x, 60, ripple))
    return svg.text()


LOOKS = {
    "KelpGarden": {"Far": kelp_far, "Mid": kelp_mid, "Near": kelp_near},
    "SunnyShoals": {"Far": shoals_far, "Mid": shoals_mid, "Near": shoals_near},
}


def main():
    for look, layers in LOOKS.items():
        for layer, draw in layers.items():
            rng = random.Random(f"{look}/{layer}")
            path = os.path.join(OUT, f"{look}_{layer}.svg")
            with open(path, "w", encoding="utf-8", newline="\n") as out:
                out.write(draw(rng))
            print(os.path.relpath(path, ROOT))


if __name__ == "__main__":
    main()
