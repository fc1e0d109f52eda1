#!/usr/bin/env python3
"""The page in headless Chromium, driven by chromedriver over plain WebDriver (HTTP), with
the page served from loopback.

    browser_test.py --page DIR --native STREETFALL [--window STREETFALL_WINDOW] CASE...

Cases: menu_draws, follows_size, tap_play, two_fingers, store_kept, measure. Each starts its own browser
with a fresh profile. Prints one line per case and a closing 'N passed, N failed'.
"""
import argparse
import base64
import json
import math
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import traceback
import urllib.error
import urllib.request
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
WIDTH, HEIGHT = 1280, 720


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_port(port, process, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if process.poll() is not None:
            raise RuntimeError(f"{process.args[0]} ended with status {process.returncode}")
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.5):
                return
        except OSError:
            time.sleep(0.05)
    raise RuntimeError(f"nothing listens on port {port}")


# --- PNG, enough to compare screenshots -----------------------------------------------------

def read_png(data):
    """RGB rows of an 8-bit RGB or RGBA PNG, as (width, height, bytes)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), "only 8-bit RGB or RGBA"
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    out = bytearray(width * height * 3)
    prev = bytearray(stride)
    for y in range(height):
        filt = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if filt == 1:
                line[i] = (line[i] + a) & 255
            elif filt == 2:
                line[i] = (line[i] + b) & 255
            elif filt == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif filt == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        if channels == 3:
            out[y * width * 3:(y + 1) * width * 3] = line
        else:
            row = out[y * width * 3:(y + 1) * width * 3]
            row[0::3], row[1::3], row[2::3] = line[0::4], line[1::4], line[2::4]
            out[y * width * 3:(y + 1) * width * 3] = row
    return width, height, bytes(out)


def compare_images(a, b):
    """The mean absolute difference per channel, and the share of pixels off by more than 48
    in some channel."""
    (wa, ha, pa), (wb, hb, pb) = a, b
    assert (wa, ha) == (wb, hb), f"sizes differ: {wa}x{ha} and {wb}x{hb}"
    total, off = 0, 0
    for i in range(0, len(pa), 3):
        d = (abs(pa[i] - pb[i]), abs(pa[i + 1] - pb[i + 1]), abs(pa[i + 2] - pb[i + 2]))
        total += sum(d)
        if max(d) > 48:
            off += 1
    return total / len(pa), off / (wa * ha)


# --- WebDriver ------------------------------------------------------------------------------

class Browser:
    """A headless Chromium with a fresh profile, through chromedriver."""

    def __init__(self, width=WIDTH, height=HEIGHT, scale=1):
        self.profile = tempfile.mkdtemp(prefix="streetfall-chromium-")
        self.port = free_port()
        self.driver = subprocess.Popen(
            ["chromedriver", f"--port={self.port}"], stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        wait_for_port(self.port, self.driver)
        args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", f"--user-data-dir={self.profile}",
                f"--window-size={width},{height + 200}",
                "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
                "--autoplay-policy=no-user-gesture-required", "--mute-audio",
                "--disable-renderer-backgrounding", "--disable-background-timer-throttling"]
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        binary = shutil.which("chromium")
        caps = {"capabilities": {"alwaysMatch": {
            "browserName": "chrome",
            "goog:chromeOptions": {"binary": binary, "args": args}}}}
        self.session = self.call("POST", "/session", caps)["sessionId"]
        self.screen(width, height, scale)

    def screen(self, width, height, scale=1, mobile=False):
        """The viewport's size in CSS pixels and the device's pixel ratio, as a phone has."""
        self.cdp("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": scale, "mobile": mobile})

    def cdp(self, command, params):
        return self.call("POST", self.s("/goog/cdp/execute"), {"cmd": command, "params": params})

    def call(self, method, path, body=None):
        url = f"http://127.0.0.1:{self.port}{path}"
        data = json.dumps(body).encode() if body is not None else None
        req = urllib.request.Request(url, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=120) as r:
                return json.loads(r.read())["value"]
        except urllib.error.HTTPError as e:
            raise RuntimeError(f"WebDriver {method} {path}: {e.read().decode()[:500]}")

    def s(self, path):
        return f"/session/{self.session}{path}"

    def go(self, url):
        self.call("POST", self.s("/url"), {"url": url})

    def js(self, script, *args):
        return self.call("POST", self.s("/execute/sync"), {"script": script, "args": list(args)})

    def js_async(self, script, *args):
        return self.call("POST", self.s("/execute/async"), {"script": script, "args": list(args)})

    def page(self):
        return self.js("return window.streetfall || null;") or {}

    def wait(self, what, condition, seconds=60):
        deadline = time.time() + seconds
        while time.time() < deadline:
            state = self.page()
            if condition(state):
                return state
            time.sleep(0.1)
        raise AssertionError(f"timed out waiting for {what}; the page: "
                             f"{json.dumps({k: v for k, v in state.items() if k != 'trace'})}")

    def screenshot(self):
        return base64.b64decode(self.call("GET", self.s("/screenshot")))

    def fingers(self, *tracks):
        """One W3C touch pointer per track; a track is a list of actions (pointerMove with x,
        y and duration; pointerDown; pointerUp; pause with duration)."""
        sources = []
        for n, track in enumerate(tracks):
            actions = []
            for a in track:
                a = dict(a)
                if a["type"] == "pointerMove":
                    a.setdefault("origin", "viewport")
                    a["x"], a["y"] = int(a["x"]), int(a["y"])
                if a["type"] in ("pointerDown", "pointerUp"):
                    a.setdefault("button", 0)
                actions.append(a)
            sources.append({"type": "pointer", "id": f"finger{n}",
                            "parameters": {"pointerType": "touch"}, "actions": actions})
        self.call("POST", self.s("/actions"), {"actions": sources})
        self.call("DELETE", self.s("/actions"))

    def read_file(self, path):
        return self.js("return window.Module.FS.readFile(arguments[0], {encoding: 'utf8'});", path)

    def close(self):
        try:
            self.call("DELETE", self.s(""))
        except Exception:
            pass
        self.driver.terminate()
        try:
            self.driver.wait(10)
        except subprocess.TimeoutExpired:
            self.driver.kill()
        shutil.rmtree(self.profile, ignore_errors=True)


def page_url(base, args):
    return base + "index.html?" + "&".join(
        "arg=" + urllib.request.quote(a, safe="") for a in args)


def tap(x, y, hold_ms=80):
    return [{"type": "pointerMove", "x": x, "y": y, "duration": 0}, {"type": "pointerDown"},
            {"type": "pause", "duration": hold_ms}, {"type": "pointerUp"}]


# --- Cases ----------------------------------------------------------------------------------

def case_menu_draws(ctx):
    """The main menu draws as the native window draws it."""
    reference = os.path.join(ctx.tmp, "menu-native.png")
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    subprocess.run([ctx.native, "play", "--frames", "20", "--mute", "--screenshot", reference,
                    "--prefs", os.path.join(ctx.tmp, "menu.sqlite3")],
                   env=env, check=True, stdout=subprocess.DEVNULL, timeout=120)
    b = ctx.browser()
    b.go(page_url(ctx.base, ["play", "--mute"]))
    b.wait("20 frames", lambda p: p.get("frames", 0) >= 20)
    shot = b.screenshot()
    with open(os.path.join(ctx.tmp, "menu-browser.png"), "wb") as f:
        f.write(shot)
    mean, off = compare_images(read_png(shot), read_png(open(reference, "rb").read()))
    print(f"  menu against native: mean difference {mean:.2f}, {off * 100:.2f}% of pixels off")
    assert mean < 2.0 and off < 0.01, f"the menu differs: mean {mean:.2f}, {off * 100:.2f}% off"


def case_tap_play(ctx):
    """A tap on Play reaches the level selection."""
    b = ctx.browser()
    record = "/tmp/menu-session.yaml"
    # With the sound on: the tap also wakes the page's audio.
    b.go(page_url(ctx.base, ["play", "--record", record, "--frames", "150"]))
    b.wait("the menu", lambda p: p.get("frames", 0) >= 15)
    b.fingers(tap(640, 308))
    state = b.wait("the session's end", lambda p: p.get("ended") is not None)
    assert state["ended"] == 0, f"the page ended with status {state['ended']}"
    session = b.read_file(record)
    assert 'expect: {scene: "Level_Seletion"}' in session, \
        "the session did not end at the level selection:\n" + session[-800:]


def case_follows_size(ctx):
    """The canvas fills the window at the device's pixel ratio, and follows a resize."""
    b = ctx.browser()
    b.screen(640, 360, 2, mobile=True)
    b.go(page_url(ctx.base, ["play", "--mute"]))
    b.wait("the menu", lambda p: p.get("frames", 0) >= 5)
    size = "var c = document.getElementById('canvas'); return [c.width, c.height];"
    assert b.js(size) == [1280, 720], f"canvas {b.js(size)} for 640 x 360 at ratio 2"
    b.screen(900, 400, 3, mobile=True)
    deadline = time.time() + 10
    while b.js(size) != [2700, 1200] and time.time() < deadline:
        time.sleep(0.1)
    assert b.js(size) == [2700, 1200], f"canvas {b.js(size)} after a resize to 900 x 400 at 3"
    style = b.js("return getComputedStyle(document.getElementById('canvas')).touchAction;")
    assert style == "none", f"touch-action is {style}"


