#!/usr/bin/env python3
"""Fills a copy of the shipped template the way a teacher would, through
LibreOffice: the workbook is opened (converted to flat ODF), students are
written into the empty rows below the header, keeping each cell's format,
and it is saved as .xls again. The IDs go in as typed text, which the ID
column's text format keeps whole.
Usage: fill_template.py SHIPPED.xls OUT.xls STUDENTS
"""
import os
import re
import shutil
import sys
import tempfile
from xml.sax.saxutils import escape

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../office"))
import libreoffice  # noqa: E402


def student_row(i, id_style):
    cells = ['<table:table-cell office:value-type="float" office:value="%d"><text:p>%d</text:p></table:table-cell>'
             % (i, i)]
    for text in ("学生%d" % i, "男" if i % 2 else "女"):
        cells.append('<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>'
                     % escape(text))
    style = ' table:style-name="%s"' % id_style if id_style else ""
    cells.append('<table:table-cell%s office:value-type="string"><text:p>4401012010%08d</text:p>'
                 '</table:table-cell>' % (style, i))
    return "<table:table-row>%s</table:table-row>" % "".join(cells)


def main():
    shipped, out, students = sys.argv[1], sys.argv[2], int(sys.argv[3])
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "数据模板.xls")
        shutil.copyfile(shipped, source)
        libreoffice.convert(work, source, "fods", work)
        path = os.path.join(work, "数据模板.fods")
        with open(path, encoding="utf-8") as f:
            doc = f.read()
        empty = re.search(r'<table:table-row\b([^>]*)table:number-rows-repeated="(\d+)"([^>]*)>(.*?)</table:table-row>',
                          doc, re.S)
        if not empty or int(empty.group(2)) < students:
            print("fill_template: no empty rows below the header", file=sys.stderr)
            return 1
        id_cell = [m.group(1) for m in re.finditer(r"<table:table-cell\b([^>]*?)/?>", empty.group(4))]
        columns = []
        for attrs in id_cell:
            repeat = re.search(r'table:number-columns-repeated="(\d+)"', attrs)
            style = re.search(r'table:style-name="([^"]+)"', attrs)
            columns += [style.group(1) if style else None] * (int(repeat.group(1)) if repeat else 1)
        rows = "".join(student_row(i, columns[3] if len(columns) > 3 else None) for i in range(1, students + 1))
        rest = empty.group(0).replace('table:number-rows-repeated="%s"' % empty.group(2),
                                      'table:number-rows-repeated="%d"' % (int(empty.group(2)) - students), 1)
        with open(path, "w", encoding="utf-8") as f:
            f.write(doc[:empty.start()] + rows + rest + doc[empty.end():])
        os.remove(source)
        libreoffice.convert(work, path, "xls:MS Excel 97", work)
        shutil.copyfile(source, out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
