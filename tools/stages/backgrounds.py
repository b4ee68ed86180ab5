#!/usr/bin/env python3
"""Draws the sea looks of the stages: for each look four pictures, the far water (Far), the middle
distance (Mid), the sea floor in front (Near) and the surface band (Surface), written as SVG under
assets/Resources/Sprites/Backgrounds/<Look>_<Layer>.svg. The stage table names a look by its key
(tools/stages/stagetable.py maps the keys to these pictures).

    python3 tools/stages/backgrounds.py           write the pictures that are not in step with this file
    python3 tools/stages/backgrounds.py --check   write nothing; fail when a picture is out of step

Every picture is drawn from shapes placed by a generator seeded with the look's name, so the files come
out the same on every run. The layers keep the sizes of the first sea's pictures (2668 x 750, the surface
2668 x 220), so the background prefab places every look alike. Standard library only.
"""

import argparse
import math
import os
import random
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "assets", "Resources", "Sprites", "Backgrounds")

W, H, SURFACE_H = 2668, 750, 220


def f1(x):
    s = "%.1f" % x
    return s[:-2] if s.endswith(".0") else s


class Svg:
    def __init__(self, height=H, width=W):
        self.height = height
        self.width = width
        self.defs = []
        self.body = []

    def gradient(self, gid, stops, x1="0%", y1="0%", x2="0%", y2="100%", user=False):
        units = ' gradientUnits="userSpaceOnUse"' if user else ""
        s = "".join('<stop offset="%s" stop-color="%s" stop-opacity="%s"/>' % (f1(o), c, f1(a) if a < 1 else "1")
                    for o, c, a in stops)
        self.defs.append('<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s"%s>%s</linearGradient>'
                         % (gid, x1, y1, x2, y2, units, s))

    def radial(self, gid, stops):
        s = "".join('<stop offset="%s" stop-color="%s" stop-opacity="%s"/>' % (f1(o), c, f1(a) if a < 1 else "1")
                    for o, c, a in stops)
        self.defs.append('<radialGradient id="%s" cx="50%%" cy="50%%" r="50%%">%s</radialGradient>' % (gid, s))

    def add(self, text):
        self.body.append(text)

    def text(self):
        head = '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n' % (
            self.width, self.height, self.width, self.height)
        defs = "  <defs>%s</defs>\n" % "".join(self.defs) if self.defs else ""
        return head + defs + "\n".join(self.body) + "\n</svg>\n"


def style(fill=None, stroke=None, width=None, opacity=None, fill_opacity=None, cap=None, join="round"):
    out = []
    out.append('fill="%s"' % (fill or "none"))
    if fill_opacity is not None:
        out.append('fill-opacity="%s"' % f1(fill_opacity) if fill_opacity >= 0.1 else 'fill-opacity="%.2f"' % fill_opacity)
    if stroke:
        out.append('stroke="%s"' % stroke)
        if width is not None:
            out.append('stroke-width="%s"' % f1(width))
        if cap:
            out.append('stroke-linecap="%s"' % cap)
        if join:
            out.append('stroke-linejoin="%s"' % join)
    if opacity is not None:
        out.append('opacity="%.2f"' % opacity)
    return " ".join(out)


def path(d, **kw):
    return '<path d="%s" %s/>' % (d, style(**kw))


def poly_d(points, close=True):
    d = "M" + " L".join("%s %s" % (f1(x), f1(y)) for x, y in points)
    return d + (" Z" if close else "")


def ellipse(cx, cy, rx, ry, **kw):
    return '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" %s/>' % (f1(cx), f1(cy), f1(rx), f1(ry), style(**kw))


def circle(cx, cy, r, **kw):
    return '<circle cx="%s" cy="%s" r="%s" %s/>' % (f1(cx), f1(cy), f1(r), style(**kw))


def rect(x, y, w, h, rx=0, **kw):
    extra = ' rx="%s"' % f1(rx) if rx else ""
    return '<rect x="%s" y="%s" width="%s" height="%s"%s %s/>' % (f1(x), f1(y), f1(w), f1(h), extra, style(**kw))


# ---- shapes ---------------------------------------------------------------------------------------

def wave(rng, base, amp, step=24, octaves=3, width=W):
    """Heights along the picture: a smooth line wandering `amp` around `base`."""
    terms = [(rng.uniform(0, 2 * math.pi), rng.uniform(0.6, 1.4) * (k + 1), amp / (k + 1.2)) for k in range(octaves)]
    out = []
    for i in range(0, width + step, step):
        x = min(i, width)
        t = x / width * 2 * math.pi
        y = base + sum(a * math.sin(t * f * 2 + p) for p, f, a in terms)
        out.append((x, y))
    return out


def ground(points, bottom=H):
    return poly_d([(points[0][0], bottom)] + points + [(points[-1][0], bottom)])


def height_at(points, x):
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        if x0 <= x <= x1:
            t = 0 if x1 == x0 else (x - x0) / (x1 - x0)
            return y0 + (y1 - y0) * t
    return points[-1][1]


def rays(svg, rng, color, count, opacity=0.22):
    svg.gradient("ray", [(0, color, opacity), (1, color, 0)])
    xs = sorted(rng.uniform(-200, W - 100) for _ in range(count))
    for x in xs:
        top = rng.uniform(60, 160)
        spread = rng.uniform(1.6, 2.4) * top
        svg.add(path(poly_d([(x, 0), (x + top, 0), (x + top + spread * 1.4, H), (x + spread * 0.9, H)]),
                     fill="url(#ray)"))


