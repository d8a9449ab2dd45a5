#!/usr/bin/python3
"""Plays the real Windows app under Wine, as a host would, and checks what the host would see.

Usage: drive_app.py APP_FOLDER WORK_FOLDER

APP_FOLDER holds pikarimo_roulette.exe as installed or unzipped from the release zip. The script
expects Wine, a fresh WINEPREFIX and a running Xvfb display in its environment
(scripts/test_windows_app sets them up). Screenshots land in WORK_FOLDER. Each check prints PASS or
FAIL with what a host would see; the last line counts them.

The scenarios are in scenario_*.py, in the order below: later ones play the sets earlier ones
made. The machinery they share is in wine_app.py (the app under Wine, its console, the waits),
screen.py (what a screenshot shows), win_dialogs.py (the native dialogs), moves.py (the moves
through the app's screens) and host.py (the host's files and the app's store).
"""

import sys
import time

import scenario_first_run
import scenario_formats
import scenario_roulette
import scenario_sets
import scenario_write_out
from win_dialogs import Clipboard
from wine_app import Run, Stopped

# Checks that fail for a fault that is known and not mended yet, by name, with the fault.
KNOWN_FAULTS = {}

STEPS = (
    scenario_first_run.home_screen,
    scenario_first_run.sample_slide_show,
    scenario_sets.register_a_set,
    scenario_sets.register_through_the_dialog,
    scenario_sets.edit_a_set_of_twelve,
    scenario_sets.play_through_the_chooser,
    scenario_write_out.write_out_and_read_in,
    scenario_write_out.long_path_on_another_drive,
    scenario_roulette.roulette_heard,
    scenario_sets.end_session_after_register,
    scenario_first_run.second_launch_hands_over,
    scenario_first_run.home_screen_at_150_percent,
    scenario_formats.photo_formats_through_the_dialog,
)


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    run = Run(argv[1], argv[2], KNOWN_FAULTS)
    run.work.mkdir(parents=True, exist_ok=True)
    run.clipboard = Clipboard()
    try:
        for step in STEPS:
            start = time.monotonic()
            print(f"{step.__name__}:", flush=True)
            try:
                step(run)
            except Stopped:
                pass  # its FAIL line is out; the other steps still run
            except Exception as e:  # a broken step is a failed check, and the others still run
                run.check(step.__name__, False, f"the step broke: {e!r}")
            print(f"  {step.__name__} took {time.monotonic() - start:.1f} s", flush=True)
    finally:
        run.clipboard.end()
    print(run.results.summary())
    return 1 if run.results.failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
