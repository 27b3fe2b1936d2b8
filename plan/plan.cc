#include "plan/plan.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <unordered_map>

#include "geometry/elements.h"
#include "output/format.h"
#include "geometry/clothoid.h"
#include "tables/tables.h"
#include "output/xml_text.h"

namespace {

// ---------------------------------------------------------------------------
// The sheet, in millimetres from its top left corner.

struct Rect {
  double left = 0, top = 0, right = 0, bottom = 0;
  double Width() const { return right - left; }
  double Height() const { return bottom - top; }
};

struct Sheet {
  const char* name;
  double width, height;
};

constexpr Sheet kA3{"A3", 420, 297};

// The frame: 25 mm at the binding edge, 5 mm elsewhere.
Rect FrameOf(const Sheet& sheet) { return {25, 5, sheet.width - 5, sheet.height - 5}; }

// The alignment is fitted into the frame less this on every side, which
// leaves room for the labels along its edges.
constexpr double kDrawingInset = 20;

// The title block in the frame's lower right corner.
constexpr double kTitleWidth = 130, kTitleHeight = 28;

// Text heights.
constexpr double kMainPointSize = 2.0;
constexpr double kJdSize = 2.5;
constexpr double kPostSize = 2.5;
constexpr double kHundredSize = 2.0;
constexpr double kTableSize = 2.5;

// Spirals are drawn as polylines whose pieces turn at most this much
// (where the curvature is greatest) and are at most this long on paper.
constexpr double kMaxPieceTurnDegrees = 0.5;
constexpr double kMaxPieceLength = 2.0;
constexpr int kMinSpiralPieces = 4, kMaxSpiralPieces = 1000;

// Ticks every 100 m are drawn when they come at least this far apart on
// paper, kilometre posts likewise, and their names when 100 m or 1 km are
// at least this long: closer, they would make a solid band.
constexpr double kClosestStations = 0.5;
constexpr double kShortestLabelledHundred = 3.0;
constexpr double kShortestLabelledKilometre = 4.0;

// Scales beyond this denominator are not drawn.
constexpr std::int64_t kLargestDenominator = INT_MAX;

const char* const kFonts =
    "'Microsoft YaHei','微软雅黑',SimHei,'Noto Sans CJK SC','Source Han Sans SC',"
    "'WenQuanYi Micro Hei','WenQuanYi Zen Hei','Droid Sans Fallback','PingFang SC',sans-serif";

// ---------------------------------------------------------------------------
// Plane vectors on paper (y grows downward).

struct Xy {
  double x = 0, y = 0;
};
Xy operator+(Xy a, Xy b) { return {a.x + b.x, a.y + b.y}; }
Xy operator-(Xy a, Xy b) { return {a.x - b.x, a.y - b.y}; }
Xy operator*(double s, Xy a) { return {s * a.x, s * a.y}; }
double Dot(Xy a, Xy b) { return a.x * b.x + a.y * b.y; }
double Norm(Xy a) { return std::sqrt(Dot(a, a)); }
Xy Normalized(Xy a, Xy fallback) {
  const double n = Norm(a);
  return n > 0 && std::isfinite(n) ? (1 / n) * a : fallback;
}

// Survey point to paper point: relative to origin, scaled, y flipped.
struct Transform {
  Point_2 origin{0, 0};
  Xy paper;
  double k = 1;  // millimetres of paper per metre

  Xy operator()(const Point_2& p) const {
    return {paper.x + (p.x() - origin.x()) * k, paper.y - (p.y() - origin.y()) * k};
  }
  // A survey direction as a paper direction of the same length.
  static Xy Direction(const Vector_2& v) { return {v.x(), -v.y()}; }
};

Vector_2 Unit(double a) { return Vector_2(std::cos(a), std::sin(a)); }

// The direction of travel of an azimuth, in survey coordinates.
Vector_2 Heading(double azimuth) { return Vector_2(std::sin(azimuth), std::cos(azimuth)); }

Vector_2 LeftOf(const Vector_2& v) { return Vector_2(-v.y(), v.x()); }

// ---------------------------------------------------------------------------
// Text.

// The characters of a text as UTF-8 pieces, each a character that XML
// allows: a byte that does not begin a well-formed sequence, and a
// character that XML does not allow, become U+FFFD; line breaks and tabs
// become spaces (the drawing has no line breaks in a text).
std::vector<std::string_view> Characters(std::string_view text) {
  std::vector<std::string_view> characters;
  for (size_t i = 0; i < text.size();) {
    const Utf8Sequence sequence = DecodeUtf8(text, i);
    if (!sequence.valid || !IsXmlChar(sequence.code)) {
      characters.push_back(kReplacementCharacter);
    } else if (sequence.code == '\t' || sequence.code == '\n' || sequence.code == '\r') {
      characters.push_back(" ");
    } else {
      characters.push_back(text.substr(i, sequence.length));
    }
    i += sequence.length;
  }
  return characters;
}

// Text as XML character data (also fit for an attribute in double quotes),
// with its line breaks and tabs as spaces.
void AppendEscaped(std::string& out, std::string_view text) {
  std::string flat;
  for (std::string_view c : Characters(text)) flat += c;
  AppendXmlEscaped(out, flat);
}

// How wide a text is drawn, roughly: Latin letters and digits about 0.6 of
// the text height, everything else (Chinese, degree and minute signs) a
// full height.
double CharacterWidth(std::string_view c) { return c.size() == 1 ? 0.6 : 1.0; }

double TextWidth(std::string_view text, double size) {
  double width = 0;
  for (std::string_view c : Characters(text)) width += CharacterWidth(c);
  return width * size;
}

// The end of a text that fits into width, after an ellipsis when the text
// was cut.
std::string FittedTail(std::string_view text, double size, double width) {
  const std::vector<std::string_view> characters = Characters(text);
  double total = 0;
  for (std::string_view c : characters) total += CharacterWidth(c) * size;
  if (total <= width) return std::string(text);
  double used = size;  // the ellipsis
  size_t first = characters.size();
  while (first > 0 && used + CharacterWidth(characters[first - 1]) * size <= width) {
    --first;
    used += CharacterWidth(characters[first]) * size;
  }
  std::string tail = "…";
  for (size_t i = first; i < characters.size(); ++i) tail += characters[i];
  return tail;
}

// A value in metres with three decimals; one that rounds to zero shows no
// minus sign.
std::string Metres(double value) {
  std::string text;
  FormatToBuffer(text, "%.3f", {value});
  if (text == "-0.000") text.erase(0, 1);
  return text;
}

// The denominator of a scale as text; exact for every scale that is drawn.
std::string ScaleText(std::int64_t denominator) {
  std::string text;
  FormatToBuffer(text, "1:%.0f", {static_cast<double>(denominator)});
  return text;
}

// ---------------------------------------------------------------------------
// The SVG text being written.

class Svg {
 public:
  // A coordinate or length on paper with three decimals. A number that is
  // not finite is written as 0 and spoils the whole drawing.
  void Number(double value) {
    if (!std::isfinite(value)) {
      finite = false;
      value = 0;
    }
    const size_t start = out.size();
    FormatAppend(out, "%.3f", {value});
    if (out.compare(start, std::string::npos, "-0.000") == 0) out.erase(start, 1);
  }
  Svg& Attribute(std::string_view name, double value) {
    out += ' ';
    out += name;
    out += "=\"";
    Number(value);
    out += '"';
    return *this;
  }
  Svg& Point(Xy p) {
    Number(p.x);
    out += ' ';
    Number(p.y);
    return *this;
  }
  Svg& Raw(std::string_view text) {
    out += text;
    return *this;
  }
  Svg& Text(std::string_view text) {
    AppendEscaped(out, text);
    return *this;
  }

