// SPDX-License-Identifier: GPL-3.0-or-later
// Resource numbers of velmaro.exe, shared by the .rc and the C++ code.
// One band per kind: dialogs IDD_, controls IDC_, strings IDS_, icons IDI_.
#ifndef VELMARO_RES_RESOURCE_H
#define VELMARO_RES_RESOURCE_H

// Dialogs.
#define IDD_ABOUTBOX 100
#define IDD_MAINDLG 129

// Controls of the main dialog; the generate and close buttons are IDOK and
// IDCANCEL, the About button is the command ID_APP_ABOUT.
#define IDC_INPUT_PATH 1000
#define IDC_AXES_PATH 1001
#define IDC_AXES_CHECK 1002
#define IDC_GEO_PATH 1003
#define IDC_GEO_CHECK 1004
#define IDC_BROWSE 1005
// The further outputs' boxes, in the order the run writes them, and the
// station step.
#define IDC_CURVES_CHECK 1006
#define IDC_STATIONS_CHECK 1007
#define IDC_WORKBOOK_CHECK 1008
#define IDC_LANDXML_CHECK 1009
#define IDC_DRAWING_CHECK 1010
#define IDC_PLAN_CHECK 1011
#define IDC_STEP 1012
// The About box's link; only the About box uses 1003.
#define IDC_LINK 1003

#define ID_APP_ABOUT 57664

// Message texts, as numbered in app/messages.inc.
#define IDS_BAD_KEYWORD 101
#define IDS_NO_DATA 102
#define IDS_BAD_COORDINATES 103
#define IDS_NO_POINTS 104
#define IDS_SURPLUS_DATA 105
#define IDS_OPEN_FAILED 106
#define IDS_LINE_ERROR 107
#define IDS_ONE_POINT 108
#define IDS_NO_CURVE 109
#define IDS_NO_TANGENT 110
#define IDS_SUMMARY 111
#define IDS_OVERWRITE 112

// The link cursor and the program icon.
#define IDR_LINK_CURSOR 205
#define IDI_VELMARO 209

#endif
