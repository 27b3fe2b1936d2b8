// SPDX-License-Identifier: GPL-3.0-or-later
// One generation run over arbitrary bytes as the input file, with the rules
// every run must keep checked on what it showed and wrote. Shared by the
// fuzzing harness and the unit test that replays its findings.
#ifndef VELMARO_TESTS_FUZZ_PIPELINE_CHECK_H
#define VELMARO_TESTS_FUZZ_PIPELINE_CHECK_H

#include <filesystem>
#include <string>

// Writes input as a file in workDir (an existing, writable folder), puts
// placeholder files where its outputs go, and runs the generation with the
// axes and Geopak files, both tables, LandXML and the plan wanted, and for
// a line of at most 20 km and 60 elements the workbook and the drawing
// too. Returns
// an empty text when the run kept every rule:
//  - an input that fails shows exactly one box, an error box in a form the
//    catalogue allows, and leaves every output file byte for byte as it was;
//  - a built input shows one error box or none for each output and then
//    the summary, which lists each output as written or failed; only the
//    plan may fail, and a failed output keeps its file;
//  - the axes and Geopak files are ASCII text with CR LF line ends and no
//    "nan" or "inf", with as many lines as the element list asks for;
//  - each CSV table has its byte-order mark, CR LF and the header's field
//    count in every row; LandXML and the plan parse as XML (LandXML against
//    the schema where ../shared has it); no output holds nan or inf;
//  - the workbook is a zip archive of whole parts whose XML parts are
//    well-formed; the drawing is pairs of lines ending in EOF, every
//    entity on one of the drawing's layers;
//  - the stations rise, and the total length agrees between the axes file,
//    the two tables and LandXML.
// Otherwise returns a description of the first rule that broke.
std::string CheckPipeline(const std::string& input, const std::filesystem::path& workDir);

#endif
