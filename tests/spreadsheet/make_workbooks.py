#!/usr/bin/env python3
"""Writes the workbooks the spreadsheet tests read that our own writer cannot
make: a legacy xls workbook (python3-xlwt) and xlsx workbooks whose parts are
broken on purpose.

    make_workbooks.py FOLDER
"""
import os
import sys
import zipfile

import xlwt

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
</Types>"""
ROOT_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>"""
WORKBOOK = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets>
</workbook>"""
WORKBOOK_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
</Relationships>"""
SHEET_HEAD = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>"""


def xlsx(path, sheet_xml):
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("[Content_Types].xml", CONTENT_TYPES)
        z.writestr("_rels/.rels", ROOT_RELS)
        z.writestr("xl/workbook.xml", WORKBOOK)
        z.writestr("xl/_rels/workbook.xml.rels", WORKBOOK_RELS)
        z.writestr("xl/worksheets/sheet1.xml", sheet_xml)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)

    book = xlwt.Workbook(encoding="utf-8")
    grades = book.add_sheet("Grades_mm")
    grades.write(0, 0, "#Material name")
    grades.write(0, 1, "Mass Density")
    grades.write(0, 2, "Thickness")
    grades.write(1, 0, "Stål")
    grades.write(1, 1, 7.85e-06)
    grades.write(1, 2, "5,6,8")
    grades.write(2, 0, "S355")
    grades.write(2, 2, 12)
    grades.write(4, 1, "after a missing row")
    book.add_sheet("Grades_in").write(0, 0, "inch")
    book.save(os.path.join(folder, "legacy.xls"))

    # A cell XML element that is never closed.
    xlsx(os.path.join(folder, "bad_xml.xlsx"),
         SHEET_HEAD + '<row r="1"><c r="A1"><v>1.5</v></row></sheetData></worksheet>')
    # A well formed sheet, read by the same code, so that the broken one
    # fails for its XML and nothing else.
    xlsx(os.path.join(folder, "good_xml.xlsx"),
         SHEET_HEAD + '<row r="1"><c r="A1"><v>1.5</v></c><c r="B1"><v>2.5</v></c></row>'
         '</sheetData></worksheet>')


if __name__ == "__main__":
    main()
