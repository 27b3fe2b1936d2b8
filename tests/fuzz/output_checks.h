// SPDX-License-Identifier: GPL-3.0-or-later
// Checks of the bytes of the outputs engineers hand on (the two CSV tables,
// LandXML and the SVG plan), shared by the fuzzing harness and the replay
// test. Each returns "" or a description of the first fault it found.
#ifndef VELMARO_TESTS_FUZZ_OUTPUT_CHECKS_H
#define VELMARO_TESTS_FUZZ_OUTPUT_CHECKS_H

#include <string>
#include <vector>

using CsvRows = std::vector<std::vector<std::string>>;

// A CSV table: a UTF-8 byte-order mark, CR LF after every row, as many
// fields in each row as in the header. rows gets the rows after the header.
std::string CheckCsv(const std::string& bytes, CsvRows& rows);

// "nan", "inf" or "infinity" in any case, standing as a word of its own.
std::string CheckFinite(const std::string& bytes);

// A well-formed XML document; LandXML also valid against the LandXML 1.2
// schema where ../shared beside the source tree has it.
std::string CheckXml(const std::string& bytes, bool landXml);

// An Excel workbook: a zip archive whose every part is whole (its size
// and checksum as the directory says), with the parts a workbook of two
// sheets needs, each XML part well-formed and no sheet holding nan or inf.
std::string CheckWorkbook(const std::string& bytes);

// A DXF drawing: pairs of lines, a group code and its value, with CR LF
// line ends, the last pair the EOF; no nan or inf; every entity of the
// ENTITIES section on exactly one layer, and that one of layers.
std::string CheckDrawing(const std::string& bytes, const std::vector<std::string>& layers);

// The metres of a station text "K12+345.678" or with another prefix of
// capitals, DK12+345.678 (a minus before the prefix allowed).
bool StationMetres(const std::string& text, double& metres);

// The total length in an axes file: the sum of its rows' first fields.
double AxesLength(const std::string& bytes);

// The length attribute of LandXML's Alignment element, or NaN.
double LandXmlLength(const std::string& bytes);

#endif
