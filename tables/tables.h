// SPDX-License-Identifier: GPL-3.0-or-later
// The tables layer as the layers above use it: the curve element table,
// the station table, the cells both show and the bytes of their CSV files.
#ifndef VELMARO_TABLES_TABLES_H
#define VELMARO_TABLES_TABLES_H

#include "output/format.h"
#include "tables/cells.h"
#include "tables/csv.h"
#include "tables/curve_table.h"
#include "tables/station_table.h"

#endif
