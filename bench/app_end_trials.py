#!/usr/bin/env python3
"""Counts, per way of ending the app, how often the set whose "登録" was just pressed is there at
the next start: the real app (the test driver build/bin/pikarimo_shutdown_driver, which is the app
driven as a host would) over a store of 2,000 sets × 50 photos (about 60 MB), ended right after
the press while its save is still running (a signal, the display lost, the window closed, or
SIGKILL N ms after the press), then started again to list the sets.

    bench/app_end_trials.py [--build build] [--trials 20] [--ways sigterm,sigkill-0,...]
                            [--sets 2000] [--photos 50] [--slow-folder]

The way "done" measures instead how long "登録" takes until the host sees the set list, and the
longest stall of the UI thread meanwhile, then kills the app. --slow-folder puts the data folder
behind a FUSE mount whose every lookup takes 0.5 s (needs /dev/fuse and root).

Prints one table row per way: kept, lost, trials where the save had already ended before the
end was asked for, and the slowest end in seconds."""
import argparse, json, os, shutil, signal, subprocess, sys, tempfile, time

TITLE = "終わる前の 登録"
FOLDER_NAME = "2024年 夏休み 家族旅行 北海道 函館 小樽 札幌 旭川 富良野 美瑛 写真 整理済み 選り抜き " * 4


def make_store(path, sets, photos):
    texts = []
    for s in range(sets):
        paths = ["C:\\Users\\hanako\\Pictures\\%s\\set%d\\IMG_%04d.jpg" % (FOLDER_NAME, s, p) for p in range(photos)]
        texts.append(json.dumps({"title": "忘年会 %d" % s, "photoPathList": paths}, ensure_ascii=False, separators=(",", ":")))
    data = json.dumps({"pkrmapp.photoListKey": texts}, ensure_ascii=False, separators=(",", ":")).encode()
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    return len(data)


def titles(path):
    try:
        with open(path, "rb") as f:
            store = json.loads(f.read())
        return [json.loads(t)["title"] for t in store["pkrmapp.photoListKey"]]
    except Exception:
        return None


def next_start_titles(driver, env):
    """The sets as the next start of the app lists them (it applies what a crashed run's journal
    left), or None when it could not list them."""
    app = subprocess.Popen([driver, "set-list"], env=dict(env, QT_QPA_PLATFORM="offscreen"),
                           stderr=subprocess.PIPE, stdout=subprocess.DEVNULL)
    out = app.stderr.read().decode("utf-8", "replace")
    app.wait(timeout=600)
    count = last = None
    for line in out.splitlines():
        if line.startswith("driver: set list: ") and line.endswith(" sets"):
            count = int(line[len("driver: set list: "):-len(" sets")])
        if line.startswith("driver: last set: "):
            last = line[len("driver: last set: "):]
    return count, last


