#!/usr/bin/env python3
"""Reads a .docx back with python-docx and prints it as JSON.

    read_docx.py FILE

{"blocks": [...], "parts": [...], "problems": [...]}: the body's paragraphs and
tables in order. A paragraph is {"type": "paragraph", "text", "runs": [{"text",
"size", "bold", "font"}], "first_line" (points or null), "first_line_chars",
"left_chars", "right_chars" (characters, from the XML: python-docx does not read
them), "alignment" ("left", "center", "right", "both" or null)}. A table is
{"type": "table", "grid" (twips), "width", "indent" (twips), "layout",
"borders", "rows": [[{"text", "span", "vmerge", "width", "paragraphs"}]]}
with one entry per w:tc. Problems: a damaged zip, a part that is not XML.
"""
import json
import sys
import zipfile
from xml.dom import minidom

import docx
from docx.enum.text import WD_ALIGN_PARAGRAPH
from docx.oxml.ns import qn
from docx.table import Table, _Cell
from docx.text.paragraph import Paragraph

ALIGNMENTS = {None: None, WD_ALIGN_PARAGRAPH.LEFT: 'left', WD_ALIGN_PARAGRAPH.CENTER: 'center',
              WD_ALIGN_PARAGRAPH.RIGHT: 'right', WD_ALIGN_PARAGRAPH.JUSTIFY: 'both'}


def chars(p, name):
    ind = p._p.pPr.find(qn('w:ind')) if p._p.pPr is not None else None
    value = ind.get(qn('w:' + name)) if ind is not None else None
    return None if value is None else int(value) / 100


def paragraph_json(p):
    runs = []
    for run in p.runs:
        fonts = run._r.rPr.rFonts if run._r.rPr is not None else None
        runs.append({'text': run.text,
                     'size': run.font.size.pt if run.font.size is not None else None,
                     'bold': bool(run.font.bold),
                     'font': fonts.get(qn('w:eastAsia')) if fonts is not None else None})
    first = p.paragraph_format.first_line_indent
    return {'type': 'paragraph', 'text': p.text, 'runs': runs,
            'first_line': first.pt if first is not None else None,
            'first_line_chars': chars(p, 'firstLineChars'),
            'left_chars': chars(p, 'leftChars'), 'right_chars': chars(p, 'rightChars'),
            'alignment': ALIGNMENTS[p.alignment]}


def twips(element, name):
    found = element.find(qn(name)) if element is not None else None
    return None if found is None else int(found.get(qn('w:w')))


def table_json(table):
    tbl = table._tbl
    pr = tbl.tblPr
    layout = pr.find(qn('w:tblLayout'))
    borders = pr.find(qn('w:tblBorders'))
    rows = []
    for tr in tbl.tr_lst:
        row = []
        for tc in tr.tc_lst:
            cell = _Cell(tc, table)
            row.append({'text': cell.text, 'span': tc.grid_span, 'vmerge': tc.vMerge,
                        'width': tc.width.twips if tc.width is not None else None,
                        'paragraphs': [paragraph_json(p) for p in cell.paragraphs]})
        rows.append(row)
    return {'type': 'table', 'grid': [column.width.twips for column in table.columns],
            'width': twips(pr, 'w:tblW'), 'indent': twips(pr, 'w:tblInd'),
            'layout': layout.get(qn('w:type')) if layout is not None else None,
            'borders': {b.tag.split('}')[1]: b.get(qn('w:val')) for b in borders} if borders is not None else {},
            'rows': rows}


def main():
    path = sys.argv[1]
    problems = []
    with zipfile.ZipFile(path) as package:
        parts = package.namelist()
        if package.testzip() is not None:
            problems.append('damaged entry ' + package.testzip())
        for name in parts:
            if name.endswith('.xml') or name.endswith('.rels'):
                try:
                    minidom.parseString(package.read(name))
                except Exception as e:  # noqa: BLE001 - any parse failure is a problem to report
                    problems.append('%s: %s' % (name, e))
    document = docx.Document(path)
    blocks = []
    for child in document.element.body.iterchildren():
        if child.tag == qn('w:p'):
            blocks.append(paragraph_json(Paragraph(child, document)))
        elif child.tag == qn('w:tbl'):
            blocks.append(table_json(Table(child, document)))
    json.dump({'blocks': blocks, 'parts': sorted(parts), 'problems': problems}, sys.stdout, ensure_ascii=False)


if __name__ == '__main__':
    main()