  void Line(std::string_view cls, Xy a, Xy b) {
    out += "<line";
    if (!cls.empty()) Raw(" class=\"").Raw(cls).Raw("\"");
    Attribute("x1", a.x).Attribute("y1", a.y).Attribute("x2", b.x).Attribute("y2", b.y);
    out += "/>\n";
  }
  void Circle(std::string_view cls, Xy c, double r) {
    out += "<circle class=\"";
    Raw(cls).Raw("\"");
    Attribute("cx", c.x).Attribute("cy", c.y).Attribute("r", r);
    out += "/>\n";
  }
  void Rectangle(const Rect& r, std::string_view style) {
    out += "<rect";
    Attribute("x", r.left)
        .Attribute("y", r.top)
        .Attribute("width", r.Width())
        .Attribute("height", r.Height());
    Raw(" ").Raw(style).Raw("/>\n");
  }
  // Upright text at p; anchor is start, middle or end.
  void Label(std::string_view cls, Xy p, double size, std::string_view anchor, std::string_view text) {
    out += "<text";
    if (!cls.empty()) Raw(" class=\"").Raw(cls).Raw("\"");
    Attribute("x", p.x).Attribute("y", p.y).Attribute("font-size", size);
    if (anchor != "start") Raw(" text-anchor=\"").Raw(anchor).Raw("\"");
    Raw(">").Text(text).Raw("</text>\n");
  }
  // Text at p turned by degrees (clockwise on paper) about p.
  void TurnedLabel(std::string_view cls, Xy p, double degrees, double size, std::string_view anchor,
                   std::string_view text) {
    out += "<text class=\"";
    Raw(cls).Raw("\"");
    Attribute("x", p.x).Attribute("y", p.y).Attribute("font-size", size);
    if (anchor != "start") Raw(" text-anchor=\"").Raw(anchor).Raw("\"");
    Raw(" transform=\"rotate(");
    Number(degrees);
    Raw(" ").Point(p).Raw(")\">").Text(text).Raw("</text>\n");
  }

  std::string out;
  bool finite = true;
};

// ---------------------------------------------------------------------------
// The element chain against the curve table: the k-th curve element is the
// curve of the k-th row with a curve, line k runs from record k to k + 1.

struct PlanCurve {
  const CUnitCurve* element = nullptr;
  const CurveRow* row = nullptr;
  double sense = 1;  // +1 turns left, -1 right
  double radius = 0;
};

struct Chain {
  std::vector<const CUnitLine*> lines;
  std::vector<PlanCurve> curves;
};

bool ReadChain(const CurveTable& table, const ElementList& elements, Chain& chain) {
  std::vector<const CurveRow*> curveRows;
  for (const CurveRow& row : table.rows)
    if (row.role == RowRole::Curve) curveRows.push_back(&row);
  for (const auto& element : elements) {
    if (!element) return false;
    if (element->GetType() == UnitType::Line) {
      chain.lines.push_back(static_cast<const CUnitLine*>(element.get()));
    } else if (element->GetType() == UnitType::Curve) {
      if (chain.curves.size() >= curveRows.size()) return false;
      PlanCurve curve;
      curve.element = static_cast<const CUnitCurve*>(element.get());
      curve.row = curveRows[chain.curves.size()];
      curve.sense = curve.element->orientation() == CGAL::COUNTERCLOCKWISE ? 1.0 : -1.0;
      curve.radius = std::sqrt(curve.element->squared_radius());
      if (!curve.row->mainStations) return false;
      chain.curves.push_back(curve);
    } else {
      return false;
    }
  }
  return chain.curves.size() == curveRows.size() && table.rows.size() >= 2 &&
         chain.lines.size() + 1 == table.rows.size();
}

// ---------------------------------------------------------------------------
// The centre line as a path in survey coordinates: straight steps and
// circular arcs of at most a quarter turn; the spirals are straight steps
// along the exact clothoid.

struct Step {
  bool arc = false;
  Point_2 to{0, 0};
  // Arcs only.
  Point_2 centre{0, 0};
  double radius = 0;
  double from = 0, turn = 0;  // polar angle where it begins, signed angle it sweeps
};

// The point `forward` along the direction of angle a from origin and `left`
// to the left of it.
Point_2 FramePoint(const Point_2& origin, double a, double forward, double left) {
  const Vector_2 t = Unit(a);
  return origin + forward * t + left * LeftOf(t);
}

int SpiralPieces(double radius, double length, double k) {
  const double byTurn = length / (radius * (kMaxPieceTurnDegrees * pi / 180));
  const double byLength = length * k / kMaxPieceLength;
  const double n = std::ceil(std::max(byTurn, byLength));
  if (!(n >= kMinSpiralPieces)) return kMinSpiralPieces;
  return n > kMaxSpiralPieces ? kMaxSpiralPieces : static_cast<int>(n);
}

void AddLine(std::vector<Step>& steps, const Point_2& to) {
  Step step;
  step.to = to;
  steps.push_back(step);
}

// The path of one curve from ZH to HZ. k is the paper's millimetres per
// metre, which sets how fine the spirals are; 0 for a path that only has
// to show where the line lies.
void AddCurve(std::vector<Step>& steps, const PlanCurve& curve, double k) {
  const CUnitCurve& c = *curve.element;
  const double R = curve.radius, o = curve.sense;
  if (curve.row->entrySpiral) {
    const double L = std::fabs(c.lengthIn);
    const double a = (c.angleIn - o * SpiralAngle(R, c.lengthIn)) + (o * pi) * 0.5;
    const Point_2 start = c.GetEntrySpiralStart();
    const int n = SpiralPieces(R, L, k);
    for (int j = 1; j < n; ++j) {
      const ClothoidPoint p = ClothoidAt(R * L, L * j / n);
      AddLine(steps, FramePoint(start, a, p.x, o * p.y));
    }
  }
  AddLine(steps, c.GetEntryPoint());
  const double arc = c.GetArcLength();
  if (arc > 0) {
    const double turn = o * (arc / R);
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(turn) / (pi * 0.5))));
    for (int j = 1; j <= pieces; ++j) {
      Step step;
      step.arc = true;
      step.centre = c.center();
      step.radius = R;
      step.from = c.angleIn + turn * (j - 1) / pieces;
      step.turn = turn / pieces;
      step.to = j == pieces ? c.GetExitPoint() : c.center() + R * Unit(c.angleIn + turn * j / pieces);
      steps.push_back(step);
    }
  }
  if (curve.row->exitSpiral) {
    const double L = std::fabs(c.lengthOut);
    const double a = (o * SpiralAngle(R, c.lengthOut) + c.angleOut) + (o * pi) * 0.5;
    const Point_2 end = c.GetExitSpiralEnd();
    const int n = SpiralPieces(R, L, k);
    for (int j = 1; j < n; ++j) {
      const ClothoidPoint p = ClothoidAt(R * L, L * (n - j) / n);
      AddLine(steps, FramePoint(end, a, -p.x, o * p.y));
    }
    AddLine(steps, end);
  }
}

