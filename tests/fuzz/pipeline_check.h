// One generation run over arbitrary bytes as the input file, with the rules
// every run must keep checked on what it showed and wrote. Shared by the
// fuzzing harness and the unit test that replays its findings.
#ifndef VELMARO_TESTS_FUZZ_PIPELINE_CHECK_H
#define VELMARO_TESTS_FUZZ_PIPELINE_CHECK_H

#include <filesystem>
#include <string>

// Writes input as a file in workDir (an existing, writable folder), puts
// placeholder files where its two outputs go, and runs the generation with
// both outputs wanted. Returns an empty text when the run kept every rule:
//  - it showed exactly one box: one error box in a form the catalogue
//    allows, with the output files left byte for byte as they were; or the
//    summary listing both outputs as written;
//  - every written file is ASCII text with CR LF line ends and no "nan" or
//    "inf", and has as many lines as the element list asks for: the axes
//    file its header count on line 1 and that many rows after line 2, the
//    Geopak file one point record per piece, an element record after each,
//    and the last point record.
// Otherwise returns a description of the first rule that broke.
std::string CheckPipeline(const std::string& input, const std::filesystem::path& workDir);

#endif
