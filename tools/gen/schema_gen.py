#!/usr/bin/env python3
"""Writes the schema glue of every class marked built in the schema tables.

For each generated file (one per declaring class, named by the class's
namespaces below Vemo and its name, then _SchemaRegistrant) it writes a header
with the class declarations, their data members and inline accessors, and a
source with the factories, out-of-line setters, abstract stubs, chained
overrides, create and size callbacks, the registration records and the
load-time registration. tools/gen/README.md describes the conventions the
hand-written side follows.

With --ordered-registration STEM the classes do not register from their
own sources' static initialisers, whose order across sources and unity batches
no one fixes: STEM.cpp registers every built class in the tables' record order
from one static initialiser, and STEM.h declares that step, STEM::RegisterClasses.

usage: schema_gen.py --tables FILE... --out DIR [--members-root DIR]...
                     [--operations FILE]... [--host-classes FILE]...
                     [--ordered-registration STEM] [--list]
"""

import argparse
import os
import re
import sys
from typing import Dict, List, Optional, Set, Tuple

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from schema_tables import Attr, Cls, Setter, TableError, read_tables  # noqa: E402
from table_rows import read_map  # noqa: E402

LOGICAL, INTEGER, OBJECT, REAL, TAG, STRING, POINTER, TEXT, KI_TAG = 0, 3, 4, 6, 9, 13, 15, 16, 17
VLA = {LOGICAL: "BoolVla", INTEGER: "IntVla", OBJECT: "PointerVla", REAL: "DoubleVla", TAG: "TagVla",
       STRING: "StringVla", TEXT: "Utf8StringVla", KI_TAG: "KiTagVla"}
ELEMENT = {LOGICAL: "bool", INTEGER: "int", REAL: "double", TAG: "unsigned int", KI_TAG: "int"}
FIXED_TYPES = {"Point3": "Vemo::Math::Point3", "Vector3": "Vemo::Math::Vector3", "Point2": "Vemo::Math::Point2",
               "UString": "Vemo::UString"}
LOG = "if (!(GetOmFlags() & Vemo::OM::OM_FLAG_NOT_LOGGED)) Vemo::OM::OM__log(this);"
OM = "Vemo::OM::"
TOP = 0x80000000


class GenError(Exception):
    pass


def stem_of(name: str) -> str:
    parts = name.split("::")
    if parts[0] == "Vemo":
        parts = parts[1:]
    return "_".join(parts)


def file_stem(c: Cls) -> str:
    return stem_of(c.owner) + "_SchemaRegistrant"


def private_namespace(stem: str) -> str:
    """The namespace of a generated source's own names: named after the file, so that sources
    compiled together in one unit (unity batches) keep their helpers apart."""
    return stem + "_detail"


def step_name(op: str) -> str:
    if op == "cascade_destroy":
        return "implement_destroy"
    if op[0].islower():
        return "implement_" + op
    return "Implement" + op


def param_name(param: str) -> str:
    m = re.search(r"(\w+)\s*$", param)
    if not m:
        raise GenError(f"operation parameter {param!r} has no name")
    return m.group(1)


class Attribute:
    """An attribute record with its storage worked out."""

    def __init__(self, a: Attr):
        self.a = a
        self.kind = a.kind
        self.shape = a.shape
        self.point_dim = 0
        if self.shape == 0:
            self.is_list, self.elements = False, 1
        elif self.shape == 0xFFFF:
            self.is_list, self.elements = True, 0
        elif self.shape == 2:
            if not a.dims:
                raise GenError(f"{a.where}: real array {a.name} without dims")
            rows, cols = a.dims
            if rows == -1:
                self.is_list, self.elements, self.point_dim = True, 0, cols
            else:
                self.is_list, self.elements = False, rows * cols
        else:
            self.is_list, self.elements = False, self.shape

    @property
    def name(self) -> str:
        return self.a.name

    @property
    def id(self) -> str:
        return self.a.name + "AttId"


