#!/usr/bin/env python3
"""Checks that the service interfaces of service/Interfaces.h cross between the library's
compiler (MinGW's GCC) and a host's (MSVC) unchanged: the host implements them, the library
calls them through their virtual tables.

From the header's text, every class there must have
  - a virtual destructor, declared after every other virtual (GCC gives a destructor two
    slots and MSVC one, so a slot after it would move);
  - no overloaded virtuals (MSVC orders overloads' slots otherwise than GCC);
  - no virtual returning a class by value (the two pass such a result differently), but in
    IFormatHelper, whose CString results the shim adapts on the host's side.
Then, where clang++ is found, the slots themselves: clang dumps the virtual tables of the
header's classes for i686-pc-windows-msvc and i686-w64-windows-gnu, and every method but the
destructor must have the same slot in both.

Last, it shows that it refuses the bad headers of bad-interfaces/ for the reasons each one's
comment gives.

usage: check_interfaces.py [--header FILE] [--require-clang]
Exit status: 0 when everything holds, 1 when not, 77 when clang++ is missing (and not
required) but the rest holds.
"""

import argparse
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parents[1]
HEADER = ROOT / "service" / "Interfaces.h"

# The one class allowed to return a class by value, and what it may return.
BY_VALUE_EXCEPTIONS = {"IFormatHelper": {"CString"}}

# What a virtual may return by value besides pointers, references and the header's enums.
SCALARS = {
    "void", "bool", "char", "short", "int", "long", "float", "double", "unsigned",
    "signed", "int8_t", "int16_t", "int32_t", "int64_t", "uint8_t", "uint16_t", "uint32_t",
    "uint64_t", "intptr_t", "uintptr_t", "size_t", "ptrdiff_t",
    "DWORD", "LONG", "UINT", "BOOL", "LONG_PTR",
}

# Each bad header and the problems that the check must find in it.
BAD_HEADERS = {
    "Overloaded.h": {"overloaded", "slots"},
    "DestructorFirst.h": {"destructor-not-last", "slots"},
    "ReturnsClass.h": {"by-value"},
    "NoVirtualDestructor.h": {"no-virtual-destructor"},
}

TARGETS = ("i686-pc-windows-msvc", "i686-w64-windows-gnu")


def blank_comments(text):
    """The text with its comments turned to spaces, newlines kept, so offsets keep lines."""
    def spaces(match):
        return re.sub(r"[^\n]", " ", match.group(0))
    return re.sub(r"//[^\n]*|/\*.*?\*/", spaces, text, flags=re.S)


def closing_brace(text, opening):
    depth = 0
    for at in range(opening, len(text)):
        if text[at] == "{":
            depth += 1
        elif text[at] == "}":
            depth -= 1
            if depth == 0:
                return at
    raise ValueError("unbalanced braces")


def declarations(body):
    """The member declarations of a class body, each as (offset, text); an inline body or an
    initializer in braces ends its declaration."""
    found, start, depth, parens = [], 0, 0, 0
    for at, char in enumerate(body):
        if char == "(":
            parens += 1
        elif char == ")":
            parens -= 1
        elif char == "{":
            if depth == 0 and parens == 0:
                found.append((start, body[start:at]))
            depth += 1
        elif char == "}":
            depth -= 1
            if depth == 0 and parens == 0:
                start = at + 1
        elif char == ";" and depth == 0 and parens == 0:
            found.append((start, body[start:at]))
            start = at + 1
    access = re.compile(r"\b(?:public|protected|private)\s*:(?!:)")
    return [(offset, " ".join(access.sub(" ", text).split())) for offset, text in found
            if text.strip()]