// The steps after the first point, the first line's source.
std::vector<Step> CentreLine(const Chain& chain, const ElementList& elements, double k) {
  std::vector<Step> steps;
  size_t curve = 0;
  for (const auto& element : elements) {
    if (element->GetType() == UnitType::Line)
      AddLine(steps, static_cast<const CUnitLine&>(*element).target());
    else
      AddCurve(steps, chain.curves[curve++], k);
  }
  return steps;
}

// Points along the path, arcs sampled at most every maxTurn radians.
std::vector<Point_2> Trace(const Point_2& start, const std::vector<Step>& steps, double maxTurn) {
  std::vector<Point_2> points{start};
  for (const Step& step : steps) {
    if (step.arc) {
      const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(step.turn) / maxTurn)));
      for (int j = 1; j < n; ++j)
        points.push_back(step.centre + step.radius * Unit(step.from + step.turn * j / n));
    }
    points.push_back(step.to);
  }
  return points;
}

// ---------------------------------------------------------------------------
// Labels: the box of every text and of the centre line is kept, and a new
// text goes where its box meets least of them.

// A rectangle: centre, unit direction of its length, half length, half width.
struct Box {
  Xy centre;
  Xy along;
  double halfLength = 0, halfWidth = 0;
};

bool Overlap(const Box& a, const Box& b) {
  const Xy d = b.centre - a.centre;
  const Xy axes[4] = {a.along, {-a.along.y, a.along.x}, b.along, {-b.along.y, b.along.x}};
  for (const Xy& axis : axes) {
    const auto reach = [&axis](const Box& box) {
      return box.halfLength * std::fabs(Dot(box.along, axis)) +
             box.halfWidth * std::fabs(box.along.x * axis.y - box.along.y * axis.x);
    };
    if (std::fabs(Dot(d, axis)) > reach(a) + reach(b)) return false;
  }
  return true;
}

// Text over text is worse than text over a line.
constexpr int kTextWeight = 4, kLineWeight = 1;

// The boxes on the sheet, each with its weight, found through a grid of
// square cells.
class Occupied {
 public:
  void Add(const Box& box, int weight = kTextWeight) {
    const size_t index = boxes_.size();
    boxes_.push_back(box);
    weights_.push_back(weight);
    ForCells(box, [&](std::int64_t key) { cells_[key].push_back(index); });
  }
  // A segment as a thin box, cut into pieces no longer than a cell.
  void AddSegment(Xy a, Xy b, double halfWidth) {
    const double length = Norm(b - a);
    if (!std::isfinite(length)) return;
    const Xy along = Normalized(b - a, {1, 0});
    const int n = std::max(1, static_cast<int>(std::ceil(length / kCell)));
    for (int j = 0; j < n; ++j) {
      const Xy p = a + ((j + 0.5) * length / n) * along;
      Add({p, along, 0.5 * length / n, halfWidth}, kLineWeight);
    }
  }
  // The weight of the boxes that box meets.
  int Count(const Box& box) const {
    std::vector<size_t> seen;
    ForCells(box, [&](std::int64_t key) {
      const auto found = cells_.find(key);
      if (found == cells_.end()) return;
      for (size_t index : found->second)
        if (Overlap(box, boxes_[index])) seen.push_back(index);
    });
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    int weight = 0;
    for (size_t index : seen) weight += weights_[index];
    return weight;
  }
  // How many boxes have their centre within the rectangle.
  size_t Points(const Rect& r) const {
    size_t count = 0;
    for (const Box& box : boxes_)
      if (box.centre.x >= r.left && box.centre.x <= r.right && box.centre.y >= r.top &&
          box.centre.y <= r.bottom)
        ++count;
    return count;
  }

