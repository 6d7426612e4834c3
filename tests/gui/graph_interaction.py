#!/usr/bin/python3
"""Drives the real program on a 1 kHz square wave, as a user would, under a
virtual X server (run through run-graph-interaction.sh). Writes screenshots
to OUT and checks what can be read back from the pixels and the geometry."""
import os
import subprocess
import sys
import time

BUILD, SOURCE, OUT = sys.argv[1], sys.argv[2], sys.argv[3]
PROGRAM = os.path.join(BUILD, "app", "kvx4100")
DUMP = os.path.join(BUILD, "tests", "gui", "graph_layout_dump")
SCENARIO = os.path.join(SOURCE, "tests", "gui", "square-1khz.json")
RED = (255, 0, 0)
failures = []


def xdo(*args):
    return subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True, text=True).stdout


def shot(name=None):
    data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    if name:
        subprocess.run(["convert", "ppm:-", os.path.join(OUT, name)], input=data, check=True)
    # P6 header: magic, width, height, maxval.
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:]
    return width, height, lambda x, y: tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3])


def wait_until(condition, seconds=10.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.1)
    return False


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


app = subprocess.Popen([PROGRAM, "--simulate=" + SCENARIO], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    wid = xdo("search", "--sync", "--name", "KVX-4100").split()[0]

    # The graph pane: the black area below the toolbar, down to the status bar.
    def pane():
        width, height, px = shot()
        top = next((y for y in range(20, height) if px(3, y) == (0, 0, 0)), height)
        bottom = next((y for y in range(top, height) if px(3, y) != (0, 0, 0)), height)
        return top, bottom - top, px
    check(wait_until(lambda: pane()[1] > 400), "the graph pane is shown")
    top, height, _ = pane()
    print("graph pane: top %d, height %d" % (top, height))
    rects = {}
    for line in subprocess.run([DUMP, "1280", str(height)], check=True, capture_output=True, text=True).stdout.split("\n"):
        if line:
            name, *v = line.split()
            rects[name] = [int(n) for n in v]
    plot = rects["plot"]

    def at(name, dx=None, dy=None):
        l, t, r, b = rects[name]
        return (l + r) // 2 if dx is None else l + dx, top + ((t + b) // 2 if dy is None else t + dy)

    def click(point, button=1):
        xdo("mousemove", "--window", wid, point[0], point[1], "click", button)

    def drag(start, end, button=1):
        xdo("mousemove", "--window", wid, start[0], start[1], "mousedown", button)
        xdo("mousemove", "--window", wid, (start[0] + end[0]) // 2, end[1])
        xdo("mousemove", "--window", wid, end[0], end[1], "mouseup", button)

    # 1 ms/div: three clicks on the left end of the time-base box (10, 5, 2.5, 1).
    for _ in range(3):
        click(at("timeBaseBox", dx=8))
        time.sleep(0.2)
    # Space starts, one second of data, Space stops.
    xdo("key", "--window", wid, "space")
    time.sleep(1.5)
    xdo("key", "--window", wid, "space")
    time.sleep(0.5)
    _, _, px = shot("1-stopped-square.png")

    mid = top + (plot[1] + plot[3]) // 2
    # Zero line of CH1 dragged to the middle of the plot.
    zero_strip = rects["zeroStrip"]
    zx = (zero_strip[0] + zero_strip[2]) // 2
    zy = next((y for y in range(top + plot[1], top + plot[3]) if px(zx, y) == RED), None)
    check(zy is not None, "CH1's zero marker found in the zero strip")
    if zy is not None:
        drag((zx, zy), (zx, mid), 1)
        time.sleep(0.4)
        _, _, px = shot("2-zero-line-dragged.png")
        check(any(px(zx, y) == RED for y in range(mid - 3, mid + 4)), "CH1's zero marker follows to the middle")

    # Rising edges of CH1: columns where the red trace runs vertically, followed by the high level.
    columns = []
    for x in range(plot[0] + 1, plot[2] - 1):
        reds = [y for y in range(top + plot[1], top + plot[3]) if px(x, y) == RED]
        if reds and max(reds) - min(reds) > 20:
            columns.append((x, min(reds), max(reds)))
    edges = []
    for x, y0, y1 in columns:
        if edges and x - edges[-1][0] < 5:
            continue
        after = [y for y in range(top + plot[1], top + plot[3]) if px(min(x + 6, plot[2] - 2), y) == RED]
        before = [y for y in range(top + plot[1], top + plot[3]) if px(max(x - 6, plot[0] + 1), y) == RED]
        if after and before:
            edges.append((x, min(after) < min(before)))
    rising = [x for x, up in edges if up]
    print("edges (x, rising):", edges)
    check(len(rising) >= 3, "at least three rising edges on the screen")
    if len(rising) >= 3:
        xa, xb = rising[0], rising[1]
        # Cursors on: the "Kurzor" button, then A with the left, B with the right button.
        xdo("mousemove", "--window", wid, 526, 38, "click", 1)
        drag((xa + 40, top + plot[1] + 100), (xa, top + plot[1] + 100), 1)
        drag((xb - 40, top + plot[1] + 200), (xb, top + plot[1] + 200), 3)
        time.sleep(0.3)
        shot("3-cursors-on-rising-edges.png")
        us_per_pixel = 1000 * 10 / (plot[2] - plot[0])
        dt = (xb - xa) * us_per_pixel
        f = 1e6 / dt
        resolution = 1e6 / (dt - us_per_pixel) - f
        print("dt = %.4f ms, f = %.4f Hz (one pixel: %.2f Hz)" % (dt / 1000, f, resolution))
        check(abs(f - 1000) <= resolution, "the cursors on two adjacent rising edges give 1000 Hz within one pixel")

    # Scale: CH1 up from 2.0 to 5.0; the divider read back from the logger shows what it received.
    click(at("scaleUp0"))
    time.sleep(0.5)
    shot("4-scale-up.png")

    # Time track one division back on the stopped data.
    click(at("stepBack1"))
    time.sleep(0.5)
    shot("5-stepped-back.png")

    # Channel properties of CH2 by a right click on its label box; rename it.
    click(at("labelBox1"), 3)
    dialogs = []
    check(wait_until(lambda: bool(dialogs.extend(xdo("search", "--name", "Tulajdons").split()) or dialogs)),
          "the channel properties dialog opened")
    if dialogs:
        dlg = dialogs[0]
        geometry = xdo("getwindowgeometry", dlg)
        print(geometry.strip())
        time.sleep(0.3)
        shot("6-properties-dialog.png")
        xdo("mousemove", "--window", dlg, 75 + 50, 34 + 9, "click", "--repeat", 3, 1)
        xdo("key", "--window", dlg, "ctrl+a")
        xdo("type", "--window", dlg, "Lambda")
        time.sleep(0.3)
        shot("6b-name-typed.png")
        xdo("mousemove", "--window", dlg, 110, 131, "click", 1)  # OK

        def closed():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "Tulajdons"], capture_output=True, text=True)
            return not found.stdout.strip()
        check(wait_until(closed, 5), "the dialog closed with OK")
        time.sleep(0.5)
        shot("7-renamed.png")
finally:
    app.terminate()
    app.wait(10)

print("%d failure(s)" % len(failures))
sys.exit(1 if failures else 0)
