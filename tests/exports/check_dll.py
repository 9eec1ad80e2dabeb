#!/usr/bin/env python3
"""Checks the Windows DLL's image: its version resource, its embedded manifest and what it
imports. The exported classes are check_exports.py's part.

usage: check_dll.py [--machine i386|amd64] --version A.B.C.D DLL
"""

import argparse
import sys
import xml.etree.ElementTree as ElementTree

try:
    import pefile
except ImportError:
    sys.exit("check_dll.py needs Python's pefile (Debian: python3-pefile)")

LANGUAGE = 0x0404
CODE_PAGE = 950
STRINGS = {
    "FileDescription": "zoRezovEda2Ze DLL",
    "InternalName": "zoRezovEda2Ze",
    "OriginalFilename": "zoRezovEda2Ze.DLL",
    "ProductName": "zoRezovEda2Ze Dynamic Link Library",
}
PROXY_DLL = "dazedud.dll"
PROXY_FUNCTIONS = {"ZQAddQuote", "ZQUpdateQuote", "ZQRemoveQuote", "ZQUpdateData"}
# The shared C and C++ runtimes and the kernel; nothing else may be imported.
RUNTIME_DLLS = ("kernel32.dll", "msvcrt.dll", "libstdc++-6.dll", "libwinpthread-1.dll")
RUNTIME_PREFIXES = ("libgcc_s_", "api-ms-win-crt-")
MACHINES = {"i386": 0x14C, "amd64": 0x8664}
RT_VERSION = pefile.RESOURCE_TYPE["RT_VERSION"]
RT_MANIFEST = pefile.RESOURCE_TYPE["RT_MANIFEST"]
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
WINDOWS_SETTINGS = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"


def text(value):
    return value.decode("utf-8", "replace") if isinstance(value, bytes) else value


def resources(pe, type_id):
    """Gives (id, language, data) for every resource of the type."""
    root = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    found = []
    for entry in root.entries if root else []:
        if entry.id != type_id:
            continue
        for name in entry.directory.entries:
            for language in name.directory.entries:
                data = language.data.struct
                found.append((name.id, language.id, pe.get_data(data.OffsetToData, data.Size)))
    return found


def check_version(pe, version, problems):
    entries = resources(pe, RT_VERSION)
    if [language for _, language, _ in entries] != [LANGUAGE]:
        problems.append("one version resource in language 0x%04x expected, found %s" % (
            LANGUAGE, ["0x%04x" % language for _, language, _ in entries]))
    fixed = getattr(pe, "VS_FIXEDFILEINFO", None)
    if not fixed:
        problems.append("no fixed version information")
    else:
        info = fixed[0]
        for field in ("FileVersion", "ProductVersion"):
            got = (getattr(info, field + "MS") >> 16, getattr(info, field + "MS") & 0xFFFF,
                   getattr(info, field + "LS") >> 16, getattr(info, field + "LS") & 0xFFFF)
            if got != tuple(int(part) for part in version.split(".")):
                problems.append("fixed %s is %s, not %s" % (field, got, version))
    strings = {}
    translations = []
    for file_info in getattr(pe, "FileInfo", []):
        for block in file_info:
            key = text(getattr(block, "Key", b""))
            if key == "StringFileInfo":
                for table in block.StringTable:
                    if text(table.LangID).lower() != "%04x%04x" % (LANGUAGE, CODE_PAGE):
                        problems.append("string table %s, not %04x%04x" % (
                            text(table.LangID), LANGUAGE, CODE_PAGE))
                    strings.update({text(k): text(v) for k, v in table.entries.items()})
            elif key == "VarFileInfo":
                for var in block.Var:
                    translations.extend(var.entry.values())
    expected_strings = dict(STRINGS, FileVersion=version, ProductVersion=version)
    for name, expected in expected_strings.items():
        if strings.get(name) != expected:
            problems.append("%s is %r, not %r" % (name, strings.get(name), expected))
    if not any(text(t).lower().startswith("0x%04x" % LANGUAGE) for t in translations):
        problems.append("no translation for language 0x%04x: %s" % (LANGUAGE, translations))


def check_manifest(pe, problems):
    entries = resources(pe, RT_MANIFEST)
    if [resource_id for resource_id, _, _ in entries] != [2]:
        problems.append("one manifest, resource 2, expected; found %s" % entries)
        return
    root = ElementTree.fromstring(entries[0][2])
    levels = root.findall(".//%srequestedExecutionLevel" % ASM_V3)
    if len(levels) != 1 or levels[0].get("level") != "asInvoker" or (
            levels[0].get("uiAccess") != "false"):
        problems.append("manifest does not ask for asInvoker without UI access")
    aware = root.findall(".//%sdpiAware" % WINDOWS_SETTINGS)
    if len(aware) != 1 or (aware[0].text or "").strip().lower() != "true":
        problems.append("manifest does not declare the module DPI-aware")


def check_imports(pe, problems):
    proxy = set()
    for dll in getattr(pe, "DIRECTORY_ENTRY_IMPORT", []):
        name = text(dll.dll).lower()
        if name == PROXY_DLL:
            for imported in dll.imports:
                if imported.import_by_ordinal or not imported.name:
                    problems.append("%s imported by ordinal %s" % (PROXY_DLL, imported.ordinal))
                else:
                    proxy.add(text(imported.name))
        elif name not in RUNTIME_DLLS and not name.startswith(RUNTIME_PREFIXES):
            problems.append("imports from %s" % text(dll.dll))
    if proxy != PROXY_FUNCTIONS:
        problems.append("imports %s from %s, not %s" % (
            sorted(proxy), PROXY_DLL, sorted(PROXY_FUNCTIONS)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dll")
    parser.add_argument("--machine", choices=sorted(MACHINES))
    parser.add_argument("--version", required=True, help="the project's four-part version")
    args = parser.parse_args()

    pe = pefile.PE(args.dll)
    problems = []
    if not pe.FILE_HEADER.Characteristics & pefile.IMAGE_CHARACTERISTICS["IMAGE_FILE_DLL"]:
        problems.append("not a DLL")
    if args.machine and pe.FILE_HEADER.Machine != MACHINES[args.machine]:
        problems.append("machine 0x%x, not %s" % (pe.FILE_HEADER.Machine, args.machine))
    check_version(pe, args.version, problems)
    check_manifest(pe, problems)
    check_imports(pe, problems)
    for problem in problems:
        print(problem)
    print("%s: %d problems" % (args.dll, len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