 private:
  static constexpr double kCell = 10;
  template <typename F>
  void ForCells(const Box& box, F f) const {
    const double ex = box.halfLength * std::fabs(box.along.x) + box.halfWidth * std::fabs(box.along.y);
    const double ey = box.halfLength * std::fabs(box.along.y) + box.halfWidth * std::fabs(box.along.x);
    if (!std::isfinite(ex + ey + box.centre.x + box.centre.y)) return;
    const auto cell = [](double v) {
      return static_cast<std::int64_t>(std::floor(std::clamp(v, -1e6, 1e6) / kCell));
    };
    for (std::int64_t i = cell(box.centre.x - ex); i <= cell(box.centre.x + ex); ++i)
      for (std::int64_t j = cell(box.centre.y - ey); j <= cell(box.centre.y + ey); ++j) f(i * 1000003 + j);
  }
  std::vector<Box> boxes_;
  std::vector<int> weights_;
  std::unordered_map<std::int64_t, std::vector<size_t>> cells_;
};

// A text written across the centre line: from a point of the line along
// a normal, after a leader.
struct CrossLabel {
  double station = 0;
  double side = 1;  // +1 left of travel, -1 right
  Xy point;         // on the centre line
  Xy along;         // the direction of travel there
  Xy normal;        // toward the label's side
  double size = 0;
  double leader = 0;          // length of the leader to the text
  bool leaderAlways = false;  // else drawn only when the text has moved
  std::string text;
  std::string cls, leaderCls;
  // Where it goes: moved this far along the line.
  double shift = 0;
};

Xy LeaderEnd(const CrossLabel& label, double shift) {
  return label.point + shift * label.along + label.leader * label.normal;
}

Box CrossBox(const CrossLabel& label, double shift) {
  const double length = TextWidth(label.text, label.size);
  const Xy start = LeaderEnd(label, shift) + 0.5 * label.normal;
  return {start + (0.5 * length) * label.normal, label.normal, 0.5 * length + 0.3, 0.5 * label.size + 0.2};
}

// How far apart along the line the labels on one side of it are put.
constexpr double kPitch = 3.5;

// Puts the labels of one side of the line, in order of station, at least
// kPitch apart along it: every run of labels that would come closer is
// spread evenly about where its labels belong. k is the paper's
// millimetres per metre. The moves become the labels' shifts.

void Spread(std::vector<CrossLabel*>& labels, double k) {
  std::stable_sort(labels.begin(), labels.end(),
                   [](const CrossLabel* a, const CrossLabel* b) { return a->station < b->station; });
  // A run: its first label, how many, and where its first one goes
  // (the mean of where each would put it).
  struct Run {
    size_t first, count;
    double offsets;  // the sum of each label's place less its rank times the pitch
    double Start() const { return offsets / static_cast<double>(count); }
  };
  std::vector<Run> runs;
  for (size_t i = 0; i < labels.size(); ++i) {
    runs.push_back({i, 1, labels[i]->station * k});
    while (runs.size() >= 2) {
      Run& a = runs[runs.size() - 2];
      const Run& b = runs.back();
      if (a.Start() + static_cast<double>(a.count) * kPitch <= b.Start()) break;
      a.offsets += b.offsets - static_cast<double>(b.count * a.count) * kPitch;
      a.count += b.count;
      runs.pop_back();
    }
  }
  for (const Run& run : runs)
    for (size_t j = 0; j < run.count; ++j) {
      CrossLabel& label = *labels[run.first + j];
      label.shift = run.Start() + static_cast<double>(j) * kPitch - label.station * k;
    }
}

// Puts the label where its shift says, or, when it would meet anything
// there, moves it on kPitch at a time to the first place where it meets
// nothing, or else where it meets least weight. With moves false it stays,
// and is left out (false) when it meets anything.
bool Place(CrossLabel& label, Occupied& occupied, bool moves) {
  int best = -1;
  double bestShift = label.shift;
  for (int j = 0; j <= (moves ? 12 : 0); ++j) {
    const double shift = label.shift + (j % 2 == 1 ? 1 : -1) * ((j + 1) / 2) * kPitch;
    const int count = occupied.Count(CrossBox(label, shift));
    if (best < 0 || count < best) {
      best = count;
      bestShift = shift;
    }
    if (count == 0) break;
  }
  if (!moves && best > 0) return false;
  label.shift = bestShift;
  occupied.Add(CrossBox(label, bestShift));
  return true;
}

void WriteCrossLabel(Svg& leaders, Svg& texts, const CrossLabel& label) {
  const Xy end = LeaderEnd(label, label.shift);
  if (label.leaderAlways || label.shift != 0) leaders.Line(label.leaderCls, label.point, end);
  // Upright: the text reads left to right, or upward when it stands; its
  // turn, as written with three decimals, lies in [-90°, 90°).
  double degrees = std::atan2(label.normal.y, label.normal.x) * 180 / pi;
  const bool forward = degrees >= -90.0005 && degrees < 89.9995;
  if (!forward) degrees += degrees > 0 ? -180 : 180;
  const Xy d = forward ? label.normal : -1 * label.normal;
  const Xy down{-d.y, d.x};
  const Xy p = end + 0.5 * label.normal + (0.35 * label.size) * down;
  texts.TurnedLabel(label.cls, p, degrees, label.size, forward ? "start" : "end", label.text);
}

// ---------------------------------------------------------------------------
// Scales.

// The round scales: 1:500, then 1, 2 and 5 times every power of ten from
// 1000 on.
std::vector<std::int64_t> RoundScales() {
  std::vector<std::int64_t> scales{500};
  for (std::int64_t decade = 1000; decade <= kLargestDenominator; decade *= 10)
    for (std::int64_t m : {1, 2, 5})
      if (m * decade <= kLargestDenominator) scales.push_back(m * decade);
  return scales;
}

struct Extent {
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  double Width() const { return maxX - minX; }
  double Height() const { return maxY - minY; }
};

bool Fits(const Extent& extent, const Rect& area, std::int64_t denominator) {
  const double k = 1000.0 / static_cast<double>(denominator);
  return extent.Width() * k <= area.Width() && extent.Height() * k <= area.Height();
}

// ---------------------------------------------------------------------------
// What the sheet shows around the drawing.

