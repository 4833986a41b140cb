"""Reading the automation tables (drv/tables/automation_*.tsv and ship_collection_creators.tsv;
format in drv/tables/README.md)."""

import glob
import os
import re
from dataclasses import dataclass, field
from typing import Dict, List, Optional, Tuple

from table_rows import TableError, cell, items, rows  # noqa: F401 (TableError is the reader's error)


@dataclass
class Value:
    """One parameter, result or out item: JOURNAL:KIND."""
    journal: str
    base: str  # tag, ptr, enum, int, double, logical, text, string, struct, idclass
    array: bool
    arg: Optional[str]  # class, enumeration or structure

    @property
    def is_object(self) -> bool:
        return self.base in ("tag", "ptr") and not self.array


@dataclass
class Member:
    where: str
    cls: str
    slot: int
    export: str
    access: str  # get, set, method, enumerator
    name: Optional[str]
    params: List[Value]
    result: Optional[Value]
    outs: List[Value]
    jax: str
    flags: List[str]

    def flag(self, f: str) -> bool:
        return f in self.flags

    @property
    def type(self) -> int:
        return {"get": 1, "set": 2}.get(self.access, 0)


@dataclass
class Lookup:
    name: str
    template: Optional[str] = None
    element: Optional[str] = None


@dataclass
class Accessor:
    kind: str  # ptr or tag
    name: str
    attribute: Optional[int]  # None: declared without a method attribute (the earlier form)
    flag: int


@dataclass
class EnumMember:
    enum: str
    member: str
    value: int
    c_enum: Optional[str]


@dataclass
class Default:
    path: str
    value: str
    inch: Optional[str]


@dataclass
class AutoClass:
    where: str
    name: str
    parent: str
    file: str
    prefixes: List[str]
    builder: Optional[str]
    identifier: Optional[int]
    member_count: int
    force_load: str
    init_first: List[str]
    lookups: List[Lookup]
    structs: List[str]
    enums: List[str]
    init: str
    interfaces: List[str]
    print_parent: str
    prints: List[Tuple[str, str]]
    print_classes: Dict[str, str]  # property -> the class an object value is printed as, where the row names one
    accessors: List[Accessor]
    built: bool
    members: List[Member] = field(default_factory=list)
    enum_members: List[EnumMember] = field(default_factory=list)
    defaults: List[Default] = field(default_factory=list)

    @property
    def jam_class(self) -> str:
        return self.name.replace(".", "_")

    @property
    def stem(self) -> str:
        return os.path.basename(self.file)


@dataclass
class Property:
    where: str
    cls: str
    name: str
    alias: Optional[str]
    kind: str
    subclass: Optional[str]
    members: Optional[str]
    values: List[int]
    enum: Optional[str]
    access: str  # get / get, set / get, set ignored
    getter: str
    setter: Optional[str]


@dataclass
class Owner:
    where: str
    cls: str
    owner: str
    superclass: str
    property_count: int
    built: bool
    properties: List[Property] = field(default_factory=list)

    @property
    def short(self) -> str:
        return self.owner.split("::")[-1]


@dataclass
class Creator:
    where: str
    method: str
    creator: str
    creates: str
    export: Optional[str]  # None where the builder's factory is handed to the host instead
    registered: bool
    group: Optional[str]
    factory: Optional[str]
    built: bool


@dataclass
class Tables:
    classes: List[AutoClass]
    owners: List[Owner]
    creators: List[Creator]

    def cls(self, name: str) -> Optional[AutoClass]:
        for c in self.classes:
            if c.name == name:
                return c
        return None


VALUE_RE = re.compile(r"^(?P<journal>[^:]+):(?P<base>tag|ptr|enum|int|double|logical|text|string|struct|idclass)"
                      r"(?P<array>\[\])?(?: (?P<arg>\S+))?$")
NEEDS_ARG = ("tag", "ptr", "enum", "struct")


def value(where: str, text: str) -> Value:
    m = VALUE_RE.match(text)
    if not m:
        raise TableError(f"{where}: bad value {text!r}")
    base, arg = m.group("base"), m.group("arg")
    if base != "idclass" and (base in NEEDS_ARG) != (arg is not None):
        raise TableError(f"{where}: value {text!r}: {base} {'needs' if base in NEEDS_ARG else 'takes no'} argument")
    return Value(m.group("journal"), base, bool(m.group("array")), arg)


def lookup(where: str, text: str) -> Lookup:
    m = re.match(r"^([^=]+)=([^()]+)\(([^()]+)\)$", text)
    if m:
        return Lookup(m.group(1), m.group(2), m.group(3))
    # A template class named by its own name over the template alone.
    m = re.match(r"^([^=()]+)=([^=()]+)$", text)
    if m:
        return Lookup(m.group(1), m.group(2))
    if "=" in text or "(" in text:
        raise TableError(f"{where}: bad look-up {text!r}")
    return Lookup(text)


def accessor(where: str, text: str) -> Accessor:
    parts = text.split(" ")
    if len(parts) != 4 or parts[0] not in ("ptr", "tag"):
        raise TableError(f"{where}: bad accessor {text!r}")
    return Accessor(parts[0], parts[1], None if parts[2] == "-" else int(parts[2]), int(parts[3]))


