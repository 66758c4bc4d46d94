#!/usr/bin/env python3
"""Reads the output of `tellmont due` back and prints it as JSON.

    read_due.py FILE json   {"from", "to", "opening", "income", "expense", "ending",
                            "rows": [{date, description, income, expense, balance,
                            status, item}, ...], ["starting": {date, amount},]
                            "problems": [...]}
    read_due.py FILE csv    {"rows": [...], "problems": [...]}

Every amount must be a string with four decimals and no grouping, every date
ISO; what is not is named in "problems".
"""
import csv
import datetime
import io
import json
import re
import sys

FIELDS = ['date', 'description', 'income', 'expense', 'balance', 'status', 'item']
AMOUNT = re.compile(r'^-?\d+\.\d{4}$')


def check_amount(problems, where, value):
    if not isinstance(value, str) or not AMOUNT.match(value):
        problems.append('%s: amount %r' % (where, value))


def check_date(problems, where, value):
    try:
        datetime.date.fromisoformat(value)
    except (TypeError, ValueError):
        problems.append('%s: date %r' % (where, value))


def check_rows(problems, rows):
    for i, row in enumerate(rows):
        if list(row.keys()) != FIELDS:
            problems.append('row %d: fields %r' % (i, list(row.keys())))
            continue
        check_date(problems, 'row %d' % i, row['date'])
        for name in ('income', 'expense', 'balance'):
            check_amount(problems, 'row %d %s' % (i, name), row[name])


def main():
    path, kind = sys.argv[1], sys.argv[2]
    data = open(path, 'rb').read()
    problems = []
    text = data.decode('utf-8')
    if kind == 'json':
        result = json.loads(text)
        keys = ['from', 'to', 'opening', 'income', 'expense', 'ending', 'rows']
        if list(result.keys()) not in (keys, keys + ['starting']):
            problems.append('keys %r' % list(result.keys()))
        if 'starting' in result:
            start = result['starting']
            if not isinstance(start, dict) or list(start.keys()) != ['date', 'amount']:
                problems.append('starting %r' % start)
            else:
                check_date(problems, 'starting', start['date'])
                check_amount(problems, 'starting', start['amount'])
        for name in ('from', 'to'):
            check_date(problems, name, result.get(name))
        for name in ('opening', 'income', 'expense', 'ending'):
            check_amount(problems, name, result.get(name))
        check_rows(problems, result.get('rows', []))
    else:
        if data and not data.endswith(b'\r\n'):
            problems.append('lines do not end in CRLF')
        reader = csv.reader(io.StringIO(text, newline=''), strict=True)
        lines = list(reader)
        if not lines or lines[0] != FIELDS:
            problems.append('header %r' % (lines[0] if lines else None))
        rows = [dict(zip(FIELDS, line)) for line in lines[1:]]
        for i, line in enumerate(lines[1:]):
            if len(line) != len(FIELDS):
                problems.append('row %d has %d fields' % (i, len(line)))
        check_rows(problems, rows)
        result = {'rows': rows}
    result['problems'] = problems
    json.dump(result, sys.stdout, ensure_ascii=False)


if __name__ == '__main__':
    main()