// The curve element table: a caption, a header row and a row per
// intersection point, as many as fit into height.
struct TableLayout {
  std::vector<std::vector<std::string>> rows;  // header first
  std::vector<double> widths;
  std::string note;  // below the rows when some were left out
  double width = 0, height = 0;
};

constexpr double kRowHeight = 4.5, kCaptionHeight = 6;

std::string Pair(const std::optional<double>& a, const std::optional<double>& b) {
  if (!a || !b) return a ? Metres(*a) : b ? Metres(*b) : std::string();
  const std::string first = Metres(*a), second = Metres(*b);
  return first == second ? first : first + "/" + second;
}

TableLayout CurveTableLayout(const CurveTable& table, double maxHeight) {
  TableLayout layout;
  layout.rows.push_back({"交点号", "转角", "半径R", "缓和曲线长Ls", "切线长T", "曲线长L", "外矢距E"});
  std::vector<const CurveRow*> points;
  for (const CurveRow& row : table.rows)
    if (row.role == RowRole::Curve || row.role == RowRole::Corner) points.push_back(&row);
  // Rows below the header; when not all fit, the last is the note.
  const double room = std::floor((maxHeight - kCaptionHeight) / kRowHeight) - 1;
  const size_t fit = room > 1 ? static_cast<size_t>(room) : 1;
  size_t shown = points.size();
  if (shown > fit) shown = fit - 1;
  for (size_t i = 0; i < shown; ++i) {
    const CurveRow& row = *points[i];
    std::string deflection;
    if (row.deflection) {
      deflection = AngleText(std::fabs(*row.deflection));
      if (*row.deflection > 0) deflection += " 左";
      if (*row.deflection < 0) deflection += " 右";
    }
    layout.rows.push_back({row.name, deflection, row.radius ? Metres(*row.radius) : std::string(),
                           Pair(row.lengthIn, row.lengthOut), Pair(row.tangentIn, row.tangentOut),
                           row.curveLength ? Metres(*row.curveLength) : std::string(),
                           row.external ? Metres(*row.external) : std::string()});
  }
  if (shown < points.size())
    FormatToBuffer(layout.note, "……另有%d个交点未列出", {static_cast<int>(points.size() - shown)});
  layout.widths.assign(layout.rows[0].size(), 0);
  for (const auto& cells : layout.rows)
    for (size_t c = 0; c < cells.size(); ++c)
      layout.widths[c] = std::max(layout.widths[c], TextWidth(cells[c], kTableSize) + 3);
  for (double w : layout.widths) layout.width += w;
  const double rows = static_cast<double>(layout.rows.size() + (layout.note.empty() ? 0 : 1));
  layout.height = kCaptionHeight + rows * kRowHeight;
  return layout;
}

void WriteCurveTable(Svg& svg, const TableLayout& layout, Xy at) {
  svg.Raw("<g id=\"curve-table\" stroke=\"#000\" stroke-width=\"0.18\">\n");
  const Rect body{at.x, at.y + kCaptionHeight, at.x + layout.width, at.y + layout.height};
  svg.Rectangle({at.x, at.y, body.right, body.bottom}, "fill=\"#fff\" stroke=\"none\"");
  svg.Rectangle(body, "fill=\"none\" stroke-width=\"0.35\"");
  const size_t lines = layout.rows.size() + (layout.note.empty() ? 0 : 1);
  for (size_t r = 1; r < lines; ++r) {
    const double y = body.top + r * kRowHeight;
    svg.Line("", {body.left, y}, {body.right, y});
  }
  double x = body.left;
  for (size_t c = 0; c + 1 < layout.widths.size(); ++c) {
    x += layout.widths[c];
    svg.Line("", {x, body.top}, {x, body.top + layout.rows.size() * kRowHeight});
  }
  svg.Raw("<g stroke=\"none\" fill=\"#000\">\n");
  svg.Label("", {0.5 * (body.left + body.right), at.y + kCaptionHeight - 1.5}, 3.5, "middle",
            "曲线要素表（单位：m）");
  for (size_t r = 0; r < layout.rows.size(); ++r) {
    double left = body.left;
    const double y = body.top + r * kRowHeight + 0.5 * kRowHeight + 0.35 * kTableSize;
    for (size_t c = 0; c < layout.widths.size(); ++c) {
      svg.Label("", {left + 0.5 * layout.widths[c], y}, kTableSize, "middle", layout.rows[r][c]);
      left += layout.widths[c];
    }
  }
  if (!layout.note.empty())
    svg.Label(
        "",
        {body.left + 1, body.top + layout.rows.size() * kRowHeight + 0.5 * kRowHeight + 0.35 * kTableSize},
        kTableSize, "start", layout.note);
  svg.Raw("</g>\n</g>\n");
}

void WriteNorthArrow(Svg& svg, Xy top) {
  svg.Raw("<g id=\"north-arrow\" stroke=\"#000\" stroke-width=\"0.25\">\n");
  svg.Raw("<path fill=\"#000\" d=\"M ").Point(top + Xy{0, 6}).Raw(" L ").Point(top + Xy{3, 20}).Raw(" L ");
  svg.Point(top + Xy{0, 16}).Raw(" Z\"/>\n");
  svg.Raw("<path fill=\"#fff\" d=\"M ").Point(top + Xy{0, 6}).Raw(" L ").Point(top + Xy{-3, 20}).Raw(" L ");
  svg.Point(top + Xy{0, 16}).Raw(" Z\"/>\n");
  svg.Raw("<g stroke=\"none\" fill=\"#000\">\n");
  svg.Label("", top + Xy{0, 4}, 4, "middle", "北");
  svg.Raw("</g>\n</g>\n");
}

