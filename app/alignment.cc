#include "app/alignment.h"

#include "geometry/fitting.h"
#include "geometry/tangents.h"
#include "model/reader.h"
#include "output/writers.h"

bool CAlignment::Load(const std::filesystem::path& path) {
  const std::string caption = ErrorCaption(window);
  const std::optional<Error> error = ReadPoints(path, points, lineCount);
  if (error) ShowError(window, *error, caption);
  return !error;
}

bool CAlignment::FitCurves() {
  const std::string caption = ErrorCaption(window);
  const std::optional<Error> error = ::FitCurves(points);
  if (error) ShowError(window, *error, caption);
  return !error;
}

bool CAlignment::BuildElements() {
  const std::string caption = ErrorCaption(window);
  const std::optional<Error> error = ::BuildElements(points, elements);
  if (error) ShowError(window, *error, caption);
  return !error;
}

bool CAlignment::WriteAxes(const std::filesystem::path& path) const {
  return ::WriteAxes(elements, path);
}

bool CAlignment::WriteGeopak(const std::filesystem::path& path) const {
  return ::WriteGeopak(elements, path);
}
