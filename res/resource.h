// SPDX-License-Identifier: GPL-3.0-or-later
// Resource numbers of velmaro.exe, shared by the .rc and the C++ code.
// One band per kind: dialogs IDD_, controls IDC_, icons IDI_ (the string
// table is made from app/messages.inc and keeps its numbers).
#ifndef VELMARO_RES_RESOURCE_H
#define VELMARO_RES_RESOURCE_H

// Dialogs.
#define IDD_ABOUTBOX 100
#define IDD_MAINDLG 129
// The summary whose text scrolls.
#define IDD_SUMMARY 130

// Controls of the main dialog; the generate and close buttons are IDOK and
// IDCANCEL, the About button is the command ID_APP_ABOUT.
#define IDC_INPUT_PATH 1000
#define IDC_AXES_PATH 1001
#define IDC_GEO_PATH 1003
#define IDC_BROWSE 1005
#define IDC_STEP 1012
// The side stakes' offsets, and the file of surveyed points with its Browse.
#define IDC_OFFSETS 1020
#define IDC_SURVEY_PATH 1021
#define IDC_SURVEY_BROWSE 1022
// The profile file's path and its own Browse.
#define IDC_PROFILE_PATH 1013
#define IDC_PROFILE_BROWSE 1014
// The outputs' check boxes: the box of an output is IDC_OUTPUT_BOX and its
// place in the table of outputs (app/outputs.cc), IDC_OUTPUT_BOX + 0 the
// axes file's; the dialog gives each its text from that table.
#define IDC_OUTPUT_BOX 1100
// The progress bar of a long run.
#define IDC_PROGRESS 1030
// The text of the summary that scrolls (IDD_SUMMARY).
#define IDC_SUMMARY_TEXT 1031
// The About box's link; only the About box uses 1003.
#define IDC_LINK 1003

#define ID_APP_ABOUT 57664

// The link cursor and the program icon.
#define IDR_LINK_CURSOR 205
#define IDI_VELMARO 209

#endif
