#!/usr/bin/env python3
"""Checks a built library's exported symbols against surface.txt.

Reads the dynamic symbol table of an ELF shared object (nm -D) or the export table of a
Windows DLL (objdump -p), demangles the names, and fails when a listed member or C function
is missing, when a member of the two classes or a name of the C interface's prefixes is
exported that is not listed, when a C function is exported under a decorated name (a leading
underscore or an "@N" suffix, which a Windows host's GetProcAddress by plain name misses), or
when anything is exported that belongs to neither the classes, the C interface nor the
platform layer. With --def, it also fails when the module-definition file from which the
Windows build makes MSVC's import library does not list exactly the exported names that
begin with "Zi" (the C interface and the version functions), each once and by plain name.

usage: check_exports.py [--windows] [--nm NM] [--objdump OBJDUMP] [--cxxfilt CXXFILT]
                        [--def DEF] LIBRARY
"""

import argparse
import os
import re
import subprocess
import sys

SURFACE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "surface.txt")
CLASSES = ("CStockKey2", "CStockkeyPoolMgr2")
# What the compiler emits alongside a class's vtable.
RTTI_PREFIXES = ("typeinfo for ", "typeinfo name for ")
# The C interface's functions begin with these; ziDadazAru2C.h declares them.
C_PREFIXES = ("ZiStockKey_", "ZiPool_", "ZiText_", "ZiC_")


def platform_types(windows, bits):
    """How the platform's Windows type names are spelled in demangled symbols."""
    if windows:
        return {"LONG": "long", "DWORD": "unsigned long",
                "LONG_PTR": "long" if bits == 32 else "long long"}
    return {"LONG": "int", "DWORD": "unsigned int", "LONG_PTR": "int" if bits == 32 else "long"}


def read_surface(types):
    """Gives {section: [symbol, ...]} with the platform's type names filled in."""
    sections = {}
    current = None
    with open(SURFACE, encoding="utf-8") as surface:
        for raw in surface:
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            match = re.fullmatch(r"\[(\w+)\]", line)
            if match:
                current = sections.setdefault(match.group(1), [])
                continue
            for name, spelled in types.items():
                line = re.sub(r"\b%s\b" % name, spelled, line)
            current.append(line)
    return sections


