#!/usr/bin/python3
"""What Orca said at each step: reads Orca's debug log and the steps file, prints the speech.

Usage: orca_speech.py ORCA_LOG STEPS
STEPS holds one line per step, "HH:MM:SS.ffffff name", in the order they were taken; every
"SPEECH OUTPUT" line of the log (and every complaint about what it was asked to speak) is shown
under the last step taken before it.
"""

import re
import sys

LINE = re.compile(r"^(\d\d:\d\d:\d\d\.\d+) - (SPEECH OUTPUT: .*|SPEECH: bad content.*|.*Could not process.*)$")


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


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    main(sys.argv[1], sys.argv[2])
