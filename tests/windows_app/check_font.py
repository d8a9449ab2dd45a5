#!/usr/bin/python3
"""Checks font_check.exe's report: titles at weight 900 come from the app's own Black file, drawn
as it is, never emboldened on top."""
import sys

report = {}
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    if ": " in line:
        key, value = line.rstrip("\r\n").split(": ", 1)
        report[key] = value

results = []


def check(name, ok, host_sees):
    results.append(ok)
    print(("PASS " if ok else "FAIL ") + name + ("" if ok else ": " + host_sees), flush=True)


family = report.get("heavy family", "")
check("titles ask for the family only the Black file registered", family == "Noto Sans JP Black",
      f"titles are set in {family!r}, which is not the app's own Black file")
check("the font database resolves titles to that family", report.get("resolved family") == family,
      f"titles fall back to {report.get('resolved family')!r}: the host sees another typeface")
drawn = float(report.get("ink as drawn", "0"))
reference = float(report.get("ink of the file as it is", "1"))
check("titles are not emboldened on top of the Black file", drawn > 0 and drawn <= reference * 1.02,
      f"titles carry {drawn / reference:.0%} of the Black file's own ink: strokes merge (編 in セットを作成・編集)")
failed = results.count(False)
print(f"{len(results) - failed} passed, {failed} failed")
sys.exit(1 if failed else 0)
