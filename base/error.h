// SPDX-License-Identifier: GPL-3.0-or-later
// What went wrong in an operation of the core, as a value handed up to the
// caller, which turns it into the message the user sees.
#ifndef VELMARO_BASE_ERROR_H
#define VELMARO_BASE_ERROR_H

#include <cstdint>
#include <string>
#include <vector>

// Numbers of the catalogue texts that the core reports.
namespace Message {
constexpr int BadKeyword = 101;
constexpr int NoData = 102;
constexpr int BadCoordinates = 103;
constexpr int NoPoints = 104;
constexpr int SurplusData = 105;
constexpr int OpenFailed = 106;
constexpr int FaultyLine = 107;
constexpr int SinglePoint = 108;
constexpr int CornerWithoutSolution = 109;
constexpr int TangentWithoutSolution = 110;
constexpr int Summary = 111;
constexpr int Overwrite = 112;
constexpr int OutOfMemory = 113;
// The outputs engineers hand on. Their texts take the error's args in
// order, each as one %s.
constexpr int TableMismatch = 114;      // the elements do not belong to the records
constexpr int PlanMismatch = 115;       // the same, for the plan
constexpr int PlanNotFinite = 116;      // the line's coordinates are not finite
constexpr int PlanBadScale = 117;       // args: the scale given
constexpr int PlanTooLarge = 118;       // args: width, height (m), the sheet
constexpr int PlanScaleTooLarge = 119;  // args: the scale given, its width, height (mm), the sheet,
                                        // the drawing area's width, height (mm), the largest scale that fits
constexpr int PlanNoScaleFits = 120;    // args: as 119 without the largest scale
constexpr int WorkbookFailed = 121;     // args: the library's reason
constexpr int DrawingFailed = 122;      // args: the library's reason
constexpr int NoElements = 123;         // an output of an alignment without elements
constexpr int BadStationStep = 124;     // args: the step as typed
constexpr int DesignWarnings = 125;     // the heading of the warnings box
constexpr int DrawingMismatch = 126;    // the elements do not belong to the records, for the drawing
constexpr int DrawingNotFinite = 127;   // the line's coordinates are not finite
constexpr int DrawingTooLong = 128;     // args: the longest line drawn (km)
constexpr int WorkbookMismatch = 129;   // the elements do not belong to the records, for the workbook
constexpr int WorkbookTooManyRows = 130;  // args: the sheet, its rows, the rows a sheet holds
constexpr int WorkbookNoScratch = 131;  // no folder for the library's scratch file
constexpr int WorkbookUnreadable = 132; // args: the scratch file
// Why an output file could not be written. Those with a system error
// (errno, GetLastError) of their own stand for it, so that the text is the
// same on every platform; SystemWriteError carries the system's text.
constexpr int OutputReadOnly = 133;       // a file without any write permission bit
constexpr int OutputIsFolder = 134;       // a folder in the output's place
constexpr int OutputNotRegular = 135;     // a FIFO, a device or a socket in its place
constexpr int OutputIsInput = 136;        // args: the input it is, or leads to
constexpr int OutputIsOtherOutput = 137;  // args: the other output of the run it leads to
constexpr int OutputDiskFull = 138;
constexpr int OutputTooLarge = 139;       // over the file-size limit
constexpr int SystemWriteError = 140;     // args: the system's text
constexpr int OutputNoFolder = 141;       // a folder on the way does not exist
constexpr int OutputAccessDenied = 142;   // no permission for the file or its folder
constexpr int StrangersLink = 143;        // args: the link in a shared sticky folder
constexpr int OutputAppeared = 144;       // a new output's name was taken while it was written
constexpr int DanglingLink = 145;         // a link in its place leads to nothing
constexpr int LinkLoop = 146;             // too many links on the way, or a circle of them
constexpr int ReadOnlyFileSystem = 147;
constexpr int OutputInUse = 148;          // another program holds it
constexpr int OutputNameTooLong = 149;
// Bounds of the work an output takes.
constexpr int StationTableTooLong = 170;  // args: the step (m), the station rows, the most made
// The vertical profile. The faulty line of a profile file: args none, the
// path and line number in the error, the fault as its cause.
constexpr int ProfileFaultyLine = 200;      // the file, the fault, the line
constexpr int ProfileTooFewPoints = 201;    // the file
constexpr int ProfileBadStation = 202;      // causes of ProfileFaultyLine from here on
constexpr int ProfileNotRising = 203;
constexpr int ProfileOutsideLine = 204;
constexpr int ProfileRadiusAtEnd = 205;
constexpr int ProfileNegativeRadius = 206;
constexpr int ProfileCurvesOverlap = 207;
constexpr int ProfileCurvePastEnd = 208;
// The profile sheet; args as those of the plan's 119, 120 and 118.
constexpr int ProfileSheetScaleTooLarge = 209;
constexpr int ProfileSheetNoScaleFits = 210;
constexpr int ProfileSheetTooLarge = 211;  // args: length, height range (m), the sheet
constexpr int ProfileSheetNotFinite = 212;
// Faults of a profile file's line as it is read, causes of ProfileFaultyLine.
constexpr int ProfileBadKeyword = 213;    // the line does not start with BPD
constexpr int ProfileNoStation = 214;
constexpr int ProfileNoElevation = 215;
constexpr int ProfileBadElevation = 216;  // not a number
constexpr int ProfileBadRadius = 217;     // not a number
constexpr int ProfileSurplusData = 218;   // an item after R
// The console's texts of the profile: the option lines of --help (the
// profile file's after the head, the outputs' in the order of the table
// of outputs) and the usage errors.
constexpr int UsageVerticalCurves = 219;
constexpr int UsageProfileSheet = 220;  // with --profile-scale
constexpr int UsageProfile = 221;
constexpr int ProfileOutputWithoutProfile = 222;  // args: the output's option
constexpr int ProfileScaleWithoutSheet = 223;
constexpr int BadProfileScaleOption = 224;  // args: the option
// Setting out: side stakes and located points.
constexpr int BadOffsets = 230;  // args: the offsets as typed
// The file of surveyed points; args: the file, and for a faulty line its
// number (the error's path and number hold them too).
constexpr int SurveyOpenFailed = 231;      // missing, unreadable
constexpr int SurveyNoPoints = 232;        // nothing but blank and comment lines
constexpr int SurveyBadCoordinates = 233;  // x or y missing or not a number
constexpr int SurveyBadHeight = 234;       // h not a number
constexpr int SurveySurplusData = 235;     // an item after h
constexpr int SurveyBadFields = 236;       // a comma-separated line not of five fields of one item each
constexpr int SurveyNoName = 237;          // a comma-separated line whose name is empty
// The console's lines of --sides and --locate in --help.
constexpr int UsageSides = 238;
constexpr int UsageLocated = 239;
// A design warning of a curve: args the offset as its columns name it
// (左8.000) and the radius.
constexpr int SideStakesCrossCentre = 240;
// A usage error: args the option and the form it takes.
constexpr int OptionNeedsValue = 241;
// args: the step, the count of rows, the most rows (as 170).
constexpr int SideStakeTableTooLong = 242;
// The design warnings of the curve table (Warning values).
constexpr int SpiralClosure = 250;       // args: the spiral (1 entry, 2 exit), the gap (mm)
constexpr int RadiusAgainstRightCorner = 251;  // the corner turns right, the curve left
constexpr int RadiusAgainstLeftCorner = 252;   // the corner turns left, the curve right
constexpr int ParallelStraights = 253;   // the straights before and after do not cross
constexpr int CurveTurnsOtherwise = 254;  // args: the curve's deflection, the corner's
constexpr int TangentPointsOffLegs = 255;
constexpr int CurveOffItsLegs = 256;     // 254 and 255 at once; args: as 254
constexpr int CornerTurns = 257;         // a corner without curve; args: its turn
constexpr int NoStraightBetween = 258;   // args: the next point's name
// Design warnings of the profile, formatted with the grade change's values.
constexpr int ProfileChangeWithoutCurve = 280;  // args: the change (‰)
constexpr int ProfileCurveOnFlatChange = 281;   // args: the change (‰)
constexpr int ProfileCurveOnSpiral = 282;
constexpr int ProfileNoEvenGrade = 283;
// Stations and station equations (断链). The faults of a line, each the
// cause of a FaultyLine.
constexpr int BadStation = 400;             // a station text that does not parse
constexpr int EquationOutsideLine = 401;    // BACK before the start or beyond the end
constexpr int EquationOutOfOrder = 402;     // BACK before the equation above it
constexpr int EquationAmbiguous = 403;      // BACK in a stretch an earlier 长链 repeats
constexpr int EquationBeforeStart = 404;    // a DL line above the start point
constexpr int StationPrefixMismatch = 405;  // BACK's prefix is not the one in force
constexpr int BadEquation = 406;            // a DL line not of the form BACK = AHEAD
constexpr int StationOffLine = 407;         // a station the line does not reach
constexpr int StationAmbiguous = 408;       // a station that a 长链 repeats
constexpr int EquationOnCurve = 410;        // a design warning; args: the equation's text
// The console's texts. --help is its head, the option lines of each output
// in the order of the table of outputs, and its tail.
constexpr int UsageHead = 300;
constexpr int UsageAxes = 301;
constexpr int UsageGeopak = 302;
constexpr int UsageCurves = 303;
constexpr int UsageStations = 304;      // args: the default step
constexpr int UsageWorkbook = 305;
constexpr int UsageLandXml = 306;
constexpr int UsageDrawing = 307;
constexpr int UsagePlan = 308;          // with --plan-scale
constexpr int UsageTail = 309;
constexpr int UsageError = 310;         // args: what is wrong, one of the texts below or message 124
constexpr int NoInputFile = 311;
constexpr int UnknownOption = 312;      // args: the option
constexpr int PlanScaleWithoutPlan = 313;
constexpr int BadPlanScaleOption = 314;  // args: the option
constexpr int BadSourceDateEpoch = 315;  // args: the latest second an output can carry, the value
constexpr int OutputLeftAlone = 316;    // args: the output, as ShownPath gives it
}  // namespace Message

struct Error {
  int message = 0;          // the catalogue text that reports it
  int cause = 0;            // for a faulty line: the text that names the fault
  std::int64_t number = 0;  // the line, intersection point or tangent it concerns
  std::string path;         // the file it concerns, as PathText gives it
  std::vector<std::string> args;  // the texts its message is formatted with
};

// A design warning, which stops nothing: the catalogue text that tells it
// and the texts it is formatted with, in order, each as one %s.
struct Warning {
  int message = 0;
  std::vector<std::string> args;
};

inline bool operator==(const Warning& a, const Warning& b) {
  return a.message == b.message && a.args == b.args;
}

#endif