class Generator:
    def __init__(self, classes: List[Cls], host_headers: Dict[str, str], operations: Dict[str, Tuple[List[str], bool, str]],
                 members_roots: List[str]):
        self.classes = classes
        self.by_name = {c.name: c for c in classes}
        self.host_headers = host_headers
        self.operations = operations
        self.members_roots = members_roots
        shorts: Dict[str, List[str]] = {}
        for name in list(self.by_name) + list(host_headers):
            shorts.setdefault(name.split("::")[-1], []).append(name)
        self.unique_short = {s: names[0] for s, names in shorts.items() if len(names) == 1}
        # Interfaces are bases that are neither model classes nor host classes: an
        # object implementing one sits at another address than its OM::Object base.
        self.interfaces = {i for c in classes for i in c.interfaces
                           if i not in self.by_name and i not in host_headers}

    # ----- names and types -------------------------------------------------

    def qualify(self, text: str, refs: List[str], used: Set[str]) -> str:
        """Writes the class names of a type with their namespaces."""
        text = text.strip()
        if text.startswith("["):
            return "void*"
        by_short = {r.split("::")[-1]: r for r in refs}

        def repl(m: "re.Match[str]") -> str:
            word = m.group(0)
            if word in by_short:
                used.add(by_short[word])
                return by_short[word]
            if word in FIXED_TYPES:
                return FIXED_TYPES[word]
            if word in self.unique_short:
                used.add(self.unique_short[word])
                return self.unique_short[word]
            return word

        return re.sub(r"(?<![\w:])[A-Za-z_]\w*(?![\w:])", repl, text)

    def complete(self, name: str) -> bool:
        """Whether the generated code sees the class's definition."""
        if name in self.host_headers:
            return True
        c = self.by_name.get(name)
        return bool(c and c.built)

    def header_of(self, name: str) -> Optional[str]:
        if name in self.host_headers:
            return self.host_headers[name]
        c = self.by_name.get(name)
        if c and c.built:
            return f"ship/no/ind/{file_stem(c)}.h"
        return None

    def members_file(self, c: Cls) -> Optional[str]:
        wanted = stem_of(c.name) + ".members.h"
        found = []
        for root in self.members_roots:
            for folder, _, files in os.walk(root):
                if wanted in files:
                    found.append(os.path.relpath(os.path.join(folder, wanted), root))
        if len(found) > 1:
            raise GenError(f"class {c.name}: several hand-written member files {found}")
        return found[0] if found else None

    # ----- per class ---------------------------------------------------------

    def object_type(self, at: Attribute, used: Set[str]) -> str:
        """C++ class of the objects an object-reference attribute holds."""
        for s in at.a.setters:
            if s.kind in ("object", "sub-object"):
                return self.qualify(s.params[0], at.a.refs, used).replace("const ", "").rstrip("*").strip()
            if s.kind in ("nth one-way object", "nth two-way object", "nth sub-object"):
                return self.qualify(s.params[1], at.a.refs, used).replace("const ", "").rstrip("*").strip()
        if len(at.a.refs) == 1:
            used.add(at.a.refs[0])
            return at.a.refs[0]
        return "Vemo::OM::Object"

    def is_interface(self, name: str) -> bool:
        return name in self.interfaces

    def member_decl(self, at: Attribute, used: Set[str]) -> str:
        n = at.name
        if at.is_list:
            return f"Vemo::OM::{VLA[at.kind]}* {n}{{}};"
        if at.kind == OBJECT:
            target = self.object_type(at, used)
            # The model reads and links the slot as an object, so a reference to an
            # interface keeps the implementing object, not the interface's address.
            if self.is_interface(target):
                return f"Vemo::OM::Object* {n}{{}};"
            return f"{target}* {n}{{}};"
        if at.kind == STRING:
            return f"Vemo::OM::String {n}{{}};"
        if at.kind == TEXT:
            return f"Vemo::OM::Utf8String {n}{{}};"
        if at.kind == POINTER:
            for s in at.a.setters:
                if s.params:
                    return f"{self.qualify(s.params[0], at.a.refs, used)} {n}{{}};"
            return f"void* {n}{{}};"
        if at.kind not in ELEMENT:
            raise GenError(f"{at.a.where}: attribute {n} has an unknown type code 0x{at.a.type_code:x}")
        if at.elements > 1:
            return f"{ELEMENT[at.kind]} {n}[{at.elements}]{{}};"
        return f"{ELEMENT[at.kind]} {n}{{}};"


