# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads a workbook back with openpyxl and checks it against the CSV files
of the same run: the two tables' sheets, or the sheets named, in order.

    read_xlsx.py FILE.xlsx FILE.curves.csv FILE.stations.csv INPUT_NAME EPOCH
    read_xlsx.py --sheets FILE.xlsx INPUT_NAME EPOCH SHEET=FILE.csv...
    read_xlsx.py --every-sheet FILE.xlsx INPUT_NAME EPOCH SHEET=[FILE.csv]...

--every-sheet takes the workbook's sheets in its own order, and a sheet
without a CSV file (断链表) against the texts its own cells show.
"""
import datetime
import sys

import openpyxl
from PIL import ImageFont

from checks import check, failures, read_csv

def is_number(text):
    try:
        float(text)
        return True
    except ValueError:
        return False


# A spreadsheet program without the workbook's font (Calibri) shows the
# cells in another: a Chinese one, or a Latin one of wide digits. Every
# text is measured in both at 11 pt, each character at the wider of the two.
FONTS = {
    False: ["/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"],
    True: ["/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"],
}
_faces = {bold: [ImageFont.truetype(path, 1000) for path in paths] for bold, paths in FONTS.items()}
_ems = {}


def pixels(text, bold=False):
    """The width of text at 11 pt (96 pixels to the inch) in pixels."""
    ems = 0
    for c in text:
        if (c, bold) not in _ems:
            _ems[c, bold] = max(face.getlength(c) for face in _faces[bold]) / 1000
        ems += _ems[c, bold]
    return ems * 11 * 96 / 72


def column_pixels(width):
    """A column's width in pixels, as a spreadsheet program lays it out
    from the stored width in digits of the workbook's font (7 pixels)."""
    return int(width * 7 + 0.5)


# The groups of the curve element table's two header rows and the columns
# each spans; a column in none stands in both rows.
CURVE_GROUPS = {
    "交点": ["交点号", "X(N)", "Y(E)", "交点桩号"],
    "曲线要素": ["转角", "转向", "半径", "缓和曲线长1", "缓和曲线长2", "切线长1", "切线长2", "圆曲线长", "曲线长",
              "外矢距", "切曲差"],
    "主点桩号": ["ZH", "HY", "QZ", "YH", "HZ"],
    "直线": ["交点间距", "方位角", "夹直线长"],
}

# Each sheet's paper: openpyxl's paper size (8 A3, 9 A4) and orientation.
PAPERS = {"曲线要素表": (8, "landscape"), "逐桩坐标表": (9, "portrait")}
PAPER_WIDTHS = {(8, "landscape"): 420, (9, "landscape"): 297, (9, "portrait"): 210}

# The widest a column of remarks is made (its texts wrap), in digits.
REMARK_WIDTH = 30


def check_header(ws, names):
    """The header rows: with groups, each group's name merged over its
    columns in row 2 and their names in row 3, a column in no group merged
    over both rows. The rows of the header."""
    name = ws.title
    merged = sorted(str(r) for r in ws.merged_cells.ranges)
    if name != "曲线要素表":
        check(merged == [], f"{name}: merged cells {merged}")
        header = [c.value for c in ws[2]]
        check(header == names, f"{name}: header {header} is not {names}")
        return 1
    expected = []
    letter = openpyxl.utils.get_column_letter
    column = 1
    grouped = {column for columns in CURVE_GROUPS.values() for column in columns}
    for group, columns in CURVE_GROUPS.items():
        first = names.index(columns[0]) + 1
        check(names[first - 1:first - 1 + len(columns)] == columns, f"{name}: the group {group} is not over {columns}")
        expected.append(f"{letter(first)}2:{letter(first + len(columns) - 1)}2")
        check(ws.cell(2, first).value == group, f"{name}: {letter(first)}2 is {ws.cell(2, first).value!r}, not {group}")
        for c in range(first, first + len(columns)):
            check(ws.cell(3, c).value == names[c - 1], f"{name}: {letter(c)}3 is {ws.cell(3, c).value!r}")
        span = sum(column_pixels(ws.column_dimensions[letter(c)].width) for c in range(first, first + len(columns)))
        check(span >= pixels(group, True) + 5, f"{name}: the group {group} is wider than its {span} pixels")
    for c, column in enumerate(names, start=1):
        if column not in grouped:
            expected.append(f"{letter(c)}2:{letter(c)}3")
            check(ws.cell(2, c).value == column, f"{name}: {letter(c)}2 is {ws.cell(2, c).value!r}, not {column}")
    check(merged == sorted(expected), f"{name}: merged cells {merged}, not {sorted(expected)}")
    check(all(ws.cell(r, c).font.b and ws.cell(r, c).alignment.horizontal == "center"
              for r in (2, 3) for c in range(1, len(names) + 1) if ws.cell(r, c).value is not None),
          f"{name}: a header cell is not bold and centred")
    return 2


