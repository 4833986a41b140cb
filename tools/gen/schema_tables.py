"""Reading the schema tables (drv/tables/schema_*.tsv; format in drv/tables/README.md)."""

import re
from dataclasses import dataclass, field
from typing import List, Optional, Tuple

from table_rows import TableError, cell, items, rows

FIELDS = 16


@dataclass
class Setter:
    name: str
    params: List[str]
    kind: str
    access: str = "public"
    virtual: bool = False
    # The getter of an nth string answers "" while the list was never made.
    empty_when_unsized: bool = False


@dataclass
class Attr:
    where: str
    cls: str
    name: str
    type_code: int
    kind_word: str
    enum: Optional[str]
    measure: Optional[Tuple[int, int]]
    refs: List[str]
    dims: Optional[Tuple[int, int]]
    version: int
    type_flags: int
    default: Optional[str]
    minimum: Optional[str]
    maximum: Optional[str]
    setters: List[Setter]
    note: Optional[str]

    @property
    def kind(self) -> int:
        return self.type_code & 0xFFFF

    @property
    def shape(self) -> int:
        return self.type_code >> 16


@dataclass
class Factory:
    func: str
    params: List[str]
    init: str
    init_params: List[str]
    inherited_from: Optional[str]
    empty: bool


@dataclass
class Override:
    operation: str
    order: str  # own, ancestor, only
    ancestor: Optional[str]


@dataclass
class Stub:
    name: str
    params: Optional[List[str]]  # None when the table gives no signature
    const: bool
    returns: Optional[str]


@dataclass
class Export:
    name: str
    params: List[str]
    access: str


@dataclass
class Cls:
    where: str
    file: str
    name: str
    base: str
    version: int
    flags: int
    attribute_count: int
    arg13: int
    owner: str
    factories: List[Factory]
    overrides: List[Override]
    stubs: List[Stub]
    class_constructor: bool
    abstract: bool
    interfaces: List[str]
    exports: List[Export]
    built: bool
    attrs: List[Attr] = field(default_factory=list)

    @property
    def short(self) -> str:
        return self.name.split("::")[-1]

    @property
    def namespaces(self) -> List[str]:
        return self.name.split("::")[:-1]


def split_params(text: str) -> List[str]:
    """Splits a C++ parameter list at top-level commas."""
    text = text.strip()
    if not text:
        return []
    out, depth, start = [], 0, 0
    for i, ch in enumerate(text):
        if ch in "<([":
            depth += 1
        elif ch in ">)]":
            depth -= 1
        elif ch == "," and depth == 0:
            out.append(text[start:i].strip())
            start = i + 1
    out.append(text[start:].strip())
    return out


def call_parts(text: str, where: str) -> Tuple[str, List[str], str]:
    """NAME(PARAMS)REST -> name, params, rest."""
    open_at = text.find("(")
    if open_at < 0:
        raise TableError(f"{where}: expected NAME(PARAMS) in {text!r}")
    depth = 0
    for i in range(open_at, len(text)):
        if text[i] == "(":
            depth += 1
        elif text[i] == ")":
            depth -= 1
            if depth == 0:
                return text[:open_at].strip(), split_params(text[open_at + 1:i]), text[i + 1:].strip()
    raise TableError(f"{where}: unbalanced parentheses in {text!r}")


SETTER_KINDS = {
    "inline", "bounded", "text record", "object", "tag", "sub-object", "point", "fixed element", "count",
    "nth one-way tag", "nth two-way tag", "nth one-way object", "nth two-way object", "nth sub-object",
    "nth point", "nth string", "nth text", "nth real", "nth integer", "nth logical", "nth kernel entity",
    "by identifier",
}


def parse_setter(text: str, where: str) -> Setter:
    name, params, rest = call_parts(text, where)
    empty_when_unsized = rest.endswith(" empty when unsized")
    if empty_when_unsized:
        rest = rest[: -len(" empty when unsized")].strip()
    virtual = rest.endswith(" virtual") or rest == "virtual"
    if virtual:
        rest = rest[: -len("virtual")].strip()
    access = "public"
    for a in ("private", "protected"):
        if rest.endswith(" " + a):
            access, rest = a, rest[: -len(a) - 1].strip()
    if rest not in SETTER_KINDS:
        raise TableError(f"{where}: unknown setter kind {rest!r} in {text!r}")
    if empty_when_unsized and rest != "nth string":
        raise TableError(f"{where}: 'empty when unsized' applies to an nth string only: {text!r}")
    return Setter(name, params, rest, access, virtual, empty_when_unsized)