class ClassWriter:
    """Collects the declarations and definitions of one class."""

    def __init__(self, gen: Generator, c: Cls):
        self.g = gen
        self.c = c
        self.used: Set[str] = set()
        self.sections: Dict[str, List[str]] = {"public": [], "protected": [], "private": []}
        self.defs: List[str] = []  # out-of-line definitions in the source
        self.getters: Dict[str, List] = {}  # name -> [access, declaration-with-body or decl, definition]
        self.attrs = [Attribute(a) for a in c.attrs]
        self.cast_needed: Set[str] = set()

    @property
    def q(self) -> str:
        return self.c.short

    def add(self, access: str, text: str) -> None:
        self.sections[access].append(text)

    def cast_to_object(self, type_name: str, value: str) -> str:
        if self.g.complete(type_name):
            self.cast_needed.add(type_name)
            return f"static_cast<Vemo::OM::Object*>({value})"
        return f"reinterpret_cast<Vemo::OM::Object*>({value})"

    def cast_from_object(self, type_name: str, value: str) -> str:
        if self.g.complete(type_name):
            self.cast_needed.add(type_name)
            return f"static_cast<{type_name}*>({value})"
        return f"reinterpret_cast<{type_name}*>({value})"

    def getter(self, name: str, access: str, inline: Optional[str] = None, decl: Optional[str] = None,
               definition: Optional[str] = None) -> None:
        if name in self.getters:
            return
        self.getters[name] = [access, inline or decl, definition]

    # ----- setters -----------------------------------------------------------

    def setter(self, at: Attribute, s: Setter) -> None:
        c, a, m = self.c, at.a, at.name
        q = self.q
        get = "Get" + s.name[3:] if s.name.startswith("Set") else None
        params = [self.g.qualify(p, a.refs, self.used) for p in s.params]
        virt = "virtual " if s.virtual else ""
        kind = s.kind
        where = f"{a.where}: setter {s.name}"

        def inline(body: str) -> None:
            self.add(s.access, f"{virt}void {s.name}({', '.join(f'{p} {n}' for p, n in zip(params, names))}) {{\n{body}\n    }}")

        def outline(body: str) -> None:
            self.add(s.access, f"{virt}void {s.name}({', '.join(params)});")
            self.defs.append(f"void {q}::{s.name}({', '.join(f'{p} {n}' for p, n in zip(params, names))}) {{\n{body}\n}}")

        def need(count: int) -> None:
            if len(params) != count:
                raise GenError(f"{where} takes {len(params)} parameters, expected {count}")

        names = ["value"] if len(params) == 1 else ["index", "value"][: len(params)]
        if kind in ("count",):
            names = ["count"]

        if kind in ("inline", "bounded"):
            need(1)
            p = params[0]
            lines = []
            if kind == "bounded":
                num = "double" if at.kind == REAL else "int"
                lines.append(f"        if (!Vemo::OM::CheckAttributeValue({at.id}, static_cast<{num}>(value)))\n"
                             f"            Vemo::OM::ThrowAttributeOutOfRange({at.id}, static_cast<{num}>(value));")
            if at.kind == STRING:
                lines += [f"        Vemo::OM::String old = {m};", f"        {LOG}",
                          f"        {m} = Vemo::OM::OM_create_string(value);", "        Vemo::OM::OM__delete_string(old);"]
                self.getter(get, s.access, inline=f"const char* {get}() const {{ return {m}.GetChars() ? {m}.GetChars() : \"\"; }}")
            elif at.kind == TEXT:
                chars = "value.utf8_str()" if "UString" in p else "value"
                lines += [f"        Vemo::OM::Utf8String old = {m};", f"        {LOG}",
                          f"        {m} = Vemo::OM::OM_create_utf8_string({chars});",
                          "        Vemo::OM::OM__delete_utf8_string(old);"]
                self.getter(get, s.access, inline=f"Vemo::UString {get}() const {{ return Vemo::UString({m}.GetChars()); }}")
            elif at.kind == REAL and at.elements == 3 and not at.is_list:
                lines += [f"        {LOG}", f"        {m}[0] = value.x;", f"        {m}[1] = value.y;",
                          f"        {m}[2] = value.z;"]
            elif at.elements != 1 or at.is_list:
                raise GenError(f"{where}: an inline setter stores one value")
            else:
                store = f"static_cast<int>(value)" if at.kind == INTEGER and p != "int" else "value"
                lines += [f"        {LOG}", f"        {m} = {store};"]
                ret = p
                value = m if not (at.kind == INTEGER and p != "int") else f"static_cast<{p}>({m})"
                self.getter(get, s.access, inline=f"{ret} {get}() const {{ return {value}; }}")
            inline("\n".join(lines))
        elif kind == "by identifier":
            need(1)
            call = {INTEGER: "OM_set_int", KI_TAG: "OM_set_int", REAL: "OM_set_double", LOGICAL: "OM_set_logical"}.get(at.kind)
            num = {INTEGER: "int", KI_TAG: "int", REAL: "double", LOGICAL: "bool"}.get(at.kind)
            if not call:
                raise GenError(f"{where}: by-identifier setters store logicals, integers or reals")
            outline(f"    Vemo::OM::{call}(this, {at.id}, static_cast<{num}>(value));")
            p = params[0]
            value = m if p in ("int", "double", "bool") else f"static_cast<{p}>({m})"
            self.getter(get, s.access, inline=f"{p} {get}() const {{ return {value}; }}")
        elif kind == "text record":
            need(1)
            inline(f"        Vemo::OM::OM_set_text(this, {at.id}, value);")
            self.getter(get, s.access, inline=f"Vemo::UString {get}() const {{ return Vemo::UString({m}.GetChars()); }}")
        elif kind in ("object", "sub-object"):
            need(1)
            target = self.g.object_type(at, self.used)
            call = "SetReferencedSubObject" if kind == "sub-object" else "SetReferencedObject"
            if self.g.is_interface(target):
                # Cross casts both ways: the interface is a base of the implementing
                # object at its own offset, which a reinterpretation would miss.
                outline(f"    Vemo::OM::Object* object = dynamic_cast<Vemo::OM::Object*>(value);\n"
                        f"    if (value && !object)\n"
                        f"        ERROR_raisef(__FILE__, __LINE__, OM_ERR_BAD_OBJECT,\n"
                        f"                     \"{q}::{s.name}: the {target.split('::')[-1]} given is not an object of the model\");\n"
                        f"    Vemo::OM::{call}(this, {at.id}, object);")
                self.getter(get, s.access, inline=f"{target}* {get}() const {{ return dynamic_cast<{target}*>({m}); }}")
            else:
                outline(f"    Vemo::OM::{call}(this, {at.id}, {self.cast_to_object(target, 'value')});")
                self.getter(get, s.access, inline=f"{target}* {get}() const {{ return {m}; }}")
        elif kind == "tag":
            need(1)
            outline(f"    Vemo::OM::SetReferencedObject(this, {at.id}, static_cast<tag_t>(value));")
            self.getter(get, s.access, inline=f"unsigned int {get}() const {{ return {m}; }}")
        elif kind == "point":
            need(1)
            if at.kind != REAL or at.elements != 3:
                raise GenError(f"{where}: a point setter needs three reals in place")
            outline(f"    {LOG}\n    {m}[0] = value.x;\n    {m}[1] = value.y;\n    {m}[2] = value.z;")
        elif kind == "fixed element":
            need(2)
            n = at.elements
            check = (f"if (static_cast<unsigned>(index) >= {n}u) Vemo::OM::ThrowIndexOutOfRange(index, 0, {n});")
            if at.kind == TAG:
                outline(f"    {check}\n    Vemo::OM::SetReferencedObject(this, {at.id}, index, static_cast<tag_t>(value));")
            elif at.kind in (REAL, INTEGER, LOGICAL, KI_TAG):
                inline(f"        {check}\n        {LOG}\n        {m}[index] = value;")
            else:
                raise GenError(f"{where}: fixed arrays hold reals, integers, logicals or tags")
            self.getter(get, s.access, inline=f"{ELEMENT[at.kind]} {get}(int index) const {{\n        {check}\n        return {m}[index];\n    }}")
        elif kind == "count":
            need(1)
            if not at.is_list:
                raise GenError(f"{where}: a count setter needs a list")
            d = at.point_dim or 1
            length = f"{d} * count" if d > 1 else "count"
            outline(f"    Vemo::OM::OM_vset_array_length(this, {at.id}, {length}, 0);")
            per = f" / {d}" if d > 1 else ""
            self.getter(get, s.access, inline=f"int {get}() const {{ return {m} ? {m}->GetCount(){per} : 0; }}")
        elif kind.startswith("nth "):
            self.nth_setter(at, s, params, get, inline, outline, need, where)
        else:
            raise GenError(f"{where}: unknown setter kind {kind}")

    def nth_setter(self, at, s, params, get, inline, outline, need, where) -> None:
        m, kind = at.name, s.kind
        need(2)
        if not at.is_list:
            raise GenError(f"{where}: an element setter needs a list")
        grow = (f"int count = {m} ? {m}->GetCount() : 0;\n"
                f"if (static_cast<unsigned>(index) > static_cast<unsigned>(count)) Vemo::OM::ThrowIndexOutOfRange(index, 0, -1);\n"
                f"if (index == count) Vemo::OM::OM_set_array_length(this, {at.id}, count + 1);")
        missing = f"if (!{m}) Vemo::OM::ThrowIndexOutOfRange(index, 0, -1);"
        expected = {"nth string": STRING, "nth text": TEXT, "nth real": REAL, "nth integer": INTEGER,
                    "nth logical": LOGICAL, "nth kernel entity": KI_TAG, "nth one-way tag": TAG,
                    "nth two-way tag": TAG, "nth one-way object": OBJECT, "nth two-way object": OBJECT,
                    "nth sub-object": OBJECT, "nth point": REAL}[kind]
        if at.kind != expected:
            raise GenError(f"{where}: {kind} on an attribute of type 0x{at.a.type_code:x}")
        if kind == "nth point":
            d = at.point_dim
            if not d:
                raise GenError(f"{where}: a point-list setter needs a real array of variable extent")
            coords = "xyz"[:d]
            stores = "\n".join(f"    reals[{i}] = value.{ch};" for i, ch in enumerate(coords))
            outline(f"    int flat = Vemo::OM::OM_vask_array_length(this, {at.id}, 0);\n"
                    f"    unsigned long long at = {d}ull * static_cast<unsigned>(index);\n"
                    f"    if (at > static_cast<unsigned long long>(flat)) Vemo::OM::ThrowIndexOutOfRange(index, 0, -1);\n"
                    f"    if (at == static_cast<unsigned long long>(flat)) Vemo::OM::OM_set_array_length(this, {at.id}, flat + {d});\n"
                    f"    Vemo::OM::DoubleVla* list = {m};\n"
                    f"    if (!(list->GetOmFlags() & Vemo::OM::OM_FLAG_NOT_LOGGED)) Vemo::OM::OM__log(list);\n"
                    f"    double* reals = list->GetWritableValues() + at;\n{stores}")
            return
        indent = lambda text, n: "\n".join(" " * n + line for line in text.split("\n"))
        if kind in ("nth one-way tag", "nth two-way tag"):
            way = "TwoWay" if kind == "nth two-way tag" else "OneWay"
            outline(f"{indent(grow, 4)}\n    {m}->Set{way}TagValue({at.id}, index, static_cast<tag_t>(value));")
            self.getter(get, s.access, inline=f"unsigned int {get}(int index) const {{\n        {missing}\n        return {m}->GetValue(index);\n    }}")
            return
        if kind in ("nth one-way object", "nth two-way object", "nth sub-object"):
            target = self.g.object_type(at, self.used)
            value = self.cast_to_object(target, "value")
            if kind == "nth sub-object":
                store = f"{m}->SetSubObjectPointerValue(index, {value});"
            else:
                way = "TwoWay" if kind == "nth two-way object" else "OneWay"
                store = f"{m}->Set{way}PointerValue({at.id}, index, {value});"
            outline(f"{indent(grow, 4)}\n    {store}")
            self.getter(get, s.access, decl=f"{target}* {get}(int index) const;",
                        definition=f"{target}* {self.q}::{get}(int index) const {{\n    {missing}\n"
                                   f"    return {self.cast_from_object(target, f'{m}->GetValue(index)')};\n}}")
            return
        # Value lists: inline, with the container's SetValue.
        inline(f"{indent(grow, 8)}\n        {m}->SetValue(index, value);")
        p = params[1]
        if at.kind == TEXT:
            self.getter(get, s.access, inline=f"Vemo::UString {get}(int index) const {{\n        {missing}\n        return Vemo::UString({m}->GetValue(index));\n    }}")
        elif at.kind == STRING:
            if s.empty_when_unsized:
                missing = f"if (!{m}) return \"\";"
            self.getter(get, s.access, inline=f"const char* {get}(int index) const {{\n        {missing}\n        return {m}->GetValue(index);\n    }}")
        else:
            value = f"{m}->GetValue(index)"
            if at.kind == INTEGER and p != "int":
                value = f"static_cast<{p}>({value})"
            ret = p if at.kind == INTEGER else ELEMENT[at.kind]
            self.getter(get, s.access, inline=f"{ret} {get}(int index) const {{\n        {missing}\n        return {value};\n    }}")

    def export(self, e) -> None:
        """A further generated const member the table lists: point getters, or a
        generated getter with another access."""
        if e.name in self.getters:
            self.getters[e.name][0] = e.access
            return
        setter_name = "Set" + e.name[3:]
        for at in self.attrs:
            for s in at.a.setters:
                if s.name != setter_name:
                    continue
                params = [self.g.qualify(p, at.a.refs, self.used) for p in e.params]
                m = at.name
                if s.kind == "nth point" and len(params) == 2:
                    d = at.point_dim
                    copies = "\n".join(f"        value.{ch} = reals[{i}];" for i, ch in enumerate("xyz"[:d]))
                    self.getter(e.name, e.access, inline=(
                        f"void {e.name}(int index, {params[1].rstrip('&').strip()}& value) const {{\n"
                        f"        int flat = {m} ? {m}->GetCount() : 0;\n"
                        f"        unsigned long long at = {d}ull * static_cast<unsigned>(index);\n"
                        f"        if (at >= static_cast<unsigned long long>(flat)) Vemo::OM::ThrowIndexOutOfRange(index, 0, -1);\n"
                        f"        const double* reals = {m}->GetValues() + at;\n{copies}\n    }}"))
                    return
                if s.kind in ("point", "inline") and len(params) == 1 and at.elements == 3 and at.kind == REAL:
                    self.getter(e.name, e.access, inline=(
                        f"void {e.name}({params[0].rstrip('&').strip()}& value) const {{\n"
                        f"        value.x = {m}[0];\n        value.y = {m}[1];\n        value.z = {m}[2];\n    }}"))
                    return
        raise GenError(f"{self.c.where}: cannot generate the exported member {e.name} of {self.c.name}")

    # ----- the class ---------------------------------------------------------

    def build(self) -> None:
        c, q = self.c, self.q
        for at in self.attrs:
            for s in at.a.setters:
                self.setter(at, s)
        for e in c.exports:
            self.export(e)
        for name, (access, text, definition) in self.getters.items():
            self.add(access, text)
            if definition:
                self.defs.append(definition)
        # Factories' initialisers.
        for f in c.factories:
            if f.inherited_from:
                continue
            params = [self.g.qualify(p, [], self.used) for p in f.init_params]
            if f.empty:
                self.add("public", f"void {f.init}({', '.join(params)}) {{}}")
            else:
                self.add("public", f"void {f.init}({', '.join(params)});")
        # Abstract stubs.
        for st in c.stubs:
            if st.params is None:
                raise GenError(f"{c.where}: the abstract stub {st.name} of {c.name} needs its signature in the table")
            params = [self.g.qualify(p, [], self.used) for p in st.params]
            const = " const" if st.const else ""
            self.add("public", f"virtual {st.returns} {st.name}({', '.join(params)}){const};")
            text = (f"Attempt to invoke abstract method {q}::{st.name} on &%p of class %s")
            self.defs.append(
                f"{st.returns} {q}::{st.name}({', '.join(params)}){const} {{\n"
                f"    ERROR_raisef(__FILE__, __LINE__, OM_ERR_ABSTRACT_METHOD, \"{text}\", static_cast<const void*>(this),\n"
                f"                 Vemo::OM::OM_ask_class_name(GetClassId()));\n}}")
        # Chained overrides.
        base = c.base
        for o in c.overrides:
            sig = self.g.operations.get(o.operation)
            if not sig:
                raise GenError(f"{c.where}: the chained operation {o.operation} of {c.name} has no signature "
                               f"in the operations table")
            params, const, access = sig
            qparams = [self.g.qualify(p, [], self.used) for p in params]
            args = ", ".join(param_name(p) for p in params)
            cq = " const" if const else ""
            lead = "virtual " if o.order == "only" else ""
            tail = "" if o.order == "only" else " override"
            self.add(access, f"{lead}void {o.operation}({', '.join(qparams)}){cq}{tail};")
            own = f"{step_name(o.operation)}({args});"
            ancestor = f"{base}::{o.operation}({args});"
            calls = {"own": [own, ancestor], "ancestor": [ancestor, own], "only": [own]}[o.order]
            body = "\n".join("    " + x for x in calls)
            self.defs.append(f"void {q}::{o.operation}({', '.join(qparams)}){cq} {{\n{body}\n}}")
            self.add("private", f"void {step_name(o.operation)}({', '.join(qparams)}){cq};")
            if o.operation == "cascade_destroy":
                self.add("private", "void destroy() override;")
                self.defs.append(f"void {q}::destroy() {{ cascade_destroy(); }}")
        if c.class_constructor:
            self.add("private", f"static void {q}_ClassConstructor(Vemo::OM::ClassConstructorCallReason reason);")

    def declaration_order(self) -> List[Attribute]:
        """Order in which the attribute identifiers are constructed: versions
        ascending, persistent ones before run-time ones, except where a note
        places an attribute after another."""
        ordered = sorted(self.attrs, key=lambda at: (at.a.version >= TOP, at.a.version))
        for at in list(ordered):
            note = at.a.note or ""
            m = re.search(r"declared after (m_\w+)", note)
            if m:
                ordered.remove(at)
                after = next((i for i, x in enumerate(ordered) if x.name == m.group(1)), None)
                if after is None:
                    raise GenError(f"{at.a.where}: {at.name} is declared after {m.group(1)}, which the class lacks")
                ordered.insert(after + 1, at)
        return ordered


