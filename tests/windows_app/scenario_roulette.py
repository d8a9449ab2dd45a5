"""The sample roulette heard through Wine's audio: a recording of the null sink the app plays to,
told apart into ticks, the decision sound and the judge sound."""

import array
import os
import subprocess
import time
import wave

from PIL import ImageChops

from moves import started
from screen import colour_box, runs
from theme import THEME
from wine_app import log_step, poll


def bursts_in(rate, channels, samples):
    """(start, end) in seconds of each sound in a recording: 5 ms windows louder than about -30 dBFS,
    with gaps under 100 ms bridged (the fastest ticks come 300 ms apart)."""
    step = rate // 200
    frame = step * channels
    loud = [max(map(abs, samples[i:i + frame]), default=0) > 1000 for i in range(0, len(samples), frame)]
    bursts = []
    for a, b in runs(loud, 1):
        if bursts and a * 0.005 - bursts[-1][1] < 0.1:
            bursts[-1] = (bursts[-1][0], b * 0.005)
        else:
            bursts.append((a * 0.005, b * 0.005))
    return bursts


def sound_bursts(wav_path):
    """The sounds of a finished recording."""
    with wave.open(str(wav_path)) as w:
        rate, channels = w.getframerate(), w.getnchannels()
        samples = array.array("h", w.readframes(w.getnframes()))
    return bursts_in(rate, channels, samples)


def heard_so_far(wav_path):
    """(the sounds, the seconds recorded) of a recording still being made: its header gives the
    sizes only once the recorder ends, so the samples are read to the end of what is written."""
    data = wav_path.read_bytes() if wav_path.exists() else b""
    pos, rate, channels = 12, None, None
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], int.from_bytes(data[pos + 4:pos + 8], "little")
        if chunk == b"fmt ":
            channels = int.from_bytes(data[pos + 10:pos + 12], "little")
            rate = int.from_bytes(data[pos + 12:pos + 16], "little")
        elif chunk == b"data" and rate and channels:
            body = data[pos + 8:]
            samples = array.array("h", body[:len(body) // (2 * channels) * 2 * channels])
            return bursts_in(rate, channels, samples), len(samples) / channels / rate
        pos += 8 + size + (size & 1)
    return [], 0.0


def ticks_heard(wav_path):
    return sum(1 for a, b in heard_so_far(wav_path)[0] if b - a < 0.3)


def judge_sound_over(wav_path):
    """Whether the recording holds two long sounds (the decision and the judge sound) and has gone
    quiet after the second."""
    bursts, length = heard_so_far(wav_path)
    long_sounds = [b for b in bursts if b[1] - b[0] >= 0.3]
    return len(long_sounds) >= 2 and bursts[-1] == long_sounds[-1] and length - long_sounds[-1][1] > 0.5


def roulette_heard(run):
    """The sample roulette by Space, Space and ↑ (合格), heard through Wine's audio in a recording of
    the null sink it plays to: ticks about 300 ms apart, slower ticks after ストップ, the decision
    sound, then the judge sound."""
    recording = run.work / "roulette.wav"
    recorder = subprocess.Popen(["parecord", "--device=" + os.environ.get("PIKARIMO_SINK", "rec") + ".monitor",
                                 "--file-format=wav", str(recording)])
    start = time.monotonic()
    app, opened = started(run, "roulette")
    try:
        if not opened:
            return run.check("the roulette runs", False, "no window")
        app.press(THEME.green, "roulette-home")  # サンプルセット
        app.press(THEME.green, "roulette-slide")  # ルーレット画面
        app.screen_until("roulette-before", lambda i: colour_box(i, THEME.yellow) is not None,
                         what="the roulette's スタート", pointer_off=False)
        app.key("space")  # スタート
        # Running for a while at its one pace: ten ticks in the recording (the checks of the
        # recording below judge what came).
        poll(lambda: ticks_heard(recording), lambda ticks: ticks >= 10, timeout=30)
        stopped = time.monotonic() - start
        app.key("space")  # ストップ
        # Settled once the photo has stood for longer than the slowest tick takes.
        shots = [app.shot("roulette-settled"), time.monotonic()]

        def settled(image):
            if ImageChops.difference(shots[0], image).getbbox() is not None:
                shots[:] = [image, time.monotonic()]
            return time.monotonic() - shots[1] >= 3.0
        poll(lambda: app.shot("roulette-settled"), settled, timeout=40)
        log_step("roulette settled", start)
        judged = time.monotonic() - start
        app.key("Up")  # 合格
        poll(lambda: judge_sound_over(recording), timeout=30)
        lines = app.console_lines()
        audio_failed = [line for line in lines if line.startswith("audio:") or line.startswith("Sound failed")]
        run.check("the roulette's sound opens and plays", not audio_failed,
                  f"audio trouble on the console: {audio_failed}")
    finally:
        app.quit()
        recorder.terminate()
        recorder.wait()
    # The recording starts when its client has connected, later than asked for; so the sounds are
    # told apart by their own order and lengths, not by when the keys went.
    bursts = sound_bursts(recording)
    long_sounds = [b for b in bursts if b[1] - b[0] >= 0.3]
    first_long = long_sounds[0][0] if long_sounds else float("inf")
    ticks = [a for a, b in bursts if b - a < 0.3 and a < first_long]
    gaps = [b - a for a, b in zip(ticks, ticks[1:])]
    median = sorted(gaps)[len(gaps) // 2] if gaps else 0
    # The roulette runs at one pace until ストップ, then each tick comes later than the last: the
    # slowing ticks are the run of long gaps at the end (one tick lost on a busy machine is not).
    slow_from = len(gaps)
    while slow_from > 0 and gaps[slow_from - 1] > 1.4 * median:
        slow_from -= 1
    running, slowing = gaps[:slow_from], gaps[slow_from:]
    median = sorted(running)[len(running) // 2] if running else 0
    heard = f"(heard: {[(round(a, 2), round(b, 2)) for a, b in bursts]})"
    run.check("the running roulette ticks about every 300 ms", len(running) >= 5 and 0.25 <= median <= 0.40,
              f"{len(running) + 1} ticks at one pace, {median * 1000:.0f} ms apart {heard}")
    run.check("after ストップ the ticks slow down", len(slowing) >= 2 and all(b > a for a, b in zip(slowing, slowing[1:])),
              f"the ticks after ストップ come {[round(g * 1000) for g in slowing]} ms apart {heard}")
    run.check("the decision sound follows the last tick, and ↑ (合格) plays its sound after it",
              len(long_sounds) == 2 and long_sounds[1][0] - long_sounds[0][1] > 1.0,
              f"long sounds at {long_sounds}, the second to come after ↑ pressed {judged - stopped:.1f} s after ストップ")