def parse(path):
    """The header's classes: {qualified name: [virtual, ...]}, each virtual a dict of name,
    returns (the return type, None for a destructor) and line; and the enums it names."""
    text = blank_comments(path.read_text())

    def line_of(offset):
        return text.count("\n", 0, offset) + 1

    spans = []
    for match in re.finditer(r"\bnamespace\s+(\w+)\s*\{", text):
        spans.append((match.group(1), match.end() - 1, closing_brace(text, match.end() - 1)))
    classes, taken = {}, []
    for match in re.finditer(r"\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?(?::[^{;]*)?\{", text):
        if re.search(r"\benum\s*$", text[:match.start()]):
            continue
        opening = match.end() - 1
        if any(first < opening < last for first, last in taken):
            continue
        closing = closing_brace(text, opening)
        taken.append((opening, closing))
        scope = [name for name, first, last in spans if first < match.start() < last]
        name = "::".join(scope + [match.group(1)])
        virtuals = []
        for offset, decl in declarations(text[opening + 1:closing]):
            destructor = re.search(r"~\s*(\w+)\s*\(", decl)
            if not re.search(r"\bvirtual\b", decl) and not destructor:
                continue
            line = line_of(opening + 1 + offset)
            if destructor:
                virtuals.append({"name": "~" + destructor.group(1), "returns": None,
                                 "virtual": bool(re.search(r"\bvirtual\b", decl)),
                                 "line": line})
                continue
            head = re.match(r"(?:\[\[\w+\]\]\s*)?virtual\s+(.*?)\b(\w+)\s*\(", decl)
            if not head:
                raise ValueError(f"{path}:{line}: cannot read the virtual '{decl}'")
            virtuals.append({"name": head.group(2), "returns": head.group(1).strip(),
                             "virtual": True, "line": line})
        classes[name] = virtuals
    enums = set(re.findall(r"\benum\s+(?:class\s+|struct\s+)?(\w+)", text))
    return classes, enums


def by_value_class(returns, enums):
    """The class a return type names by value, or None."""
    if returns.rstrip().endswith(("*", "&")):
        return None
    words = [word.split("::")[-1] for word in re.findall(r"[\w:]+", returns)
             if word not in ("const", "volatile", "inline", "static", "constexpr")]
    if all(word in SCALARS or word in enums for word in words):
        return None
    return " ".join(words)


def source_problems(path, classes, enums):
    """[(kind, message)] for what the header's text shows."""
    problems = []
    service_enums = parse(ROOT / "service" / "ServiceTypes.h")[1]
    for name, virtuals in classes.items():
        short = name.split("::")[-1]

        def where(virtual):
            return f"{path.name}:{virtual['line']}: {name}"

        destructors = [v for v in virtuals if v["returns"] is None]
        methods = [v for v in virtuals if v["returns"] is not None]
        if not destructors or not destructors[0]["virtual"]:
            problems.append(("no-virtual-destructor",
                             f"{path.name}: {name} has no virtual destructor"))
        elif virtuals.index(destructors[0]) != len(virtuals) - 1:
            problems.append(("destructor-not-last",
                             f"{where(destructors[0])}: the destructor is not the last virtual"))
        seen = {}
        for method in methods:
            if method["name"] in seen:
                problems.append(("overloaded",
                                 f"{where(method)}::{method['name']} is overloaded (also line "
                                 f"{seen[method['name']]})"))
            seen.setdefault(method["name"], method["line"])
            named = by_value_class(method["returns"], enums | service_enums)
            if named and named not in BY_VALUE_EXCEPTIONS.get(short, set()):
                problems.append(("by-value", f"{where(method)}::{method['name']} returns "
                                 f"{method['returns']} by value"))
    return problems


def clang_command():
    for name in (os.environ.get("CLANGXX"), "clang++", "clang++-14"):
        if name and shutil.which(name):
            return shutil.which(name)
    return None