def value_literal(text: str, kind: int) -> str:
    if kind == REAL:
        v = text if any(ch in text for ch in ".eE") else text + ".0"
        return v
    if kind == LOGICAL:
        return "true" if text not in ("0", "false") else "false"
    return text


def open_namespaces(ns: List[str]) -> str:
    return "\n".join(f"namespace {n} {{" for n in ns)


def close_namespaces(ns: List[str]) -> str:
    return " ".join("}" for _ in ns) + "  // namespace " + "::".join(ns)


def emit_file(gen: Generator, stem: str, classes: List[Cls], ordered_by: Optional[str] = None) -> Tuple[str, str]:
    writers = [ClassWriter(gen, c) for c in classes]
    for w in writers:
        w.build()
    in_file = {c.name for c in classes}

    # Classes of the file whose base is also in the file come after it.
    ordered: List[ClassWriter] = []
    pending = list(writers)
    while pending:
        for w in pending:
            if w.c.base not in in_file or any(o.c.name == w.c.base for o in ordered):
                ordered.append(w)
                pending.remove(w)
                break
        else:
            raise GenError(f"classes of {stem} derive from each other in a cycle")

    fixed_includes = ["vemo/error.h", "vemo/math.h", "vemo/om.h", "vemo/text.h", "vemo/types.h", "vemo/ustring.h"]
    includes: List[str] = []
    forward: Set[str] = set()
    source_includes: List[str] = []

    def include(h: str) -> None:
        if h not in includes and h not in fixed_includes:
            includes.append(h)

    for w in writers:
        c = w.c
        for b in [c.base] + c.interfaces:
            if b in in_file:
                continue
            h = gen.header_of(b)
            if h:
                include(h)
            elif b in gen.by_name:
                raise GenError(f"{c.where}: {c.name} is built but its base {b} is not")
            elif b == c.base:
                raise GenError(f"{c.where}: the host base class {b} of {c.name} has no header in the host class table")
        for used in sorted(w.used):
            if used in in_file:
                continue
            if used in gen.host_headers:
                include(gen.host_headers[used])
            else:
                forward.add(used)
        for name in sorted(w.cast_needed):
            h = gen.header_of(name)
            if h and name not in in_file and h not in includes and h not in source_includes:
                source_includes.append(h)

    h: List[str] = []
    h.append(f"// Generated by tools/gen/schema_gen.py from the schema tables. Do not edit.")
    h.append("#pragma once")
    h.append("")
    for inc in fixed_includes + includes:
        h.append(f'#include "{inc}"')
    h.append("")
    h.append("#ifndef KEELFORM_SCHEMA_EXPORT")
    h.append('#define KEELFORM_SCHEMA_EXPORT __attribute__((visibility("default")))')
    h.append("#endif")
    members = {w.c.name: gen.members_file(w.c) for w in writers}
    prologues = [f for f in members.values() if f]
    if prologues:
        h.append("")
        h.append("// The hand-written declarations the classes need before them.")
        h.append("#define KEELFORM_SCHEMA_PROLOGUE")
        for f in prologues:
            h.append(f'#include "{f}"')
        h.append("#undef KEELFORM_SCHEMA_PROLOGUE")
    if ordered_by:
        h.append("")
        h.append(f"namespace {ordered_by} {{ void RegisterClasses(); }}")
    for name in sorted(forward | in_file):
        *ns, short = name.split("::")
        h.append("")
        h.append("".join(f"namespace {n} {{ " for n in ns) + f"class {short};" + " }" * len(ns))

    for w in ordered:
        c = w.c
        ns = c.namespaces
        q = c.short
        h.append("")
        h.append(open_namespaces(ns))
        h.append("")
        h.append(f"extern KEELFORM_SCHEMA_EXPORT int {q}ClassId;")
        h.append("")
        bases = ", ".join(f"public {b}" for b in [c.base] + c.interfaces)
        h.append(f"class KEELFORM_SCHEMA_EXPORT {q} : {bases} {{")
        h.append("public:")
        # Enumerations that are members of the class itself must be declared
        # before the accessors that name them.
        # A setter may take one while the attribute names none.
        def names_own_enum(a):
            if a.enum and a.enum.startswith(q + "::"):
                return True
            return any(p.startswith(q + "::") for s in a.setters for p in s.params)

        if any(names_own_enum(at.a) for at in w.attrs):
            if not members[c.name]:
                raise GenError(f"{c.name}: member enumerations need {stem_of(c.name)}.members.h")
            h.append("#define KEELFORM_SCHEMA_CLASS_HEAD")
            h.append(f'#include "{members[c.name]}"')
            h.append("#undef KEELFORM_SCHEMA_CLASS_HEAD")
        h.append("    static int& ThisClassId;")
        for at in w.attrs:
            h.append(f"    static Vemo::OM::AttributeId {at.id};")
        for text in w.sections["public"]:
            h.append("    " + text)
        h.append("")
        h.append("protected:")
        h.append(f"    {q}(int classId, void* context);")
        h.append(f"    ~{q}() override;")
        for text in w.sections["protected"]:
            h.append("    " + text)
        for at in w.attrs:
            h.append("    " + gen.member_decl(at, w.used))
        h.append("")
        h.append("private:")
        h.append(f"    friend class {q}Factory;")
        h.append(f"    static Vemo::OM::Object* Create{q}Callback(void* memory, int classId, void* context);")
        if not c.abstract:
            h.append(f"    static unsigned int SizeOf{q}Callback(void*);")
        h.append(f"    static {'bool' if ordered_by else 'void'} Initialise{q}Registrant();")
        h.append(f"    static void Destroy{q}Registrant();")
        h.append(f"    static Vemo::OM::ClassRegistrant* s_{q}Registrant;")
        if ordered_by:
            h.append(f"    friend void ::{ordered_by}::RegisterClasses();")
        else:
            h.append(f"    static const bool s_{q}Registered;")
        for text in w.sections["private"]:
            h.append("    " + text)
        if members[c.name]:
            h.append("")
            h.append("    // Hand-written members.")
            h.append(f'#include "{members[c.name]}"')
        h.append("};")
        if c.factories:
            h.append("")
            h.append(f"class KEELFORM_SCHEMA_EXPORT {q}Factory {{")
            h.append("public:")
            for f in c.factories:
                params = [gen.qualify(p, [], w.used) for p in f.params]
                h.append(f"    static {q}* {f.func}({', '.join(params)});")
            h.append("};")
        h.append("")
        h.append(close_namespaces(ns))

    # ----- source -----
    s: List[str] = []
    s.append(f"// Generated by tools/gen/schema_gen.py from the schema tables. Do not edit.")
    s.append(f'#include "ship/no/ind/{stem}.h"')
    s.append("")
    s.append("#include <cstddef>")
    s.append("#include <cstdlib>")
    s.append("#include <new>")
    s.append("")
    for inc in source_includes:
        s.append(f'#include "{inc}"')
    private = private_namespace(stem)
    s.append("")
    s.append("// This file's own names, apart from those of the files it may be compiled with.")
    s.append(f"namespace {private} {{")
    s.append("namespace {")
    s.append("")
    if not ordered_by:
        s.append("// Registers one class at load time and schedules its unregistration. A")
        s.append("// class whose registration is refused is reported and stays unregistered;")
        s.append("// the library goes on loading.")
        s.append("bool InitialiseSchemaClass(void (*initialise)(), void (*exitAction)()) {")
        s.append("    try {")
        s.append("        initialise();")
        s.append("    } catch (Vemo::Error::Exception& e) {")
        s.append("        ERROR_report(e);")
        s.append("    }")
        s.append("    std::atexit(exitAction);")
        s.append("    return true;")
        s.append("}")
        s.append("")
    s.append("}  // namespace")
    s.append(f"}}  // namespace {private}")
    for w in writers:
        c = w.c
        q = c.short
        ns = c.namespaces
        s.append("")
        s.append(open_namespaces(ns))
        s.append("")
        s.append(f"int {q}ClassId = 0;")
        s.append(f"int& {q}::ThisClassId = {q}ClassId;")
        s.append(f"Vemo::OM::ClassRegistrant* {q}::s_{q}Registrant = nullptr;")
        # An ordered registration defines the attribute identifiers in its
        # own source, ahead of the step that fills them.
        if not ordered_by:
            for at in w.declaration_order():
                s.append(f"Vemo::OM::AttributeId {q}::{at.id};")
        if not ordered_by:
            s.append(f"const bool {q}::s_{q}Registered = ::{private}::InitialiseSchemaClass(&{q}::Initialise{q}Registrant, "
                     f"&{q}::Destroy{q}Registrant);")
        s.append("")
        bases = [f"{c.base}(classId, context)"] + [f"{i}()" for i in c.interfaces]
        s.append(f"{q}::{q}(int classId, void* context) : {', '.join(bases)} {{}}")
        s.append("")
        s.append(f"{q}::~{q}() = default;")
        s.append("")
        s.append(f"Vemo::OM::Object* {q}::Create{q}Callback(void* memory, int classId, void* context) {{")
        s.append("    if (!memory) return nullptr;")
        s.append(f"    return new (memory) {q}(classId, context);")
        s.append("}")
        if not c.abstract:
            s.append("")
            s.append(f"unsigned int {q}::SizeOf{q}Callback(void*) {{ return sizeof({q}); }}")
        for f in c.factories:
            params = [gen.qualify(p, [], w.used) for p in f.params]
            names = [f"a{i}" for i in range(len(params))]
            s.append("")
            s.append(f"{q}* {q}Factory::{f.func}({', '.join(f'{p} {n}' for p, n in zip(params, names))}) {{")
            s.append(f"    {q}* object = static_cast<{q}*>(")
            s.append(f"        Vemo::OM::ObjectFactory::CreateObject({q}ClassId, static_cast<OM_memory_type_t>(1), nullptr));")
            s.append(f"    object->{f.init}({', '.join(names)});")
            s.append("    return object;")
            s.append("}")
        for d in w.defs:
            s.append("")
            s.append(d)
        s.append("")
        s.append(registrant(c, w, bool(ordered_by)))
        s.append("")
        s.append(f"void {q}::Destroy{q}Registrant() {{")
        s.append(f"    Vemo::OM::ClassRegistrant::Destroy(s_{q}Registrant);")
        s.append(f"    s_{q}Registrant = nullptr;")
        s.append("}")
        s.append("")
        s.append(close_namespaces(ns))
    return "\n".join(h) + "\n", "\n".join(s) + "\n"


