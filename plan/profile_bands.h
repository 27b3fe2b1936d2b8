// SPDX-License-Identifier: GPL-3.0-or-later
// The bands of the profile sheet that come from the plan: its curves with
// their JDn and R (平曲线), the kilometre posts and 100 m digits (里程) and
// the places where 设计高程 gives the elevation besides the grade change
// points: every 100 m and the plan's main points.
#ifndef VELMARO_PLAN_PROFILE_BANDS_H
#define VELMARO_PLAN_PROFILE_BANDS_H

#include "model/stationing.h"
#include "plan/profile_sheet.h"
#include "tables/curve_table.h"

// Fills the curves, stations and elevationsAt of inputs from a table
// without error, the stations in the line's numbering (a post at every
// whole kilometre of it, a digit at every other 100 m) within the
// profile's ends, which inputs.profile gives.
void FillProfileBands(const CurveTable& table, const CStationing& numbering, ProfileSheetInputs& inputs);

#endif
