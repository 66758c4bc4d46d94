"""Fills a blank book with a reproducible plan: N items of every frequency,
amounts with cents, starts and ends over a decade, and a starting balance.
Usage: make_book.py BOOK N SEED"""
import sqlite3
import sys


def lcg(seed):
    state = seed
    while True:
        state = (state * 6364136223846793005 + 1442695040888963407) % (1 << 64)
        yield state >> 33


def main():
    book, count, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    rnd = lcg(seed)
    con = sqlite3.connect(book)
    frequencies = ['01', '02', '03', '04', '05', '06', '07', '08', '09', '10']
    for i in range(count):
        year = 2020 + next(rnd) % 12
        month = 1 + next(rnd) % 12
        day = 1 + next(rnd) % 31
        # Days past the month's end are clamped to 28 so the date exists.
        if day > 28:
            day = 28 + (next(rnd) % 4) if month != 2 else 28
            if month in (4, 6, 9, 11) and day > 30:
                day = 30
        begin = '%04d-%02d-%02d' % (year, month, day)
        has_end = '1' if next(rnd) % 3 == 0 else '0'
        end = '%04d-%02d-%02d' % (year + 1 + next(rnd) % 8, 1 + next(rnd) % 12, 1 + next(rnd) % 28)
        cents = 100 + next(rnd) % 500000
        amount = '%d.%02d' % (cents // 100, cents % 100)
        con.execute('insert into xt_td_Payment (Description, Amount, Type, DateBegin, DateEnd, HasEnd, '
                    'GroupID, FrequencyID, AccountID) values (?, ?, ?, ?, ?, ?, ?, ?, ?)',
                    ('Item %d' % i, amount, '1' if next(rnd) % 3 == 0 else '0', begin, end, has_end,
                     1 + next(rnd) % 3, frequencies[next(rnd) % len(frequencies)], None))
    con.execute("delete from xt_tc_Setting where Name in ('StartingBalance', 'StartingBalanceDate')")
    con.execute("insert into xt_tc_Setting (Name, Value) values ('StartingBalance', '1000.5')")
    con.execute("insert into xt_tc_Setting (Name, Value) values ('StartingBalanceDate', '2025-06-01')")
    con.commit()


main()