def ordered_class_step(name: str) -> List[str]:
    """The load-time step of one class of an ordered registration: registers it and schedules its
    unregistration. A class whose registration is refused is reported and stays unregistered; the
    library goes on loading. A class registered already keeps its registrant, and its exit action
    is not scheduled again."""
    return [
        "// Registers one class and schedules its unregistration. A class whose",
        "// registration is refused is reported and stays unregistered; the library",
        "// goes on loading. A class registered already is left as it is.",
        f"bool {name}(bool (*initialise)(), void (*exitAction)()) {{",
        "    try {",
        "        if (initialise()) std::atexit(exitAction);",
        "    } catch (Vemo::Error::Exception& e) {",
        "        ERROR_report(e);",
        "    }",
        "    return true;",
        "}",
    ]


def emit_ordered_registration(gen: Generator, stem: str, files: List[str], classes: List[Cls]) -> Tuple[str, str]:
    """One static initialiser that registers the classes in the given order. The classes'
    attribute identifiers are defined here, before it: identifiers defined in the classes' own
    sources could be constructed after the step filled them, which would empty them again."""
    h = ["// Generated by tools/gen/schema_gen.py from the schema tables. Do not edit.",
         "#pragma once",
         "",
         f"namespace {stem} {{",
         "",
         "// Registers the classes of the tables in their record order, each once: a",
         "// second run registers nothing again. The library's static initialiser",
         "// runs it at load.",
         "void RegisterClasses();",
         "",
         f"}}  // namespace {stem}"]
    s = ["// Generated by tools/gen/schema_gen.py from the schema tables. Do not edit.",
         f'#include "ship/no/ind/{stem}.h"',
         "",
         "#include <cstdlib>",
         ""]
    for file_name in files:
        s.append(f'#include "ship/no/ind/{file_name}.h"')
    s.append("")
    for c in classes:
        w = ClassWriter(gen, c)
        w.build()
        full = "::".join(c.namespaces + [c.short])
        for at in w.declaration_order():
            s.append(f"Vemo::OM::AttributeId {full}::{at.id};")
    s += ["", f"namespace {stem}_detail {{", "namespace {", ""]
    s += ordered_class_step("RegisterSchemaClass")
    s += ["", "}  // namespace", f"}}  // namespace {stem}_detail", "", f"namespace {stem} {{", "",
          "void RegisterClasses() {"]
    for c in classes:
        full = "::" + "::".join(c.namespaces + [c.short])
        s.append(f"    {stem}_detail::RegisterSchemaClass(&{full}::Initialise{c.short}Registrant, "
                 f"&{full}::Destroy{c.short}Registrant);")
    s += ["}", "", "}  // namespace " + stem, "",
          "// The order is this function's, whatever the order in which the library's",
          "// sources are initialised.",
          f"static const bool {stem}_registered = ({stem}::RegisterClasses(), true);", ""]
    return "\n".join(h) + "\n", "\n".join(s) + "\n"