def parse_factory(text: str, where: str) -> Factory:
    left, arrow, right = text.partition(" -> ")
    if not arrow:
        raise TableError(f"{where}: factory without initialiser: {text!r}")
    func, params, rest = call_parts(left, where)
    init, init_params, rest = call_parts(right, where)
    empty = rest.endswith("empty")
    if empty:
        rest = rest[: -len("empty")].strip()
    inherited = rest[3:].strip() if rest.startswith("of ") else None
    if rest and not inherited:
        raise TableError(f"{where}: cannot read factory {text!r}")
    return Factory(func, params, init, init_params, inherited, empty)


def parse_override(text: str, where: str) -> Override:
    m = re.fullmatch(r"(\w+):(own|ancestor|only)(?:@(.+))?", text)
    if not m:
        raise TableError(f"{where}: cannot read override {text!r}")
    return Override(m.group(1), m.group(2), m.group(3))


def parse_stub(text: str, where: str) -> Stub:
    if "(" not in text:
        return Stub(text.strip(), None, False, None)
    left, _, returns = text.partition(" -> ")
    name, params, rest = call_parts(left, where)
    return Stub(name, params, rest == "const", returns.strip() or "void")


def parse_export(text: str, where: str) -> Export:
    name, params, rest = call_parts(text, where)
    return Export(name, params, rest or "public")


def number(text: str, where: str) -> int:
    try:
        return int(text, 16) if text.startswith("0x") else int(text)
    except ValueError:
        raise TableError(f"{where}: {text!r} is not a number") from None


def read_tables(paths: List[str]) -> List[Cls]:
    classes: List[Cls] = []
    for path in paths:
        current: Optional[Cls] = None
        for where, cells in rows(path, FIELDS):
            if cells[0] == "class":
                current = Cls(
                    where=where, file=path, name=cells[1], base=cells[2],
                    version=number(cells[3], where), flags=number(cells[4], where),
                    attribute_count=number(cells[5], where), arg13=number(cells[6], where), owner=cells[7],
                    factories=[parse_factory(x, where) for x in items(cells[8])],
                    overrides=[parse_override(x, where) for x in items(cells[9])],
                    stubs=[parse_stub(x, where) for x in items(cells[10])],
                    class_constructor=cells[11] == "1", abstract=cells[12] == "1",
                    interfaces=items(cells[13]), exports=[parse_export(x, where) for x in items(cells[14])],
                    built=cells[15] == "1")
                classes.append(current)
            elif cells[0] == "attr":
                if not current or cells[1] != current.name:
                    raise TableError(f"{where}: attribute of {cells[1]} outside its class")
                measure = None
                if cells[6] != "-":
                    code, _, word = cells[6].partition(":")
                    measure = (number(code, where), number(word, where) if word else 0)
                dims = None
                if cells[8] != "-":
                    r, c = cells[8].split(",")
                    dims = (number(r.strip(), where), number(c.strip(), where))
                current.attrs.append(Attr(
                    where=where, cls=cells[1], name=cells[2], type_code=number(cells[3], where),
                    kind_word=cells[4], enum=cell(cells[5]), measure=measure, refs=items(cells[7]), dims=dims,
                    version=number(cells[9], where), type_flags=number(cells[10], where),
                    default=cell(cells[11]), minimum=cell(cells[12]), maximum=cell(cells[13]),
                    setters=[parse_setter(x, where) for x in items(cells[14])], note=cell(cells[15])))
            else:
                raise TableError(f"{where}: unknown record kind {cells[0]!r}")
    for c in classes:
        if len(c.attrs) != c.attribute_count:
            raise TableError(f"{c.where}: class {c.name} declares {c.attribute_count} attributes, "
                             f"the table has {len(c.attrs)}")
    return classes