class SlowFolder:
    """The data folder through build/bin/pikarimo_slow_folder: every lookup of a name takes 0.5 s."""
    def __init__(self, build, source, mount):
        os.makedirs(mount, exist_ok=True)
        self.mount = mount
        self.server = subprocess.Popen([os.path.join(build, "bin", "pikarimo_slow_folder"), source, mount, "500"],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(1000):
            if os.stat(mount).st_dev != os.stat(os.path.dirname(mount)).st_dev:
                return
            time.sleep(0.02)
        raise RuntimeError("the slow folder was not mounted")

    def close(self):
        self.server.terminate()
        self.server.wait(timeout=30)
        subprocess.call(["umount", "-l", self.mount], stderr=subprocess.DEVNULL)


def trial(driver, build, store_bytes, sets, way, slow):
    home = tempfile.mkdtemp(prefix="pikarimo_end_")
    source = os.path.join(home, "data")
    folder = os.path.join(source, "Pikarimo", "PikarimoRoulette")
    os.makedirs(folder)
    store = os.path.join(folder, "pikarimo_preferences.json")
    with open(store, "wb") as f:
        f.write(store_bytes)
    mount = SlowFolder(build, source, os.path.join(home, "slow")) if slow else None
    data_home = mount.mount if mount else source
    env = dict(os.environ, XDG_DATA_HOME=data_home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_CACHE_HOME=os.path.join(home, "cache"), SDL_AUDIODRIVER="dummy")
    display = None
    if way.startswith("display-lost"):
        number = 200 + os.getpid() % 300
        display = subprocess.Popen(["Xvfb", ":%d" % number, "-nolisten", "tcp"], stderr=subprocess.DEVNULL)
        for _ in range(500):
            if os.path.exists("/tmp/.X11-unix/X%d" % number):
                break
            time.sleep(0.02)
        env.update(QT_QPA_PLATFORM="xcb", DISPLAY=":%d" % number)
    else:
        env.update(QT_QPA_PLATFORM="offscreen")
    args = [driver, TITLE, "loading" if way.endswith("while-loading") else "loaded"]
    if way.startswith("close"):
        args.append("close")
    app = subprocess.Popen(args, env=env, stderr=subprocess.PIPE, stdout=subprocess.DEVNULL)
    for line in app.stderr:
        if line.startswith(b"driver: pressed"):
            break
    already = TITLE.encode() in open(store, "rb").read()
    asked = time.monotonic()
    if way in ("sigterm", "sighup", "sigint"):
        app.send_signal({"sigterm": signal.SIGTERM, "sighup": signal.SIGHUP, "sigint": signal.SIGINT}[way])
    elif way.startswith("sigkill-"):
        time.sleep(int(way[len("sigkill-"):]) / 1000)
        app.kill()
    elif way.startswith("display-lost"):
        display.kill()
    elif way == "done":
        # Until the host sees the press done; then the app is killed.
        for line in app.stderr:
            if line.startswith(b"driver: done after "):
                words = line.decode().split()
                done_ms, stall_ms = float(words[3]), float(words[7])
                break
        app.kill()
    rest = app.stderr.read()
    app.wait(timeout=600)
    took = time.monotonic() - asked
    if display:
        display.kill()
        display.wait()
    count, last = next_start_titles(driver, env)
    saved = count == sets + 1 and last == TITLE
    if mount:
        mount.close()
    shutil.rmtree(home, ignore_errors=True)
    if way == "done":
        return saved, already, took, done_ms, stall_ms
    return saved, already, took


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--trials", type=int, default=20)
    parser.add_argument("--ways", default="sigterm,sighup,sigint,display-lost,display-lost-while-loading,close,close-while-loading,"
                                          "sigkill-0,sigkill-20,sigkill-50,sigkill-100,sigkill-300,sigkill-1000")
    parser.add_argument("--sets", type=int, default=2000)
    parser.add_argument("--photos", type=int, default=50)
    parser.add_argument("--slow-folder", action="store_true", help="the data folder answers every lookup after 0.5 s")
    options = parser.parse_args()
    driver = os.path.join(options.build, "bin", "pikarimo_shutdown_driver")
    with tempfile.TemporaryDirectory() as scratch:
        size = make_store(os.path.join(scratch, "s.json"), options.sets, options.photos)
        store_bytes = open(os.path.join(scratch, "s.json"), "rb").read()
    print("store: %d sets x %d photos, %.1f MB%s" % (options.sets, options.photos, size / 1e6,
                                                    ", on a folder whose lookups take 0.5 s" if options.slow_folder else ""))
    print("| way of ending | kept at the next start | lost | save already ended when asked | slowest end (s) |")
    print("|---|---|---|---|---|")
    for way in options.ways.split(","):
        results = [trial(driver, options.build, store_bytes, options.sets, way, options.slow_folder) for _ in range(options.trials)]
        saved = sum(1 for r in results if r[0])
        line = "| %s | %d | %d | %d | %.1f |" % (way, saved, len(results) - saved, sum(1 for r in results if r[1]),
                                                max(r[2] for r in results))
        if way == "done":
            done = sorted(r[3] for r in results)
            stall = sorted(r[4] for r in results)
            line += " 登録 to done: median %.1f ms (max %.1f); longest UI stall: median %.1f ms (max %.1f) |" % (
                done[len(done) // 2], done[-1], stall[len(stall) // 2], stall[-1])
        print(line, flush=True)


if __name__ == "__main__":
    sys.exit(main())