def registrant(c: Cls, w: ClassWriter, ordered: bool) -> str:
    q = c.short
    if ordered:
        # A registration the library's step can run again: a second run keeps
        # the registrant it made (the host would refuse the name again, and
        # the holder must still release the first at unload) and says so.
        lines = [f"bool {q}::Initialise{q}Registrant() {{", f"    if (s_{q}Registrant) return false;"]
    else:
        lines = [f"void {q}::Initialise{q}Registrant() {{"]
    records = []
    if w.attrs:
        lines.append("#pragma GCC diagnostic push")
        lines.append('#pragma GCC diagnostic ignored "-Winvalid-offsetof"')
    for at in w.attrs:
        a = at.a
        n = at.name
        dims = values = refs = measures = "nullptr"
        bits = 0
        if a.dims:
            lines.append(f"    static const int dims_{n}[2] = {{{a.dims[0]}, {a.dims[1]}}};")
            dims = f"dims_{n}"
        if a.default is not None or a.minimum is not None or a.maximum is not None:
            if at.kind not in (REAL, INTEGER, LOGICAL):
                raise GenError(f"{a.where}: only logicals, integers and reals have value records")
            elem = {REAL: "double", INTEGER: "int", LOGICAL: "bool"}[at.kind]
            slots = []
            for i, v in enumerate((a.default, a.minimum, a.maximum)):
                if v is not None:
                    bits |= 1 << i
                slots.append(value_literal(v, at.kind) if v is not None else ("false" if at.kind == LOGICAL else "0"))
            if at.kind == LOGICAL:
                slots = slots[:1]
            lines.append(f"    static const {elem} values_{n}[] = {{{', '.join(slots)}}};")
            values = f"values_{n}"
        if a.refs:
            lines.append(f"    static const char* const refs_{n}[] = {{{', '.join(chr(34) + r + chr(34) for r in a.refs)}}};")
            refs = f"refs_{n}"
        if a.measure:
            code, word = a.measure
            lines.append(f"    static const Vemo::OM::MeasureEntry measureEntries_{n}[] = {{{{0x{code:x}, {word}, 0, 0}}}};")
            lines.append(f"    static const Vemo::OM::MeasureList measures_{n} = {{1, measureEntries_{n}}};")
            measures = f"&measures_{n}"
        word18 = f"({len(a.refs)}u << 16) | {bits}u"
        records.append(f"        {{&{q}ClassId, &{at.id}, \"{n}\", {dims}, {values}, {refs}, 0, {measures}, 0, 0, -1, -1,\n"
                       f"         0x{a.version:x}u, 0, offsetof({q}, {n}), 0x{a.type_flags:x}u, 0, 0x{a.type_code:x}u, {word18}}},")
    if records:
        lines.append("    static Vemo::OM::ClassAttributeStruct attributes[] = {")
        lines += records
        lines.append("    };")
        lines.append("#pragma GCC diagnostic pop")
    table = "attributes" if records else "nullptr"
    size = f"&SizeOf{q}Callback" if not c.abstract else "nullptr"
    fail = "return false" if ordered else "return"
    if not ordered:
        lines.append(f"    s_{q}Registrant = nullptr;")
    lines.append("    void* storage = Vemo::Memory::CppMemory::allocate(sizeof(Vemo::OM::ClassRegistrant));")
    lines.append(f"    if (!storage) {fail};")
    lines.append("    try {")
    lines.append(f"        s_{q}Registrant = ::new (storage) Vemo::OM::ClassRegistrant(")
    lines.append(f"            \"{c.name}\", 0, nullptr, &{q}ClassId, 0x{c.version:x}u, {c.flags}u, {len(w.attrs)}u, {table},")
    lines.append(f"            \"{c.base}\", \"{c.owner}\", 0, nullptr, {c.arg13}u, &Create{q}Callback, {size}, nullptr, nullptr);")
    lines.append("    } catch (...) {")
    lines.append("        Vemo::OM::ClassRegistrant::operator delete(storage);")
    lines.append("        throw;")
    lines.append("    }")
    if c.class_constructor:
        lines.append(f"    s_{q}Registrant->SetClassConstructor(&{q}_ClassConstructor);")
    if ordered:
        lines.append("    return true;")
    lines.append("}")
    return "\n".join(lines)


