#!/usr/bin/env python3
"""Compares the dynamic symbols a library defines with its automation tables.

The library must export, for every automation class marked built, each export of its member rows
(the ship collection's enumerator among them) and its one force-load function, and nothing else
under the binding prefixes XJA_, X4JA_ and X5JA_. In the module's form the call bodies (JA_) and
the hand-written implementation functions (JAX_) stay inside it. In the earlier build's form
(--form earlier) each member's implementation function JA_<operation> is exported too, under its
C++ name, with the object-manager factories (Vemo::...Factory::...), at least one, and nothing
else at all. Prints what it found, and every difference; exits 1 on a difference.

usage: check_exports.py --tables DIR --library LIB [--form newer|earlier] [--nm NM]
"""

import argparse
import os
import re
import subprocess
import sys
from collections import Counter

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "gen"))
from automation_tables import TableError, read_tables  # noqa: E402

BINDING_PREFIXES = ("XJA_", "X4JA_", "X5JA_")
INTERNAL_PREFIXES = ("JAX_", "JA_")


def defined_dynamic_symbols(nm: str, library: str) -> list:
    """The names, C++ names demangled ("JA_X(Vemo::Y const*, int*)")."""
    out = subprocess.run([nm, "-D", "--defined-only", "--demangle", library], check=True, capture_output=True,
                         text=True).stdout
    names = []
    for line in out.splitlines():
        m = re.match(r"^[0-9a-fA-F]*\s+\S\s+(.+)$", line)
        if m:
            # A versioned name ("name@@VERSION") is the name.
            names.append(re.sub(r"@.*$", "", m.group(1)))
    return names


FACTORY_RE = re.compile(r"^Vemo::[A-Za-z_:]+Factory::[A-Za-z_]+\(")
CXX_FUNCTION_RE = re.compile(r"^([A-Za-z_][A-Za-z0-9_]*)\(")


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--tables", required=True)
    ap.add_argument("--library", required=True)
    ap.add_argument("--nm", default="nm")
    ap.add_argument("--form", choices=("newer", "earlier"), default="newer")
    args = ap.parse_args()
    try:
        tables = read_tables(args.tables)
    except TableError as e:
        print(f"check_exports: {e}", file=sys.stderr)
        return 1

    problems = []
    members = set()
    member_rows = Counter()
    force_loads = Counter()
    for c in tables.classes:
        if not c.built:
            continue
        for m in c.members:
            member_rows[m.export] += 1
            if m.export.startswith(BINDING_PREFIXES):
                members.add(m.export)
            else:
                problems.append(f"{m.where}: {m.export} of {c.name} is no binding export (XJA_, X4JA_, X5JA_)")
        force_loads[c.force_load] += 1
    for name, n in sorted(member_rows.items()):
        if n > 1:
            problems.append(f"{name}: {n} member rows of the built classes export it")
    for name, n in sorted(force_loads.items()):
        if n > 1:
            problems.append(f"{name}: the force-load of {n} built classes")
        if name in members:
            problems.append(f"{name}: both a force-load and a member export")
    expected = members | set(force_loads)

    try:
        symbols = defined_dynamic_symbols(args.nm, args.library)
    except (OSError, subprocess.CalledProcessError) as e:
        print(f"check_exports: {args.nm} -D --defined-only {args.library}: {e}", file=sys.stderr)
        return 1
    exported = set(symbols)
    bindings = {s for s in exported if s.startswith(BINDING_PREFIXES)}
    for name in sorted(expected - bindings):
        what = "force-load" if name in force_loads else "member export"
        problems.append(f"{name}: {what} of a built class, not exported")
    for name in sorted(bindings - expected):
        problems.append(f"{name}: exported, but no export of a built class")
    implementations = set()
    factories = 0
    if args.form == "earlier":
        wanted = {"JA_" + m[len("XJA_"):] for m in members}
        for name in sorted(exported - bindings):
            function = CXX_FUNCTION_RE.match(name)
            if function and function.group(1) in wanted:
                implementations.add(function.group(1))
            elif FACTORY_RE.match(name):
                factories += 1
            else:
                problems.append(f"{name}: exported, but neither an operation, an implementation function nor a "
                                "factory")
        for name in sorted(wanted - implementations):
            problems.append(f"{name}: implementation function of a built class, not exported")
        if not factories:
            problems.append("no factory exported")
    else:
        for name in sorted(s for s in exported if s.startswith(INTERNAL_PREFIXES)):
            problems.append(f"{name}: exported, but it belongs inside the library")

    found_members = len(members & bindings)
    found_force = len(set(force_loads) & bindings)
    print(f"{args.library}: {found_members} of {len(members)} member exports, "
          f"{found_force} of {len(force_loads)} force-loads of the built classes"
          + (f", {len(implementations)} implementation functions, {factories} factories"
             if args.form == "earlier" else ""))
    for p in problems:
        print(f"  {p}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
