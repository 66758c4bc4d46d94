#!/usr/bin/env python3
"""Reads a spreadsheet export back and prints it as JSON.

    read_sheet.py FILE.xlsx   with openpyxl: {"sheets": [{"name", "freeze_panes",
                              "widths": [per column], "rows": [[cell, ...], ...],
                              "page": {orientation, paper, fit_width, fit_height,
                              fit_to_page, title_rows}}]}
                              A cell is null (empty) or {"t": kind, "v": value,
                              "fmt": number format, "bold": bool}; kind is text,
                              number, date (ISO text), or bool.
    read_sheet.py FILE.csv    with the csv module: {"bom": bool, "rows": [[text, ...], ...]}
"""
import csv
import datetime
import io
import json
import sys


def read_xlsx(path):
    import openpyxl
    from openpyxl.utils import get_column_letter

    book = openpyxl.load_workbook(path)
    sheets = []
    for ws in book.worksheets:
        rows = []
        for row in ws.iter_rows():
            cells = []
            for cell in row:
                v = cell.value
                if v is None:
                    cells.append(None)
                    continue
                if isinstance(v, bool):
                    kind = 'bool'
                elif isinstance(v, datetime.datetime):
                    kind = 'date'
                    v = v.date().isoformat() if v.time() == datetime.time() else v.isoformat()
                elif isinstance(v, datetime.date):
                    kind, v = 'date', v.isoformat()
                elif isinstance(v, (int, float)):
                    kind = 'number'
                else:
                    kind, v = 'text', str(v)
                cells.append({'t': kind, 'v': v, 'fmt': cell.number_format, 'bold': bool(cell.font.b)})
            rows.append(cells)
        widths = [ws.column_dimensions[get_column_letter(c)].width for c in range(1, ws.max_column + 1)]
        setup = ws.page_setup
        page = {'orientation': setup.orientation, 'paper': str(setup.paperSize),
                # An attribute left out has the schema's default of 1.
                'fit_width': 1 if setup.fitToWidth is None else int(setup.fitToWidth),
                'fit_height': 1 if setup.fitToHeight is None else int(setup.fitToHeight),
                'fit_to_page': bool(ws.sheet_properties.pageSetUpPr and ws.sheet_properties.pageSetUpPr.fitToPage),
                'title_rows': ws.print_title_rows}
        sheets.append({'name': ws.title, 'freeze_panes': ws.freeze_panes, 'widths': widths, 'rows': rows,
                       'page': page})
    return {'sheets': sheets}


def read_csv(path):
    with open(path, 'rb') as f:
        data = f.read()
    text = data.decode('utf-8-sig')
    return {'bom': data.startswith(b'\xef\xbb\xbf'),
            'rows': list(csv.reader(io.StringIO(text, newline=''), strict=True))}


def main():
    path = sys.argv[1]
    result = read_xlsx(path) if path.lower().endswith('.xlsx') else read_csv(path)
    json.dump(result, sys.stdout, ensure_ascii=False)


if __name__ == '__main__':
    main()