def run_native(ctx, scenario_text, name):
    path = os.path.join(ctx.tmp, name)
    with open(path, "w") as f:
        f.write(scenario_text)
    r = subprocess.run([ctx.native, "run", path], capture_output=True, text=True, timeout=300)
    return r.returncode, r.stdout + r.stderr


def case_two_fingers(ctx):
    """In level4 on the touch device, one finger on the stick moves the player while another
    holds Aim and a third taps Fire: the shot is counted. The session recorded in the page
    replays natively to the same end."""
    b = ctx.browser()
    record = "/tmp/level4-session.yaml"
    b.go(page_url(ctx.base, ["play", "--scene", "level4", "--device", "touch", "--mute",
                             "--record", record, "--frames", "360"]))
    b.wait("level4", lambda p: p.get("frames", 0) >= 20)
    stick = [{"type": "pointerMove", "x": 160, "y": 560, "duration": 0},
             {"type": "pointerDown"},
             {"type": "pointerMove", "x": 160, "y": 470, "duration": 200},
             {"type": "pause", "duration": 2200}, {"type": "pointerUp"}]
    aim = [{"type": "pause", "duration": 300},
           {"type": "pointerMove", "x": 1055, "y": 445, "duration": 0},
           {"type": "pointerDown"}, {"type": "pause", "duration": 1900}, {"type": "pointerUp"}]
    fire = [{"type": "pause", "duration": 1300}] + tap(1185, 445, 120)
    b.fingers(stick, aim, fire)
    state = b.wait("the session's end", lambda p: p.get("ended") is not None)
    assert state["ended"] == 0, f"the page ended with status {state['ended']}"
    session = b.read_file(record)
    at = re.search(r'expect: \{position: "Player Instance", near: \[([^\]]*)\]', session)
    assert at, "no player position in the recording:\n" + session[-800:]
    x, y, z = (float(v) for v in at.group(1).split(","))
    moved = math.hypot(x, z)
    print(f"  the player ended {moved:.2f} units from where he started")
    assert moved > 0.5, f"the player did not move: he ended at [{x}, {y}, {z}]"
    status, out = run_native(ctx, session, "level4-session.yaml")
    assert status == 0, "the recorded session does not replay natively to its end:\n" + out[-1500:]
    shot = session.rstrip("\n") + "\n" + (
        '  - expect: {field: {object: "Player Instance/RightUpperArm/RightHand/Pistol", '
        'component: vShooterWeapon, field: ammo}, equals: 11}\n')
    status, out = run_native(ctx, shot, "level4-shot.yaml")
    assert status == 0, "the shot was not counted:\n" + out[-1500:]