def slot_tables(clang, path, classes, target):
    """{class: {method signature: slot}} as clang lays out the header's classes for the
    target, destructors left out."""
    lines = ["class CString {", "public:", "    CString(const char*);",
             "    CString(const CString&);", "    ~CString();", "};",
             "#define ZIDADAZARU2_HOST_CSTRING 1", f'#include "{path}"']
    # A constructor defined for a class derived from each makes clang lay out its table.
    for number, name in enumerate(classes):
        lines += [f"struct Derived{number} : {name} {{", f"    Derived{number}();", "};",
                  f"Derived{number}::Derived{number}() {{}}"]
    with tempfile.TemporaryDirectory() as folder:
        source = pathlib.Path(folder) / "slots.cpp"
        source.write_text("\n".join(lines) + "\n")
        done = subprocess.run(
            [clang, f"--target={target}", "-std=c++17", "-fno-rtti", "-ffreestanding",
             "-nostdlibinc", f"-I{HERE / 'include'}", f"-I{ROOT}", "-S", "-o", os.devnull,
             "-Xclang", "-fdump-vtable-layouts", str(source)],
            capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError(f"clang++ --target={target} failed on {path.name}:\n{done.stderr}")
    tables, current = {}, None
    for line in done.stdout.splitlines():
        # "VFTable indices for" (MSVC) or "VTable indices for" (GCC), then "  slot | method".
        heading = re.match(r"VF?Table indices for '(.+)'", line, re.I)
        if heading:
            name = heading.group(1)
            current = tables.setdefault(name, {}) if name in classes else None
            continue
        entry = re.match(r"\s+(\d+) \| (.+)$", line)
        if current is not None and entry and "~" not in entry.group(2):
            current[entry.group(2)] = int(entry.group(1))
        elif not line.strip():
            current = None
    return tables


def slot_problems(clang, path, classes):
    msvc, gnu = (slot_tables(clang, path, classes, target) for target in TARGETS)
    problems = []
    for name, virtuals in classes.items():
        methods = sum(1 for v in virtuals if v["returns"] is not None)
        for target, table in zip(TARGETS, (msvc, gnu)):
            if len(table.get(name, {})) != methods:
                problems.append(("parse", f"{path.name}: {name}: clang for {target} lays out "
                                 f"{len(table.get(name, {}))} methods, the text has {methods}"))
        for signature in sorted(set(msvc.get(name, {})) | set(gnu.get(name, {}))):
            one, two = msvc.get(name, {}).get(signature), gnu.get(name, {}).get(signature)
            if one != two:
                problems.append(("slots", f"{path.name}: {signature}: slot {one} for MSVC, "
                                 f"{two} for GCC"))
    return problems


def check(path, clang):
    classes, enums = parse(path)
    if not classes:
        return [("parse", f"{path.name}: no classes found")]
    problems = source_problems(path, classes, enums)
    if clang:
        problems += slot_problems(clang, path, classes)
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--header", type=pathlib.Path, default=HEADER)
    parser.add_argument("--require-clang", action="store_true")
    arguments = parser.parse_args()

    clang = clang_command()
    if not clang and arguments.require_clang:
        sys.exit("check_interfaces.py: no clang++ (CLANGXX names one)")
    failed = False
    header = arguments.header.resolve()
    problems = check(header, clang)
    for _, message in problems:
        print(f"interfaces: {message}", file=sys.stderr)
    failed |= bool(problems)
    if not problems:
        classes = parse(header)[0]
        print(f"interfaces: {header.name}: {len(classes)} classes cross as they are"
              + ("" if clang else " (by their text; no clang++ for their slots)"))

    # The check itself, on the bad headers: each must be refused for its own reasons.
    for name, wanted in BAD_HEADERS.items():
        found = {kind for kind, _ in check(HERE / "bad-interfaces" / name, clang)}
        if not clang:
            wanted = wanted - {"slots"}
        if found != wanted:
            print(f"interfaces: bad-interfaces/{name}: found {sorted(found)}, wanted "
                  f"{sorted(wanted)}", file=sys.stderr)
            failed = True
    if failed:
        return 1
    print(f"interfaces: the {len(BAD_HEADERS)} bad headers are refused")
    return 0 if clang else 77


if __name__ == "__main__":
    sys.exit(main())
