#include "app/alignment.h"

#include <new>

#include "geometry/fitting.h"
#include "geometry/tangents.h"
#include "model/reader.h"
#include "output/writers.h"

namespace {

// Runs a core operation and shows what went wrong in one error box. When
// memory runs out, release() gives back what the operation built so far,
// and the box's text was made before, while there was memory to make it.
template <typename Operation, typename Release>
bool Report(CMainWindow& window, Operation operation, Release release) {
  const std::string caption = ErrorCaption(window);
  const std::string outOfMemory = ErrorText(window, Error{Message::OutOfMemory, 0, 0, {}});
  std::optional<Error> error;
  try {
    error = operation();
  } catch (const std::bad_alloc&) {
    release();
    window.ShowBox(BoxKind::Error, outOfMemory, caption);
    return false;
  }
  if (error) ShowError(window, *error, caption);
  return !error;
}

}  // namespace

bool CAlignment::Load(const std::filesystem::path& path) {
  return Report(window, [&] { return ReadPoints(path, points, lineCount); },
                [&] { std::vector<IntersectionPoint>().swap(points); });
}

bool CAlignment::FitCurves() {
  return Report(window, [&] { return ::FitCurves(points); }, [] {});
}

bool CAlignment::BuildElements() {
  return Report(window, [&] { return ::BuildElements(points, elements); }, [&] { elements.clear(); });
}

bool CAlignment::WriteAxes(const std::filesystem::path& path) const {
  return ::WriteAxes(elements, path);
}

bool CAlignment::WriteGeopak(const std::filesystem::path& path) const {
  return ::WriteGeopak(elements, path);
}