def printed(where: str, text: str) -> Tuple[str, str, Optional[str]]:
    """PROPERTY:LABEL, or PROPERTY:LABEL:CLASS for an object printed as a class of its own."""
    parts = text.split(":")
    if len(parts) not in (2, 3) or not all(parts):
        raise TableError(f"{where}: bad printed getter {text!r}")
    return parts[0], parts[1], parts[2] if len(parts) == 3 else None


def read_tables(directory: str, pattern_suffix: str = "") -> Tables:
    """Reads one table set: automation_classes_*, _members_*, _enums_*, _defaults_*,
    automation_owners_*, automation_properties_* and *creators*.tsv of the directory."""
    classes: List[AutoClass] = []
    by_name: Dict[str, AutoClass] = {}
    for path in sorted(glob.glob(os.path.join(directory, "automation_classes_*.tsv"))):
        for where, c in rows(path, 19):
            ac = AutoClass(
                where=where, name=c[0], parent=c[1], file=c[2], prefixes=items(c[3]), builder=cell(c[4]),
                identifier=int(c[5], 16) if c[5] != "-" else None, member_count=int(c[6]), force_load=c[7],
                init_first=items(c[8]), lookups=[lookup(where, x) for x in items(c[9])], structs=items(c[10]),
                enums=items(c[11]), init=c[12], interfaces=items(c[13]), print_parent=c[14],
                prints=[printed(where, x)[:2] for x in items(c[15])],
                print_classes={p[0]: p[2] for p in (printed(where, x) for x in items(c[15])) if p[2]},
                accessors=[accessor(where, x) for x in items(c[16])], built=c[17] == "1")
            if ac.init not in ("none", "defaults", "traversal", "traversal+defaults"):
                raise TableError(f"{where}: unknown initialisation {ac.init!r}")
            if ac.name in by_name:
                raise TableError(f"{where}: class {ac.name} appears twice")
            classes.append(ac)
            by_name[ac.name] = ac
    for path in sorted(glob.glob(os.path.join(directory, "automation_members_*.tsv"))):
        for where, c in rows(path, 11):
            owner = by_name.get(c[0])
            if not owner:
                raise TableError(f"{where}: member of unknown class {c[0]}")
            result = value(where, c[6]) if c[6] != "-" else None
            owner.members.append(Member(
                where=where, cls=c[0], slot=int(c[1]), export=c[2], access=c[3], name=cell(c[4]),
                params=[value(where, x) for x in items(c[5])], result=result,
                outs=[value(where, x) for x in items(c[7])], jax=c[8], flags=items(c[9])))
    for path in sorted(glob.glob(os.path.join(directory, "automation_enums_*.tsv"))):
        for where, c in rows(path, 5):
            owner = by_name.get(c[0])
            if not owner:
                raise TableError(f"{where}: enumeration member of unknown class {c[0]}")
            owner.enum_members.append(EnumMember(c[1], c[2], int(c[3]), cell(c[4])))
    for path in sorted(glob.glob(os.path.join(directory, "automation_defaults_*.tsv"))):
        for where, c in rows(path, 4):
            owner = by_name.get(c[0])
            if not owner:
                raise TableError(f"{where}: default of unknown class {c[0]}")
            owner.defaults.append(Default(c[1], c[2], cell(c[3])))
    for ac in classes:
        slots = [m.slot for m in ac.members]
        if slots != list(range(1, len(slots) + 1)):
            raise TableError(f"{ac.where}: the members of {ac.name} are not in slot order 1..n")
        if len(ac.members) != ac.member_count:
            raise TableError(f"{ac.where}: {ac.name} states {ac.member_count} members, the members file has "
                             f"{len(ac.members)}")

    owners: List[Owner] = []
    owner_by: Dict[str, Owner] = {}
    for path in sorted(glob.glob(os.path.join(directory, "automation_owners_*.tsv"))):
        for where, c in rows(path, 6):
            o = Owner(where, c[0], c[1], c[2], int(c[3]), c[4] == "1")
            owners.append(o)
            owner_by[o.cls] = o
    for path in sorted(glob.glob(os.path.join(directory, "automation_properties_*.tsv"))):
        for where, c in rows(path, 12):
            o = owner_by.get(c[0])
            if not o:
                raise TableError(f"{where}: property of unknown owner {c[0]}")
            if c[8] not in ("get", "get, set", "get, set ignored"):
                raise TableError(f"{where}: unknown access {c[8]!r}")
            o.properties.append(Property(
                where=where, cls=c[0], name=c[1], alias=cell(c[2]), kind=c[3], subclass=cell(c[4]),
                members=cell(c[5]), values=[int(x) for x in items(c[6])], enum=cell(c[7]), access=c[8],
                getter=c[9], setter=cell(c[10])))
    for o in owners:
        if len(o.properties) != o.property_count:
            raise TableError(f"{o.where}: {o.cls} states {o.property_count} properties, the properties file has "
                             f"{len(o.properties)}")

    creators: List[Creator] = []
    for path in sorted(glob.glob(os.path.join(directory, "*creators*.tsv"))):
        for where, c in rows(path, 9):
            creators.append(Creator(where, c[0], c[1], c[2], cell(c[3]), c[4] == "1", cell(c[5]), cell(c[6]),
                                    c[7] == "1"))
    return Tables(classes, owners, creators)


def binding_order(classes: List[AutoClass]) -> List[AutoClass]:
    """Binding files sorted by their upper-cased paths, byte by byte."""
    return sorted(classes, key=lambda c: c.file.upper().encode("utf-8"))
