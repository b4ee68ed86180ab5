# Player skin 1 "Finn": a friendly teal fish with orange fins. It has no inhale ability in the game,
# but carries the state anyway so every skin looks the same to the animator.
name = Skin_01
kind = player
size = Small
index = 1
faces = left
body.length = 0.6
body.height = 0.55
body.blunt = 1.3
body.hump = 0.15
color.top = #00a6a6
color.bottom = #b8fff0
color.outline = #024747
color.fin = #ff9f1c
pattern = stripes
pattern.color = #e9fffb
pattern.count = 2
pattern.width = 0.06
tail.shape = round
tail.length = 0.22
tail.spread = 0.55
dorsal.start = 0.25
dorsal.end = 0.7
dorsal.height = 0.35
anal.height = 0.16
eye.size = 0.2
eye.iris = #1565c0
