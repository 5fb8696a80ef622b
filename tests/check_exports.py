#!/usr/bin/env python3
"""Checks a module's export table: every exported symbol belongs to one of the exported classes, each class's
listed members and its virtual table are there, and no plain function is exported.

Reads the ELF dynamic symbol table or the PE export directory through objdump, demangles with c++filt."""
import argparse
import re
import subprocess
import sys

# Symbols that the ELF tool chain puts in every shared library, and the indicators that AddressSanitizer adds
# beside exported data; they are not the module's.
ELF_INFRASTRUCTURE = re.compile(r"^(_init|_fini|_edata|_end|__bss_start|__odr_asan\..*)$")


def exported_names(objdump, library):
    headers = subprocess.run([objdump, "-p", library], check=True, capture_output=True, text=True).stdout
    if "[Ordinal/Name Pointer] Table" in headers:
        table = headers.split("[Ordinal/Name Pointer] Table", 1)[1]
        names = []
        for line in table.splitlines()[1:]:
            match = re.match(r"^\s*\[\s*\d+\]\s+(\S+)", line)
            if not match:
                if names:
                    break
                continue
            names.append(match.group(1))
        return names
    dynamic = subprocess.run([objdump, "-T", library], check=True, capture_output=True, text=True).stdout
    names = []
    for line in dynamic.splitlines():
        fields = line.split()
        # address flags... section [version] name ; defined symbols have a section other than *UND*
        if len(fields) < 4 or "*UND*" in line or not re.match(r"^[0-9a-f]{8,}$", fields[0]):
            continue
        if " g " not in line and " w " not in line and not re.search(r"\sg\s", line):
            continue
        name = fields[-1]
        if not ELF_INFRASTRUCTURE.match(name):
            names.append(name)
    return names


def demangle(names):
    if not names:
        return []
    out = subprocess.run(["c++filt"], input="\n".join(names), check=True, capture_output=True, text=True).stdout
    return out.splitlines()


def owner(demangled):
    """The class a demangled export belongs to, or None for a plain function or object."""
    for prefix in ("vtable for ", "typeinfo for ", "typeinfo name for ", "VTT for "):
        if demangled.startswith(prefix):
            return demangled[len(prefix):]
    text = re.sub(r"^(non-virtual|virtual) thunk to ", "", demangled)
    match = re.match(r"^([A-Za-z_][A-Za-z0-9_]*)::", text)
    return match.group(1) if match else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--library", required=True)
    parser.add_argument("--classes", required=True)
    args = parser.parse_args()

    expected = {}
    for line in open(args.classes, encoding="utf-8"):
        line = line.split("#", 1)[0].strip()
        if line:
            cls, _, members = line.partition(":")
            expected[cls.strip()] = members.split()

    names = exported_names(args.objdump, args.library)
    demangled = demangle(names)
    failures = []
    by_class = {cls: [] for cls in expected}
    for raw, text in zip(names, demangled):
        cls = owner(text)
        if cls not in expected:
            failures.append(f"not a member of an exported class: {text} ({raw})")
        else:
            by_class[cls].append(text)

    for cls, members in expected.items():
        seen = by_class[cls]
        for member in members:
            if member == "vtable":
                if f"vtable for {cls}" not in seen:
                    failures.append(f"{cls}: virtual table not exported")
            elif not any(s.startswith(f"{cls}::{member}(") for s in seen):
                failures.append(f"{cls}: member {member} not exported")

    print(f"{len(names)} exports, {len(expected)} classes")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
