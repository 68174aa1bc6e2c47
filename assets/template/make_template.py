#!/usr/bin/env python3
"""Writes the blank class template 数据模板.xls that ships with the program,
with LibreOffice from a flat ODF document: the header row 序号, 姓名, 性别,
身份证号码 and the ID column formatted as text, so an 18-digit ID typed in
keeps its digits. Run again only when the template should change; the
result is committed. Afterwards it reads the workbook back through
LibreOffice and stops with an error unless the ID column is still text.
"""
import os
import re
import sys
import tempfile


sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../tools/office"))
import libreoffice  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
NAME = "数据模板"
HEADER = ["序号", "姓名", "性别", "身份证号码"]
WIDTHS = ["1.6cm", "3cm", "1.6cm", "5.5cm"]
# LibreOffice applies a column's cell format only to rows the document
# holds, so the empty rows a class can fill are written out.
ROWS = 200

FODS = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
 <number:text-style style:name="AsText"><number:text-content/></number:text-style>
 <style:style style:name="idText" style:family="table-cell" style:data-style-name="AsText"/>
 <style:style style:name="head" style:family="table-cell"><style:text-properties fo:font-weight="bold"/></style:style>
%(columns)s
</office:automatic-styles>
<office:body><office:spreadsheet>
<table:table table:name="学生名单">
%(column_elements)s
<table:table-row>%(header)s</table:table-row>
<table:table-row table:number-rows-repeated="%(rows)d"><table:table-cell table:number-columns-repeated="4"/></table:table-row>
</table:table>
</office:spreadsheet></office:body></office:document>
"""


def document():
    columns = "\n".join(
        ' <style:style style:name="c%d" style:family="table-column">'
        '<style:table-column-properties style:column-width="%s"/></style:style>' % (i, w)
        for i, w in enumerate(WIDTHS))
    elements = "\n".join(
        '<table:table-column table:style-name="c%d"%s/>' % (
            i, ' table:default-cell-style-name="idText"' if i == 3 else "")
        for i in range(len(WIDTHS)))
    # The header cell of the ID column keeps the text format too.
    header = "".join(
        '<table:table-cell table:style-name="%s" office:value-type="string"><text:p>%s</text:p></table:table-cell>' % (
            "head", h) for h in HEADER)
    return FODS % {"columns": columns, "column_elements": elements, "header": header, "rows": ROWS}


def id_column_is_text(work, xls):
    """Converts the workbook back to flat ODF and looks at the formats of
    the first empty row: column D text, column A not."""
    libreoffice.convert(work, xls, "fods", work)
    with open(os.path.join(work, NAME + ".fods"), encoding="utf-8") as f:
        back = f.read()
    text_formats = set(re.findall(r'<number:text-style style:name="([^"]+)"', back))
    text_cells = {m.group(1) for m in re.finditer(
        r'<style:style style:name="([^"]+)" style:family="table-cell"[^>]*style:data-style-name="([^"]+)"', back)
        if m.group(2) in text_formats}
    rows = re.findall(r"<table:table-row\b[^>]*>(.*?)</table:table-row>", back, re.S)
    if len(rows) < 2:
        return False
    cells = []
    for m in re.finditer(r"<table:table-cell\b([^>]*?)/?>", rows[1]):
        repeat = re.search(r'table:number-columns-repeated="(\d+)"', m.group(1))
        style = re.search(r'table:style-name="([^"]+)"', m.group(1))
        cells += [style.group(1) if style else None] * (int(repeat.group(1)) if repeat else 1)
    return len(cells) > 3 and cells[3] in text_cells and cells[0] not in text_cells


def main():
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, NAME + ".fods")
        with open(source, "w", encoding="utf-8") as f:
            f.write(document())
        libreoffice.convert(work, source, "xls:MS Excel 97", HERE)
        os.remove(source)
        if not id_column_is_text(work, os.path.join(HERE, NAME + ".xls")):
            print("make_template: the ID column of %s.xls did not come back as text" % NAME, file=sys.stderr)
            return 1
    print("make_template: wrote %s.xls, ID column formatted as text" % NAME)
    return 0


if __name__ == "__main__":
    sys.exit(main())
