// What went wrong in an operation of the core, as a value handed up to the
// caller, which turns it into the message the user sees.
#ifndef VELMARO_BASE_ERROR_H
#define VELMARO_BASE_ERROR_H

#include <cstdint>
#include <string>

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
}  // namespace Message

struct Error {
  int message = 0;          // the catalogue text that reports it
  int cause = 0;            // for a faulty line: the text that names the fault
  std::int64_t number = 0;  // the line, intersection point or tangent it concerns
  std::string path;         // the file it concerns, as PathText gives it
};

#endif