def case_store_kept(ctx):
    """The preferences store outlives a reload: the level the player reached is still there."""
    b = ctx.browser()
    b.go(page_url(ctx.base, ["play", "--scene", "level4", "--device", "touch", "--mute",
                             "--frames", "30"]))
    b.wait("the store saved", lambda p: p.get("ended") is not None and p.get("storeSaves", 0) > 0)
    record = "/tmp/after-reload.yaml"
    b.go(page_url(ctx.base, ["play", "--scene", "Level_Seletion", "--mute", "--record", record,
                             "--frames", "10"]))
    b.wait("the session's end", lambda p: p.get("ended") is not None)
    session = b.read_file(record)
    head = session.split("steps:")[0]
    assert re.search(r'savelevel\W+level4', head), \
        "the store did not keep the level across the reload:\n" + head
    # A link that would have the program write over the store is refused before it starts.
    store = "/home/web_user/.local/share/streetfall/prefs.sqlite3"
    for args in (["play", "--record", store], ["play", f"--screenshot=/tmp/../{store}"]):
        b.go(page_url(ctx.base, args))
        state = b.wait("the refusal", lambda p: p.get("ended") is not None, seconds=10)
        assert state["ended"] == 2, f"{args} was not refused"
        started = b.js("return !!window.Module;")
        assert not started, f"{args} started the program"