def check_page(ws, head, names):
    """The page set-up: the paper, fitted to one page wide, every header
    row repeated, the header frozen; the scale at which the columns fit
    the paper's width within its margins."""
    name = ws.title
    setup = ws.page_setup
    paper = PAPERS.get(name, (9, "landscape"))
    check((int(setup.paperSize), setup.orientation) == paper,
          f"{name}: paper {setup.paperSize} {setup.orientation}, not {paper}")
    check(ws.sheet_properties.pageSetUpPr.fitToPage, f"{name}: not fitted to the page")
    check(setup.fitToWidth in (None, 1) and setup.fitToHeight == 0,
          f"{name}: fitted to {setup.fitToWidth} × {setup.fitToHeight} pages")
    titles = f"$2:${head + 1}"
    check(ws.print_title_rows in (titles, titles.replace("$", "")), f"{name}: print title rows {ws.print_title_rows}")
    check(ws.freeze_panes == f"A{head + 2}", f"{name}: frozen at {ws.freeze_panes}")
    letter = openpyxl.utils.get_column_letter
    table = sum(column_pixels(ws.column_dimensions[letter(c)].width) for c in range(1, len(names) + 1)) * 25.4 / 96
    margins = ws.page_margins
    printable = PAPER_WIDTHS[paper] - (margins.left + margins.right) * 25.4
    scale = min(1, printable / table)
    print(f"{name}: {table:.0f} mm of columns on {printable:.0f} mm of paper: printed at {100 * scale:.0f} %")
    if name == "曲线要素表":
        check(scale >= 0.65, f"{name}: printed at {100 * scale:.0f} %, below 65 %")


def check_sheet(ws, rows, input_name, own=False):
    name = ws.title
    title = [c.value for c in ws[1]]
    check(title[0] == name, f"{name}: title row starts {title[0]!r}")
    check(input_name in title and "单位：m" in title, f"{name}: title row {title}")
    # The title is 14 pt: its row holds a line of the Chinese font at 14 pt
    # with room to spare (openpyxl gives the height in points).
    ascent, descent = _faces[True][0].getmetrics()
    line = 14 * (ascent + descent) / 1000
    height = ws.row_dimensions[1].height
    check(ws["A1"].font.sz == 14 and height is not None and height >= line + 4,
          f"{name}: a title of {ws['A1'].font.sz} pt in a row {height} pt high, for a line of {line:.1f} pt")
    head = check_header(ws, rows[0])
    check(ws.max_row == len(rows) + head, f"{name}: {ws.max_row - head - 1} rows for {len(rows) - 1}")
    widths = [pixels(h, True) for h in rows[0]]
    for r, expected in enumerate(rows[1:], start=head + 2):
        cells = ws[r]
        check(len(expected) <= len(cells), f"{name} row {r}: {len(cells)} cells")
        for cell, text in zip(cells, expected):
            where = f"{name}!{cell.coordinate}"
            widths[cell.column - 1] = max(widths[cell.column - 1], pixels(text))
            if own:
                continue
            if text == "":
                check(cell.value is None, f"{where}: {cell.value!r} where the table is empty")
            elif is_number(text):
                check(cell.data_type == "n" and cell.value == float(text), f"{where}: {cell.value!r} is not {text}")
                check(cell.number_format == "0.000", f"{where}: number format {cell.number_format}")
            else:
                check(cell.data_type == "s" and cell.value == text, f"{where}: {cell.value!r} is not {text!r}")
    # Every text shows whole in its column, with 5 pixels to spare (the
    # cell's padding); remarks wrap in a column kept within its width.
    for c, width in enumerate(widths, start=1):
        letter = openpyxl.utils.get_column_letter(c)
        shown = column_pixels(ws.column_dimensions[letter].width)
        if rows[0][c - 1] == "备注" and width + 5 > column_pixels(REMARK_WIDTH + 1):
            check(shown <= column_pixels(REMARK_WIDTH + 1), f"{name}: the remarks' column is {shown} pixels wide")
            check(all(ws.cell(r, c).alignment.wrap_text for r in range(head + 2, ws.max_row + 1)
                      if ws.cell(r, c).value), f"{name}: a remark does not wrap")
        else:
            check(shown >= width + 5, f"{name}: column {letter} is {shown} pixels wide for {width:.1f}")
    check_page(ws, head, rows[0])


def own_rows(ws):
    """The rows of a sheet as a CSV file of it would hold them."""
    head = 2 if ws.merged_cells.ranges else 1
    rows = [[c.value or "" for c in ws[head + 1]]]
    for r in range(head + 2, ws.max_row + 1):
        rows.append(["" if c.value is None else f"{c.value:.3f}" if c.data_type == "n" else c.value for c in ws[r]])
    return rows


def main(xlsx, input_name, epoch, sheets, in_book_order=False):
    book = openpyxl.load_workbook(xlsx)
    names = [name for name, _ in sheets]
    if in_book_order:
        check(sorted(book.sheetnames) == sorted(names), f"sheets {book.sheetnames}, not {names}")
        sheets = [(ws.title, dict(sheets).get(ws.title, "")) for ws in book.worksheets]
    else:
        check(book.sheetnames == names, f"sheets {book.sheetnames}, not {names}")
    created = datetime.datetime.fromtimestamp(int(epoch), datetime.timezone.utc).replace(tzinfo=None)
    check(book.properties.created == created, f"created {book.properties.created}, not {created}")
    check(book.properties.title == input_name, f"title {book.properties.title!r}, not {input_name!r}")
    for ws, (_, path) in zip(book.worksheets, sheets):
        check_sheet(ws, read_csv(path) if path else own_rows(ws), input_name, not path)
    for failure in failures[:40] + failures[-10:] if len(failures) > 50 else failures:
        print("FAIL:", failure)
    print(f"{xlsx}: sheets {book.sheetnames}, {[ws.max_row for ws in book.worksheets]} rows, "
          f"{len(failures)} failures")
    return 1 if failures else 0


def arguments(args):
    if args[0] in ("--sheets", "--every-sheet"):
        xlsx, input_name, epoch, *sheets = args[1:]
        return xlsx, input_name, epoch, [tuple(sheet.split("=", 1)) for sheet in sheets], args[0] == "--every-sheet"
    xlsx, curves, stations, input_name, epoch = args
    return xlsx, input_name, epoch, [("曲线要素表", curves), ("逐桩坐标表", stations)]


if __name__ == "__main__":
    sys.exit(main(*arguments(sys.argv[1:])))
