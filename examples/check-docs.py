#!/usr/bin/env python3
"""Checks that the documents' code blocks are the examples' own code.

A document marks a block with a comment on the line before its fence:

    <!-- example: examples/HostExample.cpp host -->
    ```cpp
    ...
    ```

and the example file marks the same lines between "// [example: host]" and "// [end]".
Each marked block must equal its region, line for line.

usage: examples/check-docs.py ROOT   (the source tree; exits 1 on any difference)
"""
import difflib
import pathlib
import re
import sys

DOCUMENTS = ["README.md", "docs/HOST-TESTING.md", "docs/PACKAGING.md"]
MARKER = re.compile(r"^<!-- example: (\S+) (\S+) -->$")
REGION = re.compile(r"^\s*// \[example: (\S+)\]$")
END = re.compile(r"^\s*// \[end\]$")


def regions(path):
    found, name, lines = {}, None, []
    for line in path.read_text().splitlines():
        if name is None:
            start = REGION.match(line)
            if start:
                name, lines = start.group(1), []
        elif END.match(line):
            found[name] = lines
            name = None
        else:
            lines.append(line)
    if name is not None:
        raise ValueError(f"{path}: region {name} has no end")
    return found


def blocks(path):
    """(line number, example file, region name, block lines) for each marked block."""
    lines = path.read_text().splitlines()
    for number, line in enumerate(lines):
        marker = MARKER.match(line)
        if not marker:
            continue
        if number + 1 >= len(lines) or not lines[number + 1].startswith("```"):
            yield number + 1, marker.group(1), marker.group(2), None
            continue
        end = next((i for i in range(number + 2, len(lines)) if lines[i] == "```"), None)
        block = lines[number + 2:end] if end is not None else None
        yield number + 1, marker.group(1), marker.group(2), block


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    problems = []
    for document in DOCUMENTS:
        path = root / document
        if not path.exists():
            problems.append(f"{document}: missing")
            continue
        marked = list(blocks(path))
        if not marked:
            problems.append(f"{document}: no block marked as an example")
        for line, example, name, block in marked:
            where = f"{document}:{line}"
            if block is None:
                problems.append(f"{where}: no closed code block after the marker")
                continue
            source = root / example
            if not source.exists():
                problems.append(f"{where}: no file {example}")
                continue
            region = regions(source).get(name)
            if region is None:
                problems.append(f"{where}: {example} has no region {name}")
            elif region != block:
                diff = difflib.unified_diff(region, block, f"{example} [{name}]", where,
                                            lineterm="")
                problems.append(f"{where}: differs from {example} [{name}]\n" +
                                "\n".join(diff))
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
