"""Reading the rows of the generators' tab-separated tables: blank lines and lines starting with #
are skipped, every other line must have the stated number of fields, and "-" is an empty cell."""

from typing import Iterator, List, Optional, Tuple


class TableError(Exception):
    """A table the generator cannot use; the text names the file and line."""


def cell(value: str) -> Optional[str]:
    return None if value == "-" else value


def items(value: str) -> List[str]:
    return [] if value == "-" else value.split(";")


def rows(path: str, columns: int) -> Iterator[Tuple[str, List[str]]]:
    """(file:line, cells) of every row of the table."""
    with open(path, encoding="utf-8") as f:
        for lineno, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            cells = line.split("\t")
            if len(cells) != columns:
                raise TableError(f"{path}:{lineno}: {len(cells)} fields, expected {columns}")
            yield f"{path}:{lineno}", cells


def read_map(paths: List[str], columns: int) -> List[List[str]]:
    """The cells of every row of the tables, in order."""
    return [cells for path in paths for _, cells in rows(path, columns)]
