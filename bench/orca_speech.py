#!/usr/bin/python3
"""What Orca said at each step: reads Orca's debug log and the steps file, prints the speech.

Usage: orca_speech.py ORCA_LOG STEPS
STEPS holds one line per step, "HH:MM:SS.ffffff name", in the order they were taken; every
"SPEECH OUTPUT" line of the log (and every complaint about what it was asked to speak) is shown
under the last step taken before it. Then, for the steps named in HEARD, whether what was said
there holds what a person needs to hear (or nothing, while running); exit status 1 if not.
"""

import re
import sys

LINE = re.compile(r"^(\d\d:\d\d:\d\d\.\d+) - (SPEECH OUTPUT: .*|SPEECH: bad content.*|.*Could not process.*)$")


# (step, pattern the speech of that step must match; None: nothing may be said but key echoes)
HEARD = [
    ("Sonteva: Tab to cell Akzent 1, Schlag 1 (on)", r"Akzent 1, Schlag 1 check box checked"),
    ("Sonteva: Tab to cell Akzent 1, Schlag 2 (off)", r"Akzent 1, Schlag 2 check box not checked"),
    ("Sonteva: Space on the cell (turns it on)", r"'checked'"),
    ("Sonteva: Space on the cell again (turns it off)", r"'not checked'"),
    ("Sonteva: Space on START", r"Metronom läuft"),
    ("Sonteva: 6 s running", None),
    ("Sonteva: Space on STOP", r"Metronom steht"),
    ("Sonteva: Space on Tempo +1", r"notification \d+"),
    ("Sonteva: Return on Tempo +1", r"notification \d+"),
    ("Sonteva: Right on the weight", r"'\d+'"),
    ("Sonteva: Space while the weight has the focus", r"STOP push button.*Metronom läuft"),
    ("Sonteva: Tab", r"Tempo slider"),
    ("Sonteva: Tab after the click", r"Tempo \+10 push button"),
    ("Sonteva: Down in the preset list", r"Kick"),
    ("Metronome: Space on START", r"Metronom läuft"),
    ("Metronome: 6 s running", None),
    ("Metronome: Space on STOP", r"Metronom steht"),
    ("Metronome: Space while the weight has the focus", r"STOP push button.*Metronom läuft"),
    ("Metronome: Page Up", r"notification \d+"),
]
KEY_ECHO = re.compile(r"SPEECH OUTPUT: '[a-z ]+ '$")


def main(log_path, steps_path):
    steps = []
    with open(steps_path, encoding="utf-8") as f:
        for line in f:
            when, _, name = line.rstrip("\n").partition(" ")
            steps.append((when, name, []))
    with open(log_path, encoding="utf-8", errors="replace") as f:
        for line in f:
            match = LINE.match(line.rstrip("\n"))
            if not match:
                continue
            when, said = match.groups()
            # ACSS voice settings follow the text; they say nothing of what was spoken.
            said = re.sub(r"'\s*(voice=\w+)?\{.*\}$|'\s*voice=\w+$", "'", said)
            taken = [s for s in steps if s[0] <= when]
            if taken:
                taken[-1][2].append(said)
    for _, name, said in steps:
        print(f"== {name}")
        for s in said:
            print(f"   {s}")
    print()
    spoken = {name: said for _, name, said in steps}
    missing = 0
    for name, pattern in HEARD:
        said = [s for s in spoken.get(name, []) if not KEY_ECHO.match(s)]
        if pattern is None:
            good = not said
        else:
            good = re.search(pattern, "\n".join(said), re.S) is not None
        missing += not good
        print(f"{'heard' if good else 'NOT HEARD'}: {name}: {pattern or 'nothing'}")
    return 1 if missing else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2]))
