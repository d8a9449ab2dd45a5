#!/usr/bin/env python3
"""Counts, per way of ending the app, how often the set whose "登録" was just pressed reaches the
store file: the real app (the test driver build/bin/pikarimo_shutdown_driver, which is the app
driven as a host would) over a store of 2,000 sets × 50 photos (about 60 MB), ended right after
the press while its save is still running.

    bench/app_end_trials.py [--build build] [--trials 20] [--ways sigterm,sighup,...]

Prints one table row per way: saved, lost, trials where the save had already ended before the
end was asked for, and the slowest end in seconds."""
import argparse, json, os, shutil, signal, subprocess, sys, tempfile, time

TITLE = "終わる前の 登録"
FOLDER_NAME = "2024年 夏休み 家族旅行 北海道 函館 小樽 札幌 旭川 富良野 美瑛 写真 整理済み 選り抜き " * 4


def make_store(path, sets=2000, photos=50):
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


def trial(driver, store_bytes, way):
    home = tempfile.mkdtemp(prefix="pikarimo_end_")
    folder = os.path.join(home, "Pikarimo", "PikarimoRoulette")
    os.makedirs(folder)
    store = os.path.join(folder, "pikarimo_preferences.json")
    with open(store, "wb") as f:
        f.write(store_bytes)
    env = dict(os.environ, XDG_DATA_HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"), SDL_AUDIODRIVER="dummy")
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
    elif way.startswith("display-lost"):
        display.kill()
    app.stderr.read()
    app.wait(timeout=120)
    took = time.monotonic() - asked
    if display:
        display.kill()
        display.wait()
    found = titles(store)
    saved = found is not None and len(found) == 2001 and found[-1] == TITLE
    shutil.rmtree(home, ignore_errors=True)
    return saved, already, took


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--trials", type=int, default=20)
    parser.add_argument("--ways", default="sigterm,sighup,sigint,display-lost,display-lost-while-loading,close,close-while-loading")
    options = parser.parse_args()
    driver = os.path.join(options.build, "bin", "pikarimo_shutdown_driver")
    with tempfile.TemporaryDirectory() as scratch:
        size = make_store(os.path.join(scratch, "s.json"))
        store_bytes = open(os.path.join(scratch, "s.json"), "rb").read()
    print("store: 2,000 sets x 50 photos, %.1f MB" % (size / 1e6))
    print("| way of ending | saved | lost | save already ended when asked | slowest end (s) |")
    print("|---|---|---|---|---|")
    for way in options.ways.split(","):
        results = [trial(driver, store_bytes, way) for _ in range(options.trials)]
        saved = sum(1 for r in results if r[0])
        print("| %s | %d | %d | %d | %.1f |" % (way, saved, len(results) - saved, sum(1 for r in results if r[1]),
                                               max(r[2] for r in results)), flush=True)


if __name__ == "__main__":
    sys.exit(main())