// A bar of four divisions whose length is a round number of metres, each at
// least 10 mm on paper; its right end at right, the unit after it.
void WriteScaleBar(Svg& svg, Xy right, std::int64_t denominator) {
  const double k = 1000.0 / static_cast<double>(denominator);
  // At 1:1 a division is 1 cm.
  double division = 0;
  for (double decade = 0.01; division == 0; decade *= 10)
    for (double f : {1.0, 2.0, 5.0})
      if (division == 0 && f * decade * k >= 10) division = f * decade;
  const char* const number = division < 0.1 ? "%.2f" : division < 1 ? "%.1f" : "%.0f";
  const double length = division * k;
  const Xy left = right - Xy{4 * length, 0};
  svg.Raw("<g id=\"scale-bar\" stroke=\"#000\" stroke-width=\"0.18\">\n");
  for (int i = 0; i < 4; ++i) {
    const Rect r{left.x + i * length, left.y - 1.5, left.x + (i + 1) * length, left.y};
    svg.Rectangle(r, i % 2 == 0 ? "fill=\"#000\"" : "fill=\"#fff\"");
  }
  svg.Raw("<g stroke=\"none\" fill=\"#000\">\n");
  for (int i = 0; i <= 4; ++i) {
    std::string text;
    FormatToBuffer(text, number, {division * i});
    svg.Label("", {left.x + i * length, left.y - 2.5}, 2.2, "middle", text);
  }
  svg.Label("", {right.x + 1.5, left.y}, 2.5, "start", "m");
  svg.Label("", {left.x - 3, left.y}, 2.5, "end", "比例尺 " + ScaleText(denominator));
  svg.Raw("</g>\n</g>\n");
}

void WriteTitleBlock(Svg& svg, const Rect& r, const std::string& title, std::int64_t denominator,
                     const Sheet& sheet, double length) {
  svg.Raw("<g id=\"title-block\" stroke=\"#000\" stroke-width=\"0.18\">\n");
  svg.Rectangle(r, "fill=\"#fff\" stroke-width=\"0.5\"");
  const double head = r.top + 10, label = r.left + 14, middle = r.left + 75, label2 = middle + 14;
  for (double y : {head, head + 6, head + 12}) svg.Line("", {r.left, y}, {r.right, y});
  svg.Line("", {label, head}, {label, r.bottom});
  svg.Line("", {middle, head + 6}, {middle, head + 12});
  svg.Line("", {label2, head + 6}, {label2, head + 12});
  svg.Raw("<g stroke=\"none\" fill=\"#000\">\n");
  svg.Label("", {0.5 * (r.left + r.right), head - 3}, 5, "middle", "线路平面图");
  const double size = 3;
  const auto row = [&](int i) { return head + 6 * i + 3 + 0.35 * size; };
  svg.Label("", {0.5 * (r.left + label), row(0)}, size, "middle", "文件");
  svg.Label("title", {label + 2, row(0)}, size, "start", FittedTail(title, size, r.right - label - 4));
  svg.Label("", {0.5 * (r.left + label), row(1)}, size, "middle", "比例");
  svg.Label("scale", {label + 2, row(1)}, size, "start", ScaleText(denominator));
  svg.Label("", {0.5 * (middle + label2), row(1)}, size, "middle", "图幅");
  svg.Label("", {label2 + 2, row(1)}, size, "start", std::string(sheet.name) + " 横式");
  svg.Label("", {0.5 * (r.left + label), row(2)}, size, "middle", "里程");
  svg.Label("", {label + 2, row(2)}, size, "start", StationText(0) + " ～ " + StationText(length));
  svg.Raw("</g>\n</g>\n");
}

// A place for the table in a corner of the frame that the drawing leaves
// free, or else where it covers least of it; the lower right corner holds
// the title block, the upper right the north arrow.
Xy TablePlace(const Rect& frame, const TableLayout& table, const Occupied& drawing) {
  const double gap = 3;
  const Xy corners[] = {{frame.left + gap, frame.top + gap},
                        {frame.left + gap, frame.bottom - gap - table.height},
                        {frame.right - 28 - table.width, frame.top + gap}};
  Xy best = corners[0];
  size_t least = SIZE_MAX;
  for (const Xy& corner : corners) {
    const Rect r{corner.x - 2, corner.y - 2, corner.x + table.width + 2, corner.y + table.height + 2};
    const size_t count = drawing.Points(r);
    if (count < least) {
      least = count;
      best = corner;
    }
  }
  return best;
}

}  // namespace

std::optional<std::int64_t> ParsePlanScale(std::string_view text) {
  if (text.size() < 3 || text.substr(0, 2) != "1:") return std::nullopt;
  const std::string_view digits = text.substr(2);
  if (digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  std::int64_t value = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) return std::nullopt;
  if (value < 1 || value > kLargestDenominator) return std::nullopt;
  return value;
}

