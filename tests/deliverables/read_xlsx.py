# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads a workbook back with openpyxl and checks it against the CSV files
of the same run: the two tables' sheets, or the sheets named, in order.

    read_xlsx.py FILE.xlsx FILE.curves.csv FILE.stations.csv INPUT_NAME EPOCH
    read_xlsx.py --sheets FILE.xlsx INPUT_NAME EPOCH SHEET=FILE.csv...
"""
import csv
import datetime
import sys
import unicodedata

import openpyxl

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def read_csv(path):
    with open(path, encoding="utf-8-sig", newline="") as f:
        return list(csv.reader(f))


def is_number(text):
    try:
        float(text)
        return True
    except ValueError:
        return False


def display_width(text):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)


def check_sheet(ws, rows, input_name):
    name = ws.title
    title = [c.value for c in ws[1]]
    check(title[0] == name, f"{name}: title row starts {title[0]!r}")
    check(input_name in title and "单位：m" in title, f"{name}: title row {title}")
    header = [c.value for c in ws[2]]
    check(header == rows[0], f"{name}: header {header} is not {rows[0]}")
    check(ws.max_row == len(rows) + 1, f"{name}: {ws.max_row - 2} rows for {len(rows) - 1}")
    widths = [display_width(h) for h in rows[0]]
    for r, expected in enumerate(rows[1:], start=3):
        cells = ws[r]
        check(len(expected) <= len(cells), f"{name} row {r}: {len(cells)} cells")
        for cell, text in zip(cells, expected):
            where = f"{name}!{cell.coordinate}"
            widths[cell.column - 1] = max(widths[cell.column - 1], display_width(text))
            if text == "":
                check(cell.value is None, f"{where}: {cell.value!r} where the table is empty")
            elif is_number(text):
                check(cell.data_type == "n" and cell.value == float(text), f"{where}: {cell.value!r} is not {text}")
                check(cell.number_format == "0.000", f"{where}: number format {cell.number_format}")
            else:
                check(cell.data_type == "s" and cell.value == text, f"{where}: {cell.value!r} is not {text!r}")
    for c, width in enumerate(widths, start=1):
        letter = openpyxl.utils.get_column_letter(c)
        shown = ws.column_dimensions[letter].width
        check(shown >= width, f"{name}: column {letter} is {shown} wide for {width}")

    setup = ws.page_setup
    check(setup.orientation == "landscape", f"{name}: orientation {setup.orientation}")
    check(ws.sheet_properties.pageSetUpPr.fitToPage, f"{name}: not fitted to the page")
    check(setup.fitToWidth in (None, 1) and setup.fitToHeight == 0,
          f"{name}: fitted to {setup.fitToWidth} × {setup.fitToHeight} pages")
    check(ws.print_title_rows in ("2:2", "$2:$2"), f"{name}: print title rows {ws.print_title_rows}")
    check(ws.freeze_panes == "A3", f"{name}: frozen at {ws.freeze_panes}")


def main(xlsx, input_name, epoch, sheets):
    book = openpyxl.load_workbook(xlsx)
    names = [name for name, _ in sheets]
    check(book.sheetnames == names, f"sheets {book.sheetnames}, not {names}")
    created = datetime.datetime.fromtimestamp(int(epoch), datetime.timezone.utc).replace(tzinfo=None)
    check(book.properties.created == created, f"created {book.properties.created}, not {created}")
    check(book.properties.title == input_name, f"title {book.properties.title!r}, not {input_name!r}")
    for ws, (_, path) in zip(book.worksheets, sheets):
        check_sheet(ws, read_csv(path), input_name)
    for failure in failures[:40]:
        print("FAIL:", failure)
    print(f"{xlsx}: sheets {book.sheetnames}, {[ws.max_row for ws in book.worksheets]} rows, "
          f"{len(failures)} failures")
    return 1 if failures else 0


def arguments(args):
    if args[0] == "--sheets":
        xlsx, input_name, epoch, *sheets = args[1:]
        return xlsx, input_name, epoch, [tuple(sheet.split("=", 1)) for sheet in sheets]
    xlsx, curves, stations, input_name, epoch = args
    return xlsx, input_name, epoch, [("曲线要素表", curves), ("逐桩坐标表", stations)]


if __name__ == "__main__":
    sys.exit(main(*arguments(sys.argv[1:])))