def write(path: str, text: str) -> None:
    # Always written, so that the build sees the outputs newer than the tables.
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main(argv: List[str]) -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--tables", nargs="+", required=True)
    ap.add_argument("--out", required=True, help="the generated folder (…/drv/ship/no/ind)")
    ap.add_argument("--members-root", action="append", default=[])
    ap.add_argument("--operations", action="append", default=[])
    ap.add_argument("--host-classes", action="append", default=[])
    ap.add_argument("--ordered-registration", metavar="STEM",
                    help="register the classes from one source STEM.cpp in the tables' record order")
    ap.add_argument("--list", action="store_true", help="print the files that would be written")
    args = ap.parse_args(argv)
    try:
        classes = read_tables(sorted(args.tables))
        host_headers = {name: header for name, header in read_map(args.host_classes, 2)}
        operations = {}
        for name, params, const, access in read_map(args.operations, 4):
            plist = [] if params == "-" else [p.strip() for p in params.split(";")]
            operations[name] = (plist, const == "const", access)
        gen = Generator(classes, host_headers, operations, args.members_root)
        files: Dict[str, List[Cls]] = {}
        for c in classes:
            files.setdefault(file_stem(c), []).append(c)
        built = {}
        for stem, cs in files.items():
            # A class written into its owner's file may be built before its
            # owner (a record another feature shares): the file then holds
            # the built classes only, in the same order.
            done = [c for c in cs if c.built]
            if done:
                built[stem] = done
        outputs = []
        stems = sorted(built) + ([args.ordered_registration] if args.ordered_registration else [])
        for stem in stems:
            outputs += [os.path.join(args.out, stem + ".h"), os.path.join(args.out, stem + ".cpp")]
        if args.list:
            for o in outputs:
                print(o)
            return 0
        for stem in sorted(built):
            header, source = emit_file(gen, stem, built[stem], args.ordered_registration)
            write(os.path.join(args.out, stem + ".h"), header)
            write(os.path.join(args.out, stem + ".cpp"), source)
        if args.ordered_registration:
            header, source = emit_ordered_registration(gen, args.ordered_registration, sorted(built),
                                                       [c for c in classes if c.built])
            write(os.path.join(args.out, args.ordered_registration + ".h"), header)
            write(os.path.join(args.out, args.ordered_registration + ".cpp"), source)
    except (TableError, GenError, OSError) as e:
        print(f"schema_gen: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