def run(command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def elf_bits(library):
    with open(library, "rb") as elf:
        header = elf.read(5)
    if header[:4] != b"\x7fELF":
        raise SystemExit("%s is not an ELF file" % library)
    return 32 if header[4] == 1 else 64


def pe_bits(library, objdump):
    return 64 if "pei-x86-64" in run([objdump, "-f", library]) else 32


def elf_exports(library, nm):
    symbols = set()
    for line in run([nm, "-D", "--defined-only", library]).splitlines():
        fields = line.split()
        if len(fields) >= 3:
            symbols.add(fields[2])
    return symbols


def pe_exports(library, objdump):
    # The name pointer table lists every exported name: "[   3] +base[   4]  0002 name".
    symbols = set()
    in_table = False
    for line in run([objdump, "-p", library]).splitlines():
        if line.startswith("[Ordinal/Name Pointer] Table"):
            in_table = True
            continue
        if in_table:
            match = re.match(r"\s*\[\s*\d+\]\s+(?:\+base\[\s*\d+\]\s+[0-9a-fA-F]+\s+)?(\S+)", line)
            if not match:
                break
            symbols.add(match.group(1))
    return symbols


def demangle(names, cxxfilt):
    names = sorted(names)
    out = subprocess.run([cxxfilt], input="\n".join(names) + "\n", check=True,
                         capture_output=True, text=True).stdout.splitlines()
    return set(out)


def class_of(symbol):
    """The class a symbol belongs to; for the type information of a pointer, its class."""
    for prefix in ("vtable for ",) + RTTI_PREFIXES:
        if symbol.startswith(prefix):
            return re.sub(r"(\s*(const|\*))+$", "", symbol[len(prefix):])
    match = re.match(r"(\w+)::", symbol)
    return match.group(1) if match else None


def undecorated(symbol):
    """A C name without the decorations of the 32-bit Windows conventions other than __cdecl's
    (a leading underscore, "@N" of __stdcall and __fastcall, a leading "@" of the latter)."""
    match = re.fullmatch(r"[_@]?([A-Za-z]\w*?)(@\d+)?", symbol)
    return match.group(1) if match else symbol


def check(exported, sections):
    problems = []
    listed = set()
    c_functions = set(sections.get("C", []))
    for function in sorted(c_functions - exported):
        problems.append("missing: " + function)
    listed |= c_functions
    for cls in CLASSES:
        members = set(sections.get(cls, []))
        listed |= members
        for member in sorted(members - exported):
            problems.append("missing: " + member)
        if "vtable for " + cls in members:
            listed |= {prefix + cls for prefix in RTTI_PREFIXES}
    platform = sections.get("platform", [])
    platform_classes = {entry[:-3] for entry in platform if entry.endswith("::*")}
    platform_names = {entry for entry in platform if not entry.endswith("::*")}
    # The plain C names, which hosts find by name: the C interface's and the platform's.
    c_names = c_functions | {name for name in platform_names if re.fullmatch(r"\w+", name)}
    for symbol in sorted(exported - listed):
        owner = class_of(symbol)
        if undecorated(symbol) != symbol and undecorated(symbol) in c_names:
            problems.append("exported under a decorated name, not the plain name that hosts "
                            "look up (__cdecl on Windows): %s for %s" %
                            (symbol, undecorated(symbol)))
        elif symbol.startswith(C_PREFIXES):
            problems.append("exported but not a function of the C interface: " + symbol)
        elif owner in CLASSES:
            problems.append("exported but not a member of the surface: " + symbol)
        elif owner in platform_classes or symbol in platform_names:
            continue
        else:
            problems.append("exported but internal: " + symbol)
    return problems


def read_def(path):
    """The entries of a module-definition file's EXPORTS section, as written."""
    entries = []
    in_exports = False
    with open(path, encoding="utf-8") as definition:
        for raw in definition:
            words = raw.split(";", 1)[0].split()
            if not words:
                continue
            if words[0].upper() in ("LIBRARY", "NAME", "HEAPSIZE", "STACKSIZE", "SECTIONS",
                                    "VERSION"):
                in_exports = False
                continue
            if words[0].upper() == "EXPORTS":
                in_exports = True
                words = words[1:]
            if in_exports and words:
                entries.append(" ".join(words))
    return entries


def check_def(raw_exported, entries, path):
    """The .def file against the DLL's plain names of the C interface and the version
    functions (a mangled name begins with "_Z", a decorated C name with "_" or "@")."""
    problems = []
    linked = {name for name in raw_exported if name.startswith("Zi")}
    seen = set()
    for entry in entries:
        if not re.fullmatch(r"[A-Za-z_]\w*", entry):
            problems.append("%s: not a plain name (no ordinal, alias or decoration): %s" %
                            (path, entry))
            continue
        if entry in seen:
            problems.append("%s: listed twice: %s" % (path, entry))
        seen.add(entry)
    for name in sorted(seen - linked):
        problems.append("%s lists what the library does not export: %s" % (path, name))
    for name in sorted(linked - seen):
        problems.append("exported but not in %s (MSVC's import library lacks it): %s" %
                        (path, name))
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("library")
    parser.add_argument("--windows", action="store_true", help="LIBRARY is a Windows DLL")
    parser.add_argument("--nm", default="nm")
    parser.add_argument("--objdump", default="objdump")
    parser.add_argument("--cxxfilt", default="c++filt")
    parser.add_argument("--def", dest="definition",
                        help="the module-definition file of MSVC's import library")
    args = parser.parse_args()

    if args.windows:
        raw = pe_exports(args.library, args.objdump)
        bits = pe_bits(args.library, args.objdump)
    else:
        raw = elf_exports(args.library, args.nm)
        bits = elf_bits(args.library)
    if not raw:
        print("no exported symbols found in %s" % args.library)
        return 1
    exported = demangle(raw, args.cxxfilt)
    problems = check(exported, read_surface(platform_types(args.windows, bits)))
    if args.definition:
        problems += check_def(raw, read_def(args.definition), args.definition)
    for problem in problems:
        print(problem)
    print("%s: %d exported symbols, %d problems" % (args.library, len(exported), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