PlanResult PlanSvg(const PlanOptions& options, const std::vector<IntersectionPoint>& loaded,
                   const ElementList& elements) {
  PlanResult result;
  const Sheet& sheet = kA3;
  const Rect frame = FrameOf(sheet);
  const Rect area{frame.left + kDrawingInset, frame.top + kDrawingInset, frame.right - kDrawingInset,
                  frame.bottom - kDrawingInset};

  if (options.scale < 0 || options.scale > kLargestDenominator) {
    result.error = "比例" + ScaleText(options.scale) + "无效：比例的分母应为1到2147483647的整数";
    return result;
  }
  const CurveTable table = BuildCurveTable(loaded, elements);
  if (table.error) {
    result.error = "线元与交点数据不符，不能生成曲线要素表";
    return result;
  }
  Chain chain;
  if (!ReadChain(table, elements, chain)) {
    result.error = "线元与交点数据不符，不能绘制平面图";
    return result;
  }
  const Point_2 start = chain.lines.front()->source();

  // Where the drawing lies: the centre line and the intersection points.
  Extent extent{start.x(), start.y(), start.x(), start.y()};
  const auto extend = [&extent](const Point_2& p) {
    extent.minX = std::min(extent.minX, p.x());
    extent.maxX = std::max(extent.maxX, p.x());
    extent.minY = std::min(extent.minY, p.y());
    extent.maxY = std::max(extent.maxY, p.y());
  };
  for (const Point_2& p : Trace(start, CentreLine(chain, elements, 0), pi / 36)) extend(p);
  for (const CurveRow& row : table.rows)
    if (row.point) extend(*row.point);
  if (!std::isfinite(extent.Width()) || !std::isfinite(extent.Height())) {
    result.error = "线路坐标不是有限数值，不能绘制平面图";
    return result;
  }

  std::int64_t denominator = options.scale;
  std::int64_t largestFitting = 0;
  for (std::int64_t n : RoundScales())
    if (Fits(extent, area, n)) {
      largestFitting = n;
      break;
    }
  if (denominator == 0) {
    if (largestFitting == 0) {
      FormatToBuffer(result.error, "线路范围（%.0f m × %.0f m）过大，任何比例都不能绘入%s图幅",
                     {extent.Width(), extent.Height(), sheet.name});
      return result;
    }
    denominator = largestFitting;
  } else if (!Fits(extent, area, denominator)) {
    const double k = 1000.0 / static_cast<double>(denominator);
    FormatToBuffer(result.error,
                   "按%s的比例，线路平面图（%.0f mm × %.0f mm）超出%s图幅的绘图区（%.0f mm × %.0f mm）",
                   {ScaleText(denominator), extent.Width() * k, extent.Height() * k, sheet.name, area.Width(),
                    area.Height()});
    if (largestFitting != 0) result.error += "；能绘入的最大比例为" + ScaleText(largestFitting);
    return result;
  }

  Transform map;
  map.k = 1000.0 / static_cast<double>(denominator);
  map.origin = Point_2(extent.minX + 0.5 * extent.Width(), extent.minY + 0.5 * extent.Height());
  map.paper = {0.5 * (area.left + area.right), 0.5 * (area.top + area.bottom)};

  Svg svg;
  svg.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  FormatAppend(svg.out,
               "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"%.0fmm\" height=\"%.0fmm\" "
               "viewBox=\"0 0 %.0f %.0f\">\n",
               {sheet.width, sheet.height, sheet.width, sheet.height});
  svg.Raw("<title>").Text(options.title).Raw(options.title.empty() ? "" : " ").Raw("线路平面图</title>\n");
  svg.Rectangle({0, 0, sheet.width, sheet.height}, "fill=\"#fff\"");
  svg.Raw("<g font-family=\"").Raw(kFonts).Raw("\" fill=\"none\" stroke-linecap=\"round\">\n");
  svg.Rectangle(frame, "stroke=\"#000\" stroke-width=\"0.7\"");

  Occupied occupied;

  // The straights through the intersection points, broken where a point
  // is missing (a centre whose straights do not cross).
  svg.Raw("<path id=\"tangents\" stroke=\"#000\" stroke-width=\"0.13\" d=\"");
  bool open = false, first = true;
  for (const CurveRow& row : table.rows) {
    if (!row.point) {
      open = false;
      continue;
    }
    svg.Raw(open ? " L " : first ? "M " : " M ").Point(map(*row.point));
    open = true;
    first = false;
  }
  svg.Raw("\"/>\n");

  // The centre line.
  const std::vector<Step> steps = CentreLine(chain, elements, map.k);
  svg.Raw("<path id=\"centre-line\" stroke=\"#000\" stroke-width=\"0.5\" stroke-linejoin=\"round\" d=\"M ");
  svg.Point(map(start));
  for (const Step& step : steps) {
    if (step.arc) {
      const double r = step.radius * map.k;
      svg.Raw(" A ");
      svg.Number(r);
      svg.Raw(" ");
      svg.Number(r);
      // Counterclockwise on the survey's north-up plane is counterclockwise
      // on paper too, which is the negative sense of SVG's y-down frame.
      svg.Raw(step.turn > 0 ? " 0 0 0 " : " 0 0 1 ");
    } else {
      svg.Raw(" L ");
    }
    svg.Point(map(step.to));
  }
  svg.Raw("\"/>\n");
  {
    const std::vector<Point_2> trace = Trace(start, steps, pi / 36);
    for (size_t i = 1; i < trace.size(); ++i) occupied.AddSegment(map(trace[i - 1]), map(trace[i]), 0.25);
  }

  // Intersection points, with their names outside the corner.
  svg.Raw("<g id=\"intersection-points\" stroke=\"#000\" stroke-width=\"0.18\">\n");
  std::string jdLabels;
  {
    Svg labels;
    size_t curve = 0;
    for (size_t i = 1; i + 1 < table.rows.size(); ++i) {
      const CurveRow& row = table.rows[i];
      const PlanCurve* planCurve = nullptr;
      if (row.role == RowRole::Curve) planCurve = &chain.curves[curve++];
      if (!row.point) continue;
      const Xy p = map(*row.point);
      svg.Circle("jd", p, 0.8);
      Vector_2 outward(0, 1);
      if (planCurve) {
        outward = *row.point - planCurve->element->center();
      } else {
        const Vector_2 in = chain.lines[i - 1]->to_vector(), out = chain.lines[i]->to_vector();
        const double a = std::sqrt(in.squared_length()), b = std::sqrt(out.squared_length());
        if (a > 0 && b > 0) {
          const Vector_2 inside = out / b - in / a;
          outward = inside.squared_length() > 1e-18 ? -inside : LeftOf(in);
        }
      }
      const Xy u = Normalized(Transform::Direction(outward), {0, -1});
      const Xy at = p + 3.0 * u;
      const double width = TextWidth(row.name, kJdSize);
      const char* anchor = u.x > 0.3 ? "start" : u.x < -0.3 ? "end" : "middle";
      const double dx = u.x > 0.3 ? 0.5 * width : u.x < -0.3 ? -0.5 * width : 0;
      const double baseline = u.y > 0.3 ? at.y + 0.8 * kJdSize : u.y < -0.3 ? at.y : at.y + 0.35 * kJdSize;
      occupied.Add({{at.x + dx, baseline - 0.35 * kJdSize}, {1, 0}, 0.5 * width + 0.3, 0.5 * kJdSize + 0.2});
      labels.Label("jd-label", {at.x, baseline}, kJdSize, anchor, row.name);
    }
    jdLabels = labels.out;
    svg.finite = svg.finite && labels.finite;
  }
  svg.Raw("</g>\n");

  // Which curve a station lies on, from ZH to HZ (the first of two that
  // meet there); nothing on a straight.
  const auto curveAt = [&chain](double s) -> const PlanCurve* {
    const auto found = std::lower_bound(chain.curves.begin(), chain.curves.end(), s,
                                        [](const PlanCurve& curve, double station) {
                                          return curve.row->mainStations->hz + kCoincidence < station;
                                        });
    if (found == chain.curves.end() || s < found->row->mainStations->zh - kCoincidence) return nullptr;
    return &*found;
  };

  // Main points: marked on the line, named with their stations on the
  // inside of their curve (the first curve for points that two share;
  // the left for the start and the end).
  std::vector<CrossLabel> crossLabels;
  svg.Raw("<g id=\"main-points\" fill=\"#000\">\n");
  for (const StationRow& point : BuildStationTable(table, 0)) {
    if (point.name == "JD") continue;  // a corner without curve: its name is the intersection point's
    const Xy p = map(point.point);
    svg.Circle("main-point", p, 0.5);
    const PlanCurve* curve = curveAt(point.station);
    const Vector_2 heading = Heading(point.azimuth);
    CrossLabel label;
    label.station = point.station;
    label.side = curve ? curve->sense : 1.0;
    label.point = p;
    label.along = Transform::Direction(heading);
    label.normal = Transform::Direction(label.side * LeftOf(heading));
    label.size = kMainPointSize;
    label.leader = 2.5;
    label.leaderAlways = true;
    label.text = point.name + " " + StationText(point.station);
    label.cls = "main-point-label";
    label.leaderCls = "leader";
    crossLabels.push_back(label);
  }
  svg.Raw("</g>\n");

  // Kilometre posts and 100 m ticks, named on the outside of curves and
  // on the left of straights.
  std::vector<CrossLabel> hundredLabels;
  svg.Raw("<g id=\"stations\" stroke=\"#000\">\n");
  const bool ticks = 100 * map.k >= kClosestStations, posts = 1000 * map.k >= kClosestStations;
  if (ticks || posts) {
    const double step = ticks ? 100 : 1000;
    double last = -1;
    const bool digits = 100 * map.k >= kShortestLabelledHundred;
    const bool names = 1000 * map.k >= kShortestLabelledKilometre;
    for (const StationRow& row : BuildStationTable(table, step)) {
      const double n = std::nearbyint(row.station / step);
      if (!(std::fabs(row.station - step * n) <= kCoincidence) || n <= last) continue;
      last = n;
      const double m = n * (step / 100);  // in hundreds of metres
      const Xy p = map(row.point);
      const Vector_2 heading = Heading(row.azimuth);
      const PlanCurve* curve = curveAt(row.station);
      const double side = curve ? -curve->sense : 1.0;
      const Xy normal = Transform::Direction(side * LeftOf(heading));
      const bool post = std::fmod(m, 10) == 0;
      CrossLabel label;
      label.station = row.station;
      label.side = side;
      label.point = p;
      label.along = Transform::Direction(heading);
      label.normal = normal;
      if (post) {
        svg.Raw("<line class=\"km-post\" stroke-width=\"0.35\"");
        svg.Attribute("x1", p.x - 1.5 * normal.x).Attribute("y1", p.y - 1.5 * normal.y);
        svg.Attribute("x2", p.x + 2.5 * normal.x).Attribute("y2", p.y + 2.5 * normal.y).Raw("/>\n");
        label.size = kPostSize;
        label.leader = 2.5;
        FormatToBuffer(label.text, "K%.0f", {m / 10});
        label.cls = "km-label";
        label.leaderCls = "km-leader";
        if (names) crossLabels.push_back(label);
      } else {
        svg.Raw("<line class=\"tick\" stroke-width=\"0.18\"");
        svg.Attribute("x1", p.x - 1.0 * normal.x).Attribute("y1", p.y - 1.0 * normal.y);
        svg.Attribute("x2", p.x + 1.0 * normal.x).Attribute("y2", p.y + 1.0 * normal.y).Raw("/>\n");
        if (digits) {
          label.size = kHundredSize;
          label.leader = 1.2;
          FormatToBuffer(label.text, "%.0f", {std::fmod(m, 10)});
          label.cls = "tick-label";
          label.leaderCls = "tick-leader";
          hundredLabels.push_back(label);
        }
      }
    }
  }
  svg.Raw("</g>\n");

  // The texts, in order of importance: the intersection points stay where
  // they are, main points and kilometre posts move along the line out of
  // each other's way, and a hundred-metre digit that has no room is left
  // out.
  for (double side : {1.0, -1.0}) {
    std::vector<CrossLabel*> run;
    for (CrossLabel& label : crossLabels)
      if (label.side == side) run.push_back(&label);
    Spread(run, map.k);
  }
  std::stable_sort(crossLabels.begin(), crossLabels.end(),
                   [](const CrossLabel& a, const CrossLabel& b) { return a.station < b.station; });
  Svg leaders, texts;
  texts.Raw(jdLabels);
  for (CrossLabel& label : crossLabels) {
    Place(label, occupied, true);
    WriteCrossLabel(leaders, texts, label);
  }
  for (CrossLabel& label : hundredLabels)
    if (Place(label, occupied, false)) WriteCrossLabel(leaders, texts, label);
  svg.Raw("<g id=\"leaders\" stroke=\"#000\" stroke-width=\"0.13\">\n").Raw(leaders.out).Raw("</g>\n");
  svg.Raw("<g id=\"labels\" fill=\"#000\">\n").Raw(texts.out).Raw("</g>\n");
  svg.finite = svg.finite && leaders.finite && texts.finite;

  // Around the drawing.
  const Rect title{frame.right - kTitleWidth, frame.bottom - kTitleHeight, frame.right, frame.bottom};
  const TableLayout layout = CurveTableLayout(table, 0.45 * frame.Height());
  if (layout.rows.size() > 1 || !layout.note.empty())
    WriteCurveTable(svg, layout, TablePlace(frame, layout, occupied));
  WriteNorthArrow(svg, {frame.right - 12, frame.top + 3});
  WriteScaleBar(svg, {frame.right - 8, title.top - 3}, denominator);
  WriteTitleBlock(svg, title, options.title, denominator, sheet, table.length);
  svg.Raw("</g>\n</svg>\n");

  if (!svg.finite) {
    result.error = "线路坐标不是有限数值，不能绘制平面图";
    return result;
  }
  result.svg = std::move(svg.out);
  return result;
}