def case_measure(ctx):
    """Frame rate, time to the first frame and memory in level4 (figures, no limits)."""
    b = ctx.browser()
    b.go(page_url(ctx.base, ["play", "--scene", "level4", "--device", "touch", "--mute"]))
    state = b.wait("level4", lambda p: p.get("frames", 0) >= 30)
    first = state["firstFrameMs"]
    start = b.page()["frames"]
    t0 = time.time()
    time.sleep(ctx.seconds)
    frames = b.page()["frames"] - start
    fps = frames / (time.time() - t0)
    memory = b.js("return {wasm: window.Module.HEAPU8.length,"
                  " js: performance.memory ? performance.memory.usedJSHeapSize : 0};")
    print(f"  first frame at {first:.0f} ms; {fps:.1f} frames per second over {ctx.seconds} s;"
          f" wasm memory {memory['wasm'] / 2**20:.0f} MiB, JS heap {memory['js'] / 2**20:.1f} MiB")


CASES = {name[5:]: fn for name, fn in globals().items() if name.startswith("case_")}


class Context:
    def __init__(self, args, base, tmp):
        self.native = args.native
        self.base = base
        self.tmp = tmp
        self.seconds = args.seconds
        self.browsers = []

    def browser(self):
        b = Browser()
        self.browsers.append(b)
        return b

    def close(self):
        for b in self.browsers:
            b.close()
        self.browsers = []


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True, help="the built page's folder")
    parser.add_argument("--native", required=True, help="the native window program")
    parser.add_argument("--seconds", type=float, default=5.0, help="measure: how long")
    parser.add_argument("cases", nargs="+", choices=sorted(CASES))
    args = parser.parse_args()
    port = free_port()
    server = subprocess.Popen([sys.executable, os.path.join(ROOT, "web", "serve.py"), "--dir",
                               args.page, "--port", str(port), "--quiet"],
                              stderr=subprocess.DEVNULL)
    passed = failed = 0
    try:
        wait_for_port(port, server)
        for name in args.cases:
            tmp = tempfile.mkdtemp(prefix=f"streetfall-{name}-")
            ctx = Context(args, f"http://127.0.0.1:{port}/", tmp)
            started = time.time()
            try:
                CASES[name](ctx)
                passed += 1
                print(f"ok {name} ({time.time() - started:.1f} s)")
                shutil.rmtree(tmp, ignore_errors=True)
            except Exception:
                failed += 1
                print(f"FAILED {name} ({time.time() - started:.1f} s); files kept in {tmp}")
                traceback.print_exc(file=sys.stdout)
            finally:
                ctx.close()
    finally:
        server.terminate()
        server.wait(10)
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