def kelp(rng, x, base, height, stalk, leaf, outline, width=14):
    """A kelp stalk swaying up from the floor, with leaves on alternate sides."""
    pts = []
    sway = rng.uniform(18, 40)
    phase = rng.uniform(0, 6.28)
    n = max(6, int(height / 30))
    for i in range(n + 1):
        t = i / n
        pts.append((x + sway * math.sin(phase + t * 3.2) * t, base - t * height))
    out = [path(poly_d(pts, close=False), stroke=outline, width=width + 6, cap="round"),
           path(poly_d(pts, close=False), stroke=stalk, width=width, cap="round")]
    for i in range(2, n, 2):
        px, py = pts[i]
        side = 1 if (i // 2) % 2 else -1
        length = rng.uniform(0.7, 1.2) * leaf
        tip = (px + side * length, py - length * 0.45)
        ctrl1 = (px + side * length * 0.5, py - length * 0.55)
        ctrl2 = (px + side * length * 0.6, py + length * 0.1)
        d = "M%s %s Q%s %s %s %s Q%s %s %s %s Z" % (f1(px), f1(py), f1(ctrl1[0]), f1(ctrl1[1]), f1(tip[0]), f1(tip[1]),
                                                   f1(ctrl2[0]), f1(ctrl2[1]), f1(px), f1(py))
        out.append(path(d, fill=stalk, stroke=outline, width=3))
    return out


def blades(rng, x, base, count, height, fill, outline):
    """A tuft of sea grass."""
    out = []
    for _ in range(count):
        bx = x + rng.uniform(-18, 18)
        h = height * rng.uniform(0.6, 1.1)
        lean = rng.uniform(-0.35, 0.35) * h
        d = "M%s %s Q%s %s %s %s Q%s %s %s %s Z" % (f1(bx - 6), f1(base), f1(bx + lean * 0.3), f1(base - h * 0.6),
                                                   f1(bx + lean), f1(base - h), f1(bx + lean * 0.2 + 4),
                                                   f1(base - h * 0.5), f1(bx + 6), f1(base))
        out.append(path(d, fill=fill, stroke=outline, width=2.5))
    return out


def branch_coral(rng, x, base, size, fill, outline, depth=3):
    """A branching coral: thick rounded strokes splitting upward."""
    segs = []

    def grow(px, py, angle, length, level):
        ex = px + math.cos(angle) * length
        ey = py - math.sin(angle) * length
        segs.append(((px, py), (ex, ey), level))
        if level < depth:
            for da in (-0.45, 0.45):
                grow(ex, ey, angle + da + rng.uniform(-0.15, 0.15), length * rng.uniform(0.6, 0.75), level + 1)

    grow(x, base, math.pi / 2 + rng.uniform(-0.15, 0.15), size * 0.45, 0)
    out = []
    for color, extra in ((outline, 7), (fill, 0)):
        for (a, b, level) in segs:
            w = max(6.0, size * 0.16 * (0.72 ** level)) + extra
            out.append(path("M%s %s L%s %s" % (f1(a[0]), f1(a[1]), f1(b[0]), f1(b[1])), stroke=color, width=w,
                            cap="round"))
    return out


def sea_fan(rng, x, base, size, color, opacity=0.85):
    """A fan coral: fine strokes spreading from one foot."""
    out = []
    n = 11
    for i in range(n):
        a = math.pi * (0.15 + 0.7 * i / (n - 1))
        r = size * rng.uniform(0.8, 1.0)
        cx = x + math.cos(a) * r * 0.5
        cy = base - math.sin(a) * r * 0.7
        ex = x + math.cos(a) * r
        ey = base - math.sin(a) * r
        out.append(path("M%s %s Q%s %s %s %s" % (f1(x), f1(base), f1(cx), f1(cy), f1(ex), f1(ey)),
                        stroke=color, width=5, cap="round", opacity=opacity))
    return out


def brain_coral(rng, x, base, size, fill, outline, line):
    rx, ry = size, size * 0.62
    out = [ellipse(x, base - ry * 0.7, rx, ry, fill=fill, stroke=outline, width=4)]
    for k in range(3):
        yy = base - ry * (0.35 + 0.28 * k)
        span = rx * (0.8 - 0.18 * k)
        pts = [(x - span + i * span / 4, yy + (9 if i % 2 else -9)) for i in range(9)]
        out.append(path(poly_d(pts, close=False), stroke=line, width=4, cap="round"))
    return out


def sponge_tubes(rng, x, base, size, fill, outline, rim):
    out = []
    for k in range(rng.randint(2, 4)):
        w = size * rng.uniform(0.28, 0.38)
        h = size * rng.uniform(0.7, 1.3)
        tx = x + (k - 1.5) * w * 1.05
        out.append(rect(tx - w / 2, base - h, w, h, rx=w * 0.4, fill=fill, stroke=outline, width=4))
        out.append(ellipse(tx, base - h + 6, w * 0.36, 7, fill=rim))
    return out


def boulder(rng, x, base, size, fill, outline, opacity=None):
    n = 9
    pts = []
    for i in range(n + 1):
        a = math.pi * i / n
        r = size * rng.uniform(0.8, 1.1)
        pts.append((x + math.cos(a) * r * 1.25, base - math.sin(a) * r * 0.85))
    return [path(poly_d(pts), fill=fill, stroke=outline, width=4, opacity=opacity)]


def shell(x, base, size, fill, outline):
    d = "M%s %s Q%s %s %s %s Q%s %s %s %s Z" % (f1(x - size), f1(base), f1(x - size), f1(base - size * 1.3),
                                               f1(x), f1(base - size * 1.2), f1(x + size), f1(base - size * 1.3),
                                               f1(x + size), f1(base))
    out = [path(d, fill=fill, stroke=outline, width=3)]
    for k in (-0.5, 0, 0.5):
        out.append(path("M%s %s L%s %s" % (f1(x + k * size * 0.6), f1(base), f1(x + k * size), f1(base - size)),
                        stroke=outline, width=2, cap="round"))
    return out


def star(x, y, r, fill, outline, turn=0.0):
    pts = []
    for i in range(10):
        a = turn + math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.45
        pts.append((x + math.cos(a) * rr, y - math.sin(a) * rr))
    return [path(poly_d(pts), fill=fill, stroke=outline, width=3)]


def spire(rng, x, base, height, width, fill, outline):
    pts = [(x - width, base)]
    n = 6
    for i in range(1, n):
        t = i / n
        pts.append((x - width * (1 - t) + rng.uniform(-8, 8), base - height * t))
    pts.append((x + rng.uniform(-6, 6), base - height))
    for i in range(n - 1, 0, -1):
        t = i / n
        pts.append((x + width * (1 - t) + rng.uniform(-8, 8), base - height * t))
    pts.append((x + width, base))
    return [path(poly_d(pts), fill=fill, stroke=outline, width=4)]


def glow_dots(rng, count, area, colors, rmin=2.0, rmax=5.0):
    x0, y0, x1, y1 = area
    out = []
    for _ in range(count):
        x, y = rng.uniform(x0, x1), rng.uniform(y0, y1)
        r = rng.uniform(rmin, rmax)
        c = rng.choice(colors)
        out.append(circle(x, y, r * 2.6, fill=c, fill_opacity=0.18))
        out.append(circle(x, y, r, fill=c, fill_opacity=0.9))
    return out


def surface(svg, rng, top, bottom, glow, line, foam=None):
    svg.gradient("top", [(0, top, 1), (1, bottom, 1)])
    svg.gradient("glow", [(0, glow, 0.55), (1, glow, 0)])
    svg.add(rect(0, 0, W, SURFACE_H, fill="url(#glow)"))
    crest = wave(rng, 80, 6, step=20, octaves=4)
    svg.add(path(poly_d([(0, 0)] + crest + [(W, 0)]), fill="url(#top)"))
    svg.add(path(poly_d(crest, close=False), stroke=line, width=5, cap="round"))
    if foam:
        for _ in range(40):
            x = rng.uniform(0, W)
            y = height_at(crest, x) + rng.uniform(6, 30)
            svg.add(ellipse(x, y, rng.uniform(6, 16), rng.uniform(2.5, 4.5), fill=foam, fill_opacity=0.55))


# ---- the looks ------------------------------------------------------------------------------------

class Look:
    def __init__(self, key, name, far, mid, near, top):
        self.key, self.name = key, name
        self.far, self.mid, self.near, self.top = far, mid, near, top

    def pictures(self):
        out = {}
        for layer, draw, height in (("Far", self.far, H), ("Mid", self.mid, H), ("Near", self.near, H),
                                    ("Surface", self.top, SURFACE_H)):
            svg = Svg(height)
            draw(svg, random.Random("%s/%s" % (self.name, layer)))
            out["%s_%s.svg" % (self.name, layer)] = svg.text()
        return out


def far_water(svg, rng, top, bottom, ray, hills, ray_count=7, ray_opacity=0.22):
    svg.gradient("sea", [(0, top, 1), (1, bottom, 1)])
    svg.add(rect(0, 0, W, H, fill="url(#sea)"))
    if ray_count:
        rays(svg, rng, ray, ray_count, ray_opacity)
    for k, (color, opacity, base, amp) in enumerate(hills):
        svg.add(path(ground(wave(rng, base, amp, octaves=3)), fill=color, fill_opacity=opacity))


# Coral garden: a warm, busy reef of branching corals, fans, brain corals and sponges.
def coral_far(svg, rng):
    far_water(svg, rng, "#35b6d6", "#0e4d7a", "#e8fbff", [("#1f6f9a", 0.6, 600, 40), ("#175a80", 0.8, 660, 30)])


def coral_mid(svg, rng):
    svg.gradient("reef", [(0, "#3aa0b8", 1), (1, "#1b5f80", 1)], y1="560", y2="750", x1="0", x2="0", user=True)
    floor = wave(rng, 640, 30)
    svg.add(path(ground(floor), fill="url(#reef)", fill_opacity=0.9))
    palette = ["#ff8fab", "#ffb347", "#c77dff", "#ff6b6b", "#ffd166"]
    for i in range(14):
        x = 90 + i * 190 + rng.uniform(-50, 50)
        base = height_at(floor, x) + 10
        kind = i % 4
        color = rng.choice(palette)
        if kind == 0:
            for s in branch_coral(rng, x, base, rng.uniform(150, 210), color, "#5a2340", depth=3):
                svg.add(s)
        elif kind == 1:
            for s in sea_fan(rng, x, base, rng.uniform(120, 170), color, 0.7):
                svg.add(s)
        elif kind == 2:
            for s in brain_coral(rng, x, base, rng.uniform(60, 85), "#f4a261", "#7a3f12", "#c96d2c"):
                svg.add(s)
        else:
            for s in sponge_tubes(rng, x, base, rng.uniform(90, 130), "#9b5de5", "#3c1b6b", "#5a2d91"):
                svg.add(s)


def coral_near(svg, rng):
    svg.gradient("sand", [(0, "#f2d7a0", 1), (1, "#c79a5b", 1)], y1="650", y2="750", x1="0", x2="0", user=True)
    floor = wave(rng, 705, 18)
    svg.add(path(ground(floor), fill="url(#sand)", stroke="#8c6433", width=4))
    for i in range(22):
        x = 40 + i * 125 + rng.uniform(-30, 30)
        base = height_at(floor, x) + 6
        pick = i % 5
        if pick in (0, 3):
            for s in blades(rng, x, base, 5, rng.uniform(50, 80), "#52d68a", "#17694a"):
                svg.add(s)
        elif pick == 1:
            for s in branch_coral(rng, x, base, rng.uniform(90, 120), rng.choice(["#ff7aa2", "#ff9f43"]), "#6b2237", 2):
                svg.add(s)
        elif pick == 2:
            for s in shell(x, base, rng.uniform(14, 20), "#ffe8d6", "#a0704a"):
                svg.add(s)
        else:
            for s in star(x, base - 14, rng.uniform(16, 22), "#ff8c42", "#9a3d0a", rng.uniform(0, 1)):
                svg.add(s)


def sunny_surface(svg, rng):
    surface(svg, rng, "#e8fcff", "#8ee6ff", "#8ee6ff", "#ffffff", foam="#ffffff")


# Rocky arch: grey stone arches and tumbled boulders, barnacles and sparse weed, cool water.
def rock_far(svg, rng):
    far_water(svg, rng, "#3b7fa6", "#10324f", "#d9f1ff", [("#2b5a78", 0.65, 560, 60), ("#203f58", 0.85, 640, 40)],
              ray_count=5, ray_opacity=0.16)


def arch(x, base, span, height, thick, fill, outline):
    outer = "M%s %s C%s %s %s %s %s %s" % (f1(x - span), f1(base), f1(x - span), f1(base - height * 1.3),
                                          f1(x + span), f1(base - height * 1.3), f1(x + span), f1(base))
    inner_span = span - thick
    inner_h = height - thick
    inner = " L%s %s C%s %s %s %s %s %s Z" % (f1(x + inner_span), f1(base), f1(x + inner_span),
                                             f1(base - inner_h * 1.3), f1(x - inner_span), f1(base - inner_h * 1.3),
                                             f1(x - inner_span), f1(base))
    return [path(outer + inner, fill=fill, stroke=outline, width=5)]


def rock_mid(svg, rng):
    floor = wave(rng, 650, 30)
    svg.add(path(ground(floor), fill="#35566e", fill_opacity=0.95))
    for i, x in enumerate((420, 1350, 2250)):
        base = height_at(floor, x) + 20
        for s in arch(x, base, rng.uniform(210, 260), rng.uniform(230, 290), rng.uniform(70, 90),
                      "#4f6d80", "#22394a"):
            svg.add(s)
    for i in range(10):
        x = 150 + i * 270 + rng.uniform(-60, 60)
        base = height_at(floor, x) + 12
        for s in boulder(rng, x, base, rng.uniform(40, 80), "#5e7c8f", "#22394a"):
            svg.add(s)


def rock_near(svg, rng):
    floor = wave(rng, 700, 20)
    svg.add(path(ground(floor), fill="#2e4a5e", stroke="#16293a", width=4))
    for i in range(16):
        x = 60 + i * 170 + rng.uniform(-40, 40)
        base = height_at(floor, x) + 8
        if i % 3 == 0:
            for s in boulder(rng, x, base, rng.uniform(30, 52), "#6c8a9c", "#1f3445"):
                svg.add(s)
            for k in range(3):
                svg.add(circle(x + rng.uniform(-25, 25), base - rng.uniform(10, 35), rng.uniform(4, 7),
                               fill="#e0d6c2", stroke="#6e6250", width=2))
        elif i % 3 == 1:
            for s in blades(rng, x, base, 4, rng.uniform(40, 70), "#7fb069", "#3d5a2a"):
                svg.add(s)
        else:
            for s in shell(x, base, rng.uniform(11, 16), "#cfd8dc", "#607d8b"):
                svg.add(s)


def cool_surface(svg, rng):
    surface(svg, rng, "#dff3ff", "#7cc8ea", "#7cc8ea", "#f4fbff", foam="#ffffff")


# Seagrass meadow: a pale green field of long grass waving over a sandy floor.
def meadow_far(svg, rng):
    far_water(svg, rng, "#6ccfb8", "#1d5f5a", "#f2fff6", [("#3f9b86", 0.55, 620, 30), ("#2f7d6b", 0.75, 675, 22)])


def meadow_mid(svg, rng):
    floor = wave(rng, 665, 18)
    svg.add(path(ground(floor), fill="#5fae8c", fill_opacity=0.85))
    for i in range(90):
        x = i * 30 + rng.uniform(-10, 10)
        base = height_at(floor, x) + 14
        for s in blades(rng, x, base, 2, rng.uniform(110, 190), "#3fa36b", "#1e5e3d"):
            svg.add(s)


def meadow_near(svg, rng):
    svg.gradient("sand", [(0, "#efe3b8", 1), (1, "#c9b27a", 1)], y1="660", y2="750", x1="0", x2="0", user=True)
    floor = wave(rng, 712, 12)
    svg.add(path(ground(floor), fill="url(#sand)", stroke="#8f7a45", width=4))
    for i in range(60):
        x = i * 45 + rng.uniform(-12, 12)
        base = height_at(floor, x) + 6
        for s in blades(rng, x, base, 3, rng.uniform(60, 120), "#5fd08a", "#1f6b43"):
            svg.add(s)
    for i in range(6):
        x = 200 + i * 430 + rng.uniform(-60, 60)
        for s in shell(x, height_at(floor, x) + 4, rng.uniform(12, 16), "#fff4e0", "#a58b5c"):
            svg.add(s)


def meadow_surface(svg, rng):
    surface(svg, rng, "#f0fff8", "#9de8cf", "#9de8cf", "#ffffff", foam="#ffffff")


# Shipwreck: the broken hull of an old ship on a murky green floor, barrels and chains around it.
def wreck_far(svg, rng):
    far_water(svg, rng, "#4f8f86", "#12302e", "#e4fff6", [("#2d5c57", 0.65, 600, 40), ("#1f4440", 0.85, 665, 25)],
              ray_count=5, ray_opacity=0.14)


def wreck_mid(svg, rng):
    floor = wave(rng, 660, 20)
    svg.add(path(ground(floor), fill="#35574f", fill_opacity=0.95))
    # The hull, lying tilted, its bow rising to the right.
    hx, hy = 1250, height_at(floor, 1250) + 30
    hull = [(hx - 620, hy), (hx - 560, hy - 170), (hx + 300, hy - 230), (hx + 560, hy - 320), (hx + 600, hy - 250),
            (hx + 520, hy)]
    svg.add(path(poly_d(hull), fill="#5b4636", stroke="#2a1d14", width=6))
    for k in range(6):
        px = hx - 480 + k * 170
        py = hy - 150 - k * 18
        svg.add(circle(px, py, 24, fill="#1d2a27", stroke="#c9a66b", width=6))
    for k in range(7):
        x0 = hx - 600 + k * 160
        svg.add(path("M%s %s L%s %s" % (f1(x0), f1(hy - 10), f1(x0 + 40), f1(hy - 190 - k * 12)),
                     stroke="#3a2b20", width=5, cap="round"))
    # The broken mast and a torn sail.
    mx, my = hx - 120, hy - 205
    svg.add(path("M%s %s L%s %s" % (f1(mx), f1(my), f1(mx - 160), f1(my - 330)), stroke="#4a3626", width=22,
                 cap="round"))
    svg.add(path(poly_d([(mx - 60, my - 130), (mx - 140, my - 300), (mx + 60, my - 250), (mx + 20, my - 150)]),
                 fill="#cdbf9b", fill_opacity=0.55, stroke="#7b6d4f", width=4))
    for x in (260, 2350):
        base = height_at(floor, x) + 15
        for s in boulder(rng, x, base, 70, "#486a61", "#1f3632"):
            svg.add(s)


def wreck_near(svg, rng):
    floor = wave(rng, 705, 16)
    svg.add(path(ground(floor), fill="#3f5a44", stroke="#1c2b20", width=4))
    for i in range(14):
        x = 80 + i * 190 + rng.uniform(-40, 40)
        base = height_at(floor, x) + 6
        pick = i % 4
        if pick == 0:
            svg.add(rect(x - 32, base - 70, 64, 70, rx=14, fill="#7a5634", stroke="#2f1e10", width=4))
            for yy in (base - 52, base - 20):
                svg.add(rect(x - 32, yy, 64, 8, fill="#3b3b3b"))
        elif pick == 1:
            pts = [(x - 60 + k * 16, base - 8 - (k % 2) * 10) for k in range(9)]
            svg.add(path(poly_d(pts, close=False), stroke="#5a5f63", width=9, cap="round"))
        elif pick == 2:
            for s in blades(rng, x, base, 5, rng.uniform(60, 100), "#6fa86b", "#2c4f2a"):
                svg.add(s)
        else:
            # An anchor half sunk in the sand.
            svg.add(path("M%s %s L%s %s" % (f1(x), f1(base - 110), f1(x), f1(base)), stroke="#4b5458", width=12,
                         cap="round"))
            svg.add(path("M%s %s Q%s %s %s %s" % (f1(x - 50), f1(base - 30), f1(x), f1(base + 10), f1(x + 50),
                                                f1(base - 30)), stroke="#4b5458", width=12, cap="round"))
            svg.add(circle(x, base - 118, 12, stroke="#4b5458", width=7))


def murky_surface(svg, rng):
    surface(svg, rng, "#d8f0e4", "#77b8a2", "#77b8a2", "#eefaf4")


# Twilight slope: deep blue-violet water going dark, sponges and sea pens, the last faint light.
def twilight_far(svg, rng):
    far_water(svg, rng, "#3a4f9a", "#0c1030", "#c8d2ff", [("#273672", 0.7, 560, 50), ("#1a2452", 0.85, 640, 35)],
              ray_count=4, ray_opacity=0.1)
    for s in glow_dots(rng, 25, (0, 100, W, 600), ["#9fb4ff", "#d6c6ff"], 1.5, 3):
        svg.add(s)


def twilight_mid(svg, rng):
    floor = wave(rng, 640, 40)
    svg.add(path(ground(floor), fill="#2a3068", fill_opacity=0.95))
    for i in range(12):
        x = 100 + i * 220 + rng.uniform(-60, 60)
        base = height_at(floor, x) + 10
        if i % 2 == 0:
            for s in sponge_tubes(rng, x, base, rng.uniform(110, 160), "#6a4c93", "#231642", "#3b2763"):
                svg.add(s)
        else:
            # A sea pen: a feathery stalk.
            h = rng.uniform(130, 190)
            svg.add(path("M%s %s L%s %s" % (f1(x), f1(base), f1(x), f1(base - h)), stroke="#e07a5f", width=8,
                         cap="round"))
            for k in range(8):
                yy = base - h * (0.35 + k * 0.08)
                svg.add(path("M%s %s Q%s %s %s %s" % (f1(x), f1(yy), f1(x - 30), f1(yy - 16), f1(x - 44), f1(yy - 4)),
                             stroke="#f2a68f", width=4, cap="round"))
                svg.add(path("M%s %s Q%s %s %s %s" % (f1(x), f1(yy), f1(x + 30), f1(yy - 16), f1(x + 44), f1(yy - 4)),
                             stroke="#f2a68f", width=4, cap="round"))


def twilight_near(svg, rng):
    floor = wave(rng, 700, 22)
    svg.add(path(ground(floor), fill="#1f2450", stroke="#0b0d24", width=4))
    for i in range(18):
        x = 60 + i * 150 + rng.uniform(-40, 40)
        base = height_at(floor, x) + 8
        if i % 3 == 0:
            for s in boulder(rng, x, base, rng.uniform(28, 48), "#3b3f7a", "#11133a"):
                svg.add(s)
        elif i % 3 == 1:
            for s in sea_fan(rng, x, base, rng.uniform(70, 100), "#8f7bd8", 0.8):
                svg.add(s)
        else:
            for s in star(x, base - 12, rng.uniform(13, 18), "#c86bfa", "#4a1c6b", rng.uniform(0, 1)):
                svg.add(s)


def dusk_surface(svg, rng):
    surface(svg, rng, "#b9c4ff", "#5561b8", "#5561b8", "#dfe4ff")


# The abyss: black-blue water without daylight, tall spires, and the glow of living lights.
def abyss_far(svg, rng):
    far_water(svg, rng, "#142048", "#02040c", "#ffffff", [("#0d1636", 0.8, 540, 70), ("#080e26", 0.9, 630, 45)],
              ray_count=0)
    for s in glow_dots(rng, 70, (0, 40, W, 640), ["#5ef2ff", "#8affc1", "#b388ff"], 1.5, 3.5):
        svg.add(s)


def abyss_mid(svg, rng):
    floor = wave(rng, 650, 35)
    svg.add(path(ground(floor), fill="#0f1a3a", fill_opacity=0.95))
    for i in range(11):
        x = 120 + i * 240 + rng.uniform(-70, 70)
        base = height_at(floor, x) + 15
        for s in spire(rng, x, base, rng.uniform(180, 330), rng.uniform(40, 65), "#1b2a55", "#070c20"):
            svg.add(s)
    for s in glow_dots(rng, 30, (0, 380, W, 700), ["#5ef2ff", "#8affc1"], 2, 4):
        svg.add(s)


def abyss_near(svg, rng):
    floor = wave(rng, 705, 20)
    svg.add(path(ground(floor), fill="#121a36", stroke="#04060f", width=4))
    for i in range(16):
        x = 70 + i * 170 + rng.uniform(-40, 40)
        base = height_at(floor, x) + 6
        if i % 2 == 0:
            # A glowing tube worm colony.
            for k in range(4):
                tx = x + (k - 1.5) * 18
                h = rng.uniform(40, 80)
                svg.add(rect(tx - 6, base - h, 12, h, rx=6, fill="#e9ecef", stroke="#495057", width=2))
                svg.add(circle(tx, base - h, 10, fill="#ff4d6d", fill_opacity=0.9))
        else:
            for s in boulder(rng, x, base, rng.uniform(26, 44), "#1e2b52", "#060a1c"):
                svg.add(s)
    for s in glow_dots(rng, 24, (0, 640, W, 740), ["#5ef2ff", "#b388ff"], 2, 3.5):
        svg.add(s)


def dark_surface(svg, rng):
    surface(svg, rng, "#4b5d8f", "#1b2448", "#2b3a70", "#7f8fc4")


# Ember vents: volcanic rock, chimneys glowing orange and smoke rising into warm, dark water.
def ember_far(svg, rng):
    far_water(svg, rng, "#5a3a4a", "#120708", "#ffd6a5", [("#3a2025", 0.75, 560, 60), ("#28141a", 0.9, 640, 40)],
              ray_count=3, ray_opacity=0.08)


def chimney(rng, x, base, height, fill, outline, glow):
    w0, w1 = rng.uniform(55, 75), rng.uniform(22, 32)
    pts = [(x - w0, base), (x - w1, base - height), (x + w1, base - height), (x + w0, base)]
    out = [path(poly_d(pts), fill=fill, stroke=outline, width=5)]
    out.append(ellipse(x, base - height, w1 * 1.2, 10, fill=glow, fill_opacity=0.95))
    for k in range(5):
        cy = base - height - 30 - k * 55
        r = 22 + k * 12
        out.append(circle(x + rng.uniform(-15, 15) + k * 8, cy, r, fill="#2b2222", fill_opacity=0.35 - k * 0.05))
    return out


def ember_mid(svg, rng):
    svg.radial("vent", [(0, "#ff9f1c", 0.55), (1, "#ff9f1c", 0)])
    floor = wave(rng, 650, 30)
    svg.add(path(ground(floor), fill="#2e1a1c", fill_opacity=0.95))
    for i in range(6):
        x = 220 + i * 450 + rng.uniform(-80, 80)
        base = height_at(floor, x) + 15
        h = rng.uniform(160, 260)
        svg.add(ellipse(x, base - h, 120, 90, fill="url(#vent)"))
        for s in chimney(rng, x, base, h, "#3d2624", "#120808", "#ffb703"):
            svg.add(s)


def ember_near(svg, rng):
    floor = wave(rng, 702, 20)
    svg.add(path(ground(floor), fill="#24140f", stroke="#0b0504", width=4))
    for i in range(24):
        x = 40 + i * 115 + rng.uniform(-30, 30)
        base = height_at(floor, x) + 5
        if i % 3 == 0:
            for s in boulder(rng, x, base, rng.uniform(24, 40), "#3a2320", "#0e0605"):
                svg.add(s)
            svg.add(path("M%s %s L%s %s" % (f1(x - 20), f1(base - 6), f1(x + 18), f1(base - 14)), stroke="#ff7b00",
                         width=4, cap="round"))
        elif i % 3 == 1:
            svg.add(ellipse(x, base - 4, 36, 9, fill="#ff6d00", fill_opacity=0.6))
        else:
            for s in shell(x, base, rng.uniform(10, 14), "#a68a7b", "#4a3328"):
                svg.add(s)


def ember_surface(svg, rng):
    surface(svg, rng, "#f2c6a0", "#8c4f3a", "#a0563f", "#ffe2c6")


# Ice shelf: pale cold water under the ice, icebergs hanging down, white sand and frosted rocks.
def ice_far(svg, rng):
    far_water(svg, rng, "#bfe9f5", "#2f6f8f", "#ffffff", [("#7fb6cc", 0.55, 610, 35), ("#5f99b3", 0.7, 670, 25)],
              ray_count=6, ray_opacity=0.2)


def ice_mid(svg, rng):
    floor = wave(rng, 665, 22)
    svg.add(path(ground(floor), fill="#8dbfd4", fill_opacity=0.9))
    for i in range(8):
        x = 160 + i * 340 + rng.uniform(-80, 80)
        base = height_at(floor, x) + 10
        for s in spire(rng, x, base, rng.uniform(120, 200), rng.uniform(60, 90), "#d8f3ff", "#5f8fa8"):
            svg.add(s)
    # The underside of the ice sheet, hanging from the top of the picture.
    edge = wave(rng, 55, 25, step=40)
    svg.add(path(poly_d([(0, 0)] + edge + [(W, 0)]), fill="#eefaff", fill_opacity=0.85, stroke="#9cc9dd", width=4))
    for i in range(9):
        x = 120 + i * 300 + rng.uniform(-60, 60)
        top = height_at(edge, x) - 5
        h = rng.uniform(90, 170)
        w = rng.uniform(50, 90)
        svg.add(path(poly_d([(x - w, top), (x - w * 0.3, top + h * 0.7), (x, top + h), (x + w * 0.4, top + h * 0.6),
                             (x + w, top)]), fill="#e3f6ff", stroke="#8fbfd6", width=4))


def ice_near(svg, rng):
    floor = wave(rng, 708, 14)
    svg.add(path(ground(floor), fill="#f4fbff", stroke="#9fc3d6", width=4))
    for i in range(18):
        x = 60 + i * 150 + rng.uniform(-40, 40)
        base = height_at(floor, x) + 6
        if i % 3 == 0:
            for s in boulder(rng, x, base, rng.uniform(26, 44), "#b9d6e4", "#6e94a8"):
                svg.add(s)
            svg.add(ellipse(x, base - 30, 30, 8, fill="#ffffff", fill_opacity=0.8))
        elif i % 3 == 1:
            for s in star(x, base - 12, rng.uniform(13, 17), "#ff8fa3", "#a23b54", rng.uniform(0, 1)):
                svg.add(s)
        else:
            for s in blades(rng, x, base, 3, rng.uniform(35, 60), "#7ccfb5", "#2f7a66"):
                svg.add(s)


def ice_surface(svg, rng):
    surface(svg, rng, "#ffffff", "#cfefff", "#cfefff", "#ffffff", foam="#ffffff")


# ---- the stage select's pictures ------------------------------------------------------------------------

PW, PH = 400, 240  # the size of the select screen's stage picture


def preview(top, bottom, floor, edge, features, rng, rays_on=True):
    """A look in miniature for the stage select: a rounded window of its water, its floor and a few of its
    shapes (the stage's fish are laid over it by the select screen)."""
    svg = Svg(PH, PW)
    svg.gradient("pv", [(0, top, 1), (1, bottom, 1)])
    svg.gradient("gl", [(0, "#ffffff", 0.4), (1, "#ffffff", 0)])
    svg.add(rect(10, 18, 380, 216, rx=26, fill="#0b2545", fill_opacity=0.35))
    svg.add(rect(10, 10, 380, 216, rx=26, fill="url(#pv)"))
    if rays_on:
        svg.add(path("M60 14 H100 L160 176 H110 Z M220 14 H250 L300 176 H262 Z", fill="#ffffff", fill_opacity=0.12))
    for f in features:
        svg.add(f)
    svg.add(path("M10 184 Q100 164 200 182 T390 174 V200 Q390 226 364 226 H36 Q10 226 10 200 Z", fill=floor,
                 stroke=edge, width=3))
    svg.add(rect(10, 10, 380, 216, rx=26, stroke="#ffffff", width=6, fill_opacity=0))
    return svg.text()


def preview_features(key, rng):
    out = []
    if key == "reef":
        for x in (50, 320, 345):
            out += blades(rng, x, 192, 3, 60, "#2e9e6a", "#14563a")
    elif key == "coral":
        out += branch_coral(rng, 60, 196, 70, "#ff8fab", "#5a2340", 2)
        out += branch_coral(rng, 340, 196, 60, "#ffb347", "#6b3a10", 2)
        out += sponge_tubes(rng, 300, 196, 44, "#9b5de5", "#3c1b6b", "#5a2d91")
    elif key == "rocks":
        out += arch(300, 200, 62, 72, 24, "#4f6d80", "#22394a")
        out += boulder(rng, 70, 196, 26, "#5e7c8f", "#22394a")
    elif key == "meadow":
        for x in range(44, 360, 22):
            out += blades(rng, x, 196, 2, rng.uniform(40, 70), "#3fa36b", "#1e5e3d")
    elif key == "wreck":
        out.append(path(poly_d([(230, 196), (240, 150), (330, 140), (372, 112), (380, 130), (366, 196)]),
                        fill="#5b4636", stroke="#2a1d14", width=4))
        for k in range(3):
            out.append(circle(262 + k * 34, 162 - k * 5, 7, fill="#1d2a27", stroke="#c9a66b", width=3))
    elif key == "twilight":
        out += sponge_tubes(rng, 70, 196, 60, "#6a4c93", "#231642", "#3b2763")
        out += glow_dots(rng, 10, (20, 30, 380, 150), ["#9fb4ff", "#d6c6ff"], 1.5, 2.5)
    elif key == "abyss":
        out += spire(rng, 80, 200, 110, 24, "#1b2a55", "#070c20")
        out += spire(rng, 330, 200, 80, 20, "#1b2a55", "#070c20")
        out += glow_dots(rng, 18, (20, 20, 380, 170), ["#5ef2ff", "#8affc1", "#b388ff"], 1.5, 3)
    elif key == "ember":
        out.append(ellipse(320, 120, 50, 40, fill="#ff9f1c", fill_opacity=0.3))
        out += chimney(rng, 320, 200, 80, "#3d2624", "#120808", "#ffb703")[:2]
        out += chimney(rng, 100, 200, 50, "#3d2624", "#120808", "#ffb703")[:2]
    elif key == "ice":
        out.append(path("M24 42 Q110 60 200 42 T376 46 V26 Q376 16 364 16 H36 Q24 16 24 26 Z", fill="#eefaff",
                        stroke="#9cc9dd", width=3))
        out.append(path(poly_d([(60, 38), (78, 80), (92, 44)]), fill="#e3f6ff", stroke="#8fbfd6", width=3))
        out += spire(rng, 320, 200, 70, 32, "#d8f3ff", "#5f8fa8")
    elif key == "kelp":
        for x in (50, 90, 320, 356):
            out += kelp(rng, x, 200, rng.uniform(120, 160), "#2f9e5f", 26, "#14563a", width=7)
    elif key == "shoals":
        out.append(ellipse(290, 196, 70, 24, fill="#f2d7a0"))
        out += star(90, 186, 14, "#ff8c42", "#9a3d0a", 0.3)
    return out


# Each look's miniature: water top and bottom, floor and its edge, whether daylight reaches it.
PREVIEWS = {
    "reef": ("#4fc3f7", "#1565a8", "#1c4f7c", "#0f3150", True),
    "coral": ("#5fd3ec", "#1a6f9e", "#e8c48a", "#8c6433", True),
    "rocks": ("#5d9cc2", "#17405f", "#35566e", "#16293a", True),
    "meadow": ("#8ee3cc", "#2a7a6c", "#e6d9a8", "#8f7a45", True),
    "wreck": ("#6fa89d", "#173b38", "#3f5a44", "#1c2b20", True),
    "twilight": ("#5565b8", "#121640", "#2a3068", "#0b0d24", False),
    "abyss": ("#1f2e63", "#03060f", "#121a36", "#04060f", False),
    "ember": ("#7a4a55", "#1a0a0c", "#2e1a1c", "#0b0504", False),
    "ice": ("#dff6ff", "#5fa3c2", "#f4fbff", "#9fc3d6", True),
    "kelp": ("#5cc49a", "#124c3c", "#2f5e3f", "#123020", True),
    "shoals": ("#7fdcf2", "#1f7fa8", "#f2d7a0", "#b08a4f", True),
}


def previews():
    out = {}
    for key, (top, bottom, floor, edge, light) in PREVIEWS.items():
        rng = random.Random("preview/" + key)
        out[key] = preview(top, bottom, floor, edge, preview_features(key, rng), rng, light)
    return out


PREVIEW_OUT = os.path.join(ROOT, "assets", "Resources", "Sprites", "UI", "Previews")


LOOKS = [
    Look("coral", "CoralGarden", coral_far, coral_mid, coral_near, sunny_surface),
    Look("rocks", "RockyArch", rock_far, rock_mid, rock_near, cool_surface),
    Look("meadow", "SeagrassMeadow", meadow_far, meadow_mid, meadow_near, meadow_surface),
    Look("wreck", "Shipwreck", wreck_far, wreck_mid, wreck_near, murky_surface),
    Look("twilight", "TwilightSlope", twilight_far, twilight_mid, twilight_near, dusk_surface),
    Look("abyss", "Abyss", abyss_far, abyss_mid, abyss_near, dark_surface),
    Look("ember", "EmberVents", ember_far, ember_mid, ember_near, ember_surface),
    Look("ice", "IceShelf", ice_far, ice_mid, ice_near, ice_surface),
]


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true", help="write nothing; fail when a picture is out of step")
    parser.add_argument("--out", default=OUT, help="where the pictures go (default: %(default)s)")
    args = parser.parse_args(argv)
    stale = []
    pictures = [(os.path.join(args.out, name), text) for look in LOOKS for name, text in sorted(look.pictures().items())]
    if args.out == OUT:
        pictures += [(os.path.join(PREVIEW_OUT, "%s.svg" % key), text) for key, text in sorted(previews().items())]
    else:
        pictures += [(os.path.join(args.out, "Preview_%s.svg" % key), text) for key, text in sorted(previews().items())]
    for p, text in pictures:
        name = os.path.relpath(p, os.path.join(ROOT, "assets"))
        old = None
        if os.path.exists(p):
            with open(p, encoding="utf-8") as f:
                old = f.read()
        if old == text:
            continue
        stale.append(name)
        if not args.check:
            os.makedirs(os.path.dirname(p), exist_ok=True)
            with open(p, "w", encoding="utf-8") as f:
                f.write(text)
    if args.check:
        for s in stale:
            print("backgrounds: %s is not in step with tools/stages/backgrounds.py" % s, file=sys.stderr)
        return 1 if stale else 0
    for s in stale:
        print("wrote %s" % s)
    return 0


if __name__ == "__main__":
    sys.exit(main())
