# SPDX-License-Identifier: GPL-3.0-or-later
"""What the readers of the deliverables share: the failures found so far,
the check that adds one, and the rows of a CSV file as written."""
import csv

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def read_csv(path):
    with open(path, encoding="utf-8-sig", newline="") as f:
        return list(csv.reader(f))
