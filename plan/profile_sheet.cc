// SPDX-License-Identifier: GPL-3.0-or-later
#include "plan/profile_sheet.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "output/format.h"
#include "plan/sheet.h"
#include "plan/svg_text.h"

namespace {

// The sheet, from its frame inward (millimetres): the column of the band
// names on the left, the title block in the upper right corner, the
// labels of the grade change points under it across the whole width, the
// profile's lines, and the bands along the bottom.
constexpr double kColumn = 30;
constexpr double kInner = 6;
constexpr double kTitleWidth = 120, kTitleHeight = 24;
constexpr double kLabelZone = 48;
constexpr double kLabelSize = 2.5, kBandSize = 2.2, kPostSize = 3;
// A line of text turned upright takes this much of the sheet's width per
// millimetre of its height.
constexpr double kLineSpacing = 1.25;
// How far the vertical scale is larger than the horizontal one.
constexpr double kExaggeration = 10;

struct Band {
  const char* name;
  double height;
};
constexpr Band kBands[] = {{"设计坡度", 14}, {"设计高程", 24}, {"里程", 12}, {"平曲线", 18}};

struct Layout {
  Rect frame, title, labels, graph;
  Rect bands[std::size(kBands)];
};

Layout LayOut() {
  Layout l;
  l.frame = FrameOf(kA3);
  l.title = {l.frame.right - kTitleWidth, l.frame.top, l.frame.right, l.frame.top + kTitleHeight};
  double bottom = l.frame.bottom;
  for (size_t i = std::size(kBands); i-- > 0;) {
    l.bands[i] = {l.frame.left, bottom - kBands[i].height, l.frame.right, bottom};
    bottom -= kBands[i].height;
  }
  const double left = l.frame.left + kColumn + kInner, right = l.frame.right - kInner;
  l.labels = {left, l.title.bottom + 4, right, l.title.bottom + 4 + kLabelZone};
  l.graph = {left, l.labels.bottom + 4, right, bottom - 4};
  return l;
}

// The profile's extent: its distances and the lowest and highest points
// of the design and grade lines (on a crest the grade line is highest at
// the grade change point, on a sag the design line lowest at a curve's
// end or the grade line at the point).
struct Span {
  double from = 0, to = 0, low = 0, high = 0;
};

Span SpanOf(const CProfile& profile) {
  const std::vector<GradeChange>& changes = profile.Changes();
  Span span{changes.front().point.distance, changes.back().point.distance, changes.front().point.elevation,
            changes.front().point.elevation};
  for (const GradeChange& c : changes)
    for (double s : {c.begin, c.point.distance, c.end})
      for (double h : {profile.At(s).design, c.point.elevation}) {
        span.low = std::min(span.low, h);
        span.high = std::max(span.high, h);
      }
  return span;
}

// Millimetres per metre along the line and in height at 1:N.
struct Scales {
  double along = 0, height = 0;
};
Scales ScalesOf(std::int64_t n) {
  const double k = PaperPerMetre(n);
  return {k, k * kExaggeration};
}

bool Fits(const Span& span, const Rect& graph, std::int64_t n) {
  const Scales k = ScalesOf(n);
  return (span.to - span.from) * k.along <= graph.Width() && (span.high - span.low) * k.height <= graph.Height();
}

ScaleChoice ChooseProfileScale(std::int64_t asked, const Span& span, const Rect& graph) {
  ScaleChoice choice;
  if (asked < 0 || asked > kLargestDenominator) {
    choice.error = Error{Message::PlanBadScale, 0, 0, {}, {ScaleText(asked)}};
    return choice;
  }
  std::int64_t largest = 0;
  for (std::int64_t n : ScaleSeries())
    if (Fits(span, graph, n)) {
      largest = n;
      break;
    }
  if (asked == 0) {
    if (largest == 0)
      choice.error = Error{Message::ProfileSheetTooLarge, 0, 0, {},
                           {FixedText(span.to - span.from, 0), FixedText(span.high - span.low, 0), kA3.name}};
    choice.denominator = largest;
    return choice;
  }
  if (!Fits(span, graph, asked)) {
    const Scales k = ScalesOf(asked);
    std::vector<std::string> args{ScaleText(asked),
                                  FixedText((span.to - span.from) * k.along, 0),
                                  FixedText((span.high - span.low) * k.height, 0),
                                  kA3.name,
                                  FixedText(graph.Width(), 0),
                                  FixedText(graph.Height(), 0)};
    if (largest != 0) args.push_back(ScaleText(largest));
    choice.error = Error{largest != 0 ? Message::ProfileSheetScaleTooLarge : Message::ProfileSheetNoScaleFits,
                         0, 0, {}, std::move(args)};
    return choice;
  }
  choice.denominator = asked;
  return choice;
}

// Distance and elevation to paper.
struct ProfileMap {
  double x0 = 0, s0 = 0, y0 = 0, h0 = 0;
  Scales k;
  double X(double s) const { return x0 + (s - s0) * k.along; }
  double Y(double h) const { return y0 - (h - h0) * k.height; }
  Point_2 operator()(double s, double h) const { return Point_2(X(s), Y(h)); }
};

// A step of the elevation grid: 1, 2 or 5 times a power of ten metres, at
// least 8 mm on paper.
double GridStep(double mmPerMetre) {
  for (double power = 0.01;; power *= 10)
    for (double m : {1.0, 2.0, 5.0})
      if (m * power * mmPerMetre >= 8) return m * power;
}

ProfileMap MapOf(const Span& span, const Rect& graph, std::int64_t n) {
  ProfileMap map;
  map.k = ScalesOf(n);
  map.s0 = span.from;
  map.x0 = graph.left + 0.5 * (graph.Width() - (span.to - span.from) * map.k.along);
  // The profile in the middle of the graph, both ways.
  map.h0 = 0.5 * (span.low + span.high);
  map.y0 = 0.5 * (graph.top + graph.bottom);
  return map;
}

// The places taken along the sheet's width in one row of texts: a text
// goes only where it meets none before it.
class CTextRow {
 public:
  bool Take(double from, double to) {
    auto next = taken.lower_bound(from);
    if (next != taken.end() && next->first < to) return false;
    if (next != taken.begin() && std::prev(next)->second > from) return false;
    taken.emplace(from, to);
    return true;
  }

 private:
  std::map<double, double> taken;  // from -> to
};

const char* const kFonts =
    "'Microsoft YaHei','微软雅黑',SimHei,'Noto Sans CJK SC','Source Han Sans SC',"
    "'WenQuanYi Micro Hei','WenQuanYi Zen Hei','Droid Sans Fallback','PingFang SC',sans-serif";

void WriteStart(CSvg& svg, const std::string& title) {
  svg.xml.Declaration();
  const std::string w = FixedText(kA3.width, 0), h = FixedText(kA3.height, 0);
  svg.Start("svg", {{"xmlns", "http://www.w3.org/2000/svg"}, {"version", "1.1"}});
  svg.Attribute("width", w + "mm").Attribute("height", h + "mm").Attribute("viewBox", "0 0 " + w + " " + h);
  svg.xml.Children();
  svg.xml.Start("title").Content();
  svg.Text(title).xml.Text(title.empty() ? "" : " ").Text("纵断面图").Close();
  svg.Rectangle({0, 0, kA3.width, kA3.height}, {{"fill", "#fff"}});
  svg.xml.Start("g").VerbatimAttribute("font-family", kFonts);
  svg.Attribute("fill", "none").Attribute("stroke-linecap", "round").xml.Children();
}

void WriteFrameAndBands(CSvg& svg, const Layout& l) {
  svg.Rectangle(l.frame, {{"stroke", "#000"}, {"stroke-width", "0.7"}});
  svg.Group({{"id", "bands"}, {"stroke", "#000"}, {"stroke-width", "0.25"}});
  const double column = l.frame.left + kColumn;
  svg.Line("", Point_2(column, l.bands[0].top), Point_2(column, l.frame.bottom));
  for (const Rect& band : l.bands) svg.Line("", Point_2(band.left, band.top), Point_2(band.right, band.top));
  svg.Group({{"stroke", "none"}, {"fill", "#000"}});
  for (size_t i = 0; i < std::size(kBands); ++i)
    svg.Label("", Point_2(l.frame.left + 0.5 * kColumn, 0.5 * (l.bands[i].top + l.bands[i].bottom) + 1.2), 3.5,
              "middle", kBands[i].name);
  svg.EndGroup();
  svg.EndGroup();
}

void WriteGrid(CSvg& svg, const Layout& l, const ProfileMap& map) {
  const double step = GridStep(map.k.height);
  const double lowest = map.h0 - (l.graph.bottom - map.y0) / map.k.height;
  const double highest = map.h0 + (map.y0 - l.graph.top) / map.k.height;
  svg.Group({{"id", "grid"}, {"stroke", "#bbb"}, {"stroke-width", "0.13"}});
  CSvg numbers;
  for (double h = std::ceil(lowest / step) * step; h <= highest; h += step) {
    const double y = map.Y(h);
    svg.Line("", Point_2(l.graph.left, y), Point_2(l.graph.right, y));
    numbers.Label("", Point_2(l.graph.left - 1, y + 0.8), kBandSize, "end", FixedText(h, step < 1 ? 2 : 0));
  }
  svg.EndGroup();
  svg.Group({{"id", "elevations"}, {"fill", "#000"}});
  svg.Insert(numbers);
  svg.EndGroup();
}

// The design line: straight grades between the curves, each curve in
// chords of at most a millimetre on paper.
std::string DesignPath(const CProfile& profile, const ProfileMap& map, CSvg& svg) {
  std::string d;
  const auto to = [&](double s) {
    d += d.empty() ? "M " : " L ";
    d += svg.Pair(map(s, profile.At(s).design));
  };
  for (const GradeChange& c : profile.Changes()) {
    if (!c.HasCurve()) {
      to(c.point.distance);
      continue;
    }
    const int n = std::max(8, static_cast<int>(std::ceil(c.length * map.k.along)));
    for (int i = 0; i <= n; ++i) to(c.begin + c.length * i / n);
  }
  return d;
}

void WriteLines(CSvg& svg, const CProfile& profile, const ProfileMap& map) {
  std::string grade;
  for (const GradeChange& c : profile.Changes()) {
    grade += grade.empty() ? "M " : " L ";
    grade += svg.Pair(map(c.point.distance, c.point.elevation));
  }
  svg.Path({{"id", "grade-line"}, {"stroke", "#000"}, {"stroke-width", "0.18"}, {"stroke-dasharray", "2 1"}},
           grade);
  svg.Path({{"id", "design-line"}, {"stroke", "#000"}, {"stroke-width", "0.5"}}, DesignPath(profile, map, svg));
  svg.Group({{"id", "curve-ends"}, {"stroke", "#000"}, {"stroke-width", "0.25"}});
  for (const GradeChange& c : profile.Changes()) {
    svg.Circle("", map(c.point.distance, c.point.elevation), 0.8);
    if (!c.HasCurve()) continue;
    for (double s : {c.begin, c.end}) {
      const Point_2 p = map(s, profile.At(s).design);
      svg.Line("", p + Vector_2(0, -2), p + Vector_2(0, 2));
    }
  }
  svg.EndGroup();
}

// Each grade change point's texts, turned to read upward, in the row
// above the lines, after a leader from the point; a point whose texts
// would meet those of one before it keeps its mark alone.
void WriteChangeLabels(CSvg& svg, const CProfile& profile, const ProfileMap& map, const StationNamer& name,
                       const Rect& zone) {
  CSvg leaders, texts;
  CTextRow row;
  const std::vector<GradeChange>& changes = profile.Changes();
  for (size_t i = 0; i < changes.size(); ++i) {
    const GradeChange& c = changes[i];
    std::vector<std::string> lines{Format("BPD%d %s", {static_cast<long long>(i + 1), name(c.point.distance)}),
                                   "H=" + FixedText(c.point.elevation, 3)};
    if (c.HasCurve())
      lines.push_back("R=" + FixedText(c.point.radius, 0) + " T=" + FixedText(c.tangent, 3) +
                      " E=" + FixedText(c.external, 3));
    const double x = map.X(c.point.distance);
    const double width = kLabelSize * kLineSpacing * static_cast<double>(lines.size());
    double longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, TextWidth(line, kLabelSize));
    if (longest > zone.Height() - 2 || !row.Take(x - 0.5 * width, x + 0.5 * width)) continue;
    leaders.Line("", map(c.point.distance, c.point.elevation) + Vector_2(0, -1), Point_2(x, zone.bottom));
    for (size_t j = 0; j < lines.size(); ++j) {
      const double at = x - 0.5 * width + kLabelSize * kLineSpacing * (static_cast<double>(j) + 0.8);
      texts.TurnedLabel("", Point_2(at, zone.bottom - 1), -90, kLabelSize, "start", lines[j]);
    }
  }
  svg.Group({{"id", "change-leaders"}, {"stroke", "#000"}, {"stroke-width", "0.13"}});
  svg.Insert(leaders);
  svg.EndGroup();
  svg.Group({{"id", "change-labels"}, {"fill", "#000"}});
  svg.Insert(texts);
  svg.EndGroup();
}

// 设计坡度: each grade section crossed by a line that rises or falls with
// it, its grade above and its length below, where they fit.
void WriteGradeBand(CSvg& lines, CSvg& texts, const CProfile& profile, const ProfileMap& map, const Rect& band) {
  const std::vector<GradeChange>& changes = profile.Changes();
  const double middle = 0.5 * (band.top + band.bottom);
  for (size_t i = 0; i < changes.size(); ++i) {
    const double x = map.X(changes[i].point.distance);
    lines.Line("", Point_2(x, band.top), Point_2(x, band.bottom));
    if (i == 0) continue;
    const GradeChange& c = changes[i];
    const double from = map.X(changes[i - 1].point.distance);
    const double rise = c.gradeIn > 0 ? 1 : c.gradeIn < 0 ? -1 : 0;
    lines.Line("", Point_2(from, middle + rise * 3), Point_2(x, middle - rise * 3));
    const std::string grade = FixedText(c.gradeIn, 3) + "‰", length = FixedText(c.section, 3);
    const double room = x - from - 1;
    const double at = 0.5 * (from + x);
    if (TextWidth(grade, kBandSize) <= room) texts.Label("", Point_2(at, band.top + 3.5), kBandSize, "middle", grade);
    if (TextWidth(length, kBandSize) <= room)
      texts.Label("", Point_2(at, band.bottom - 1.2), kBandSize, "middle", length);
  }
}

// 设计高程: the design elevation, turned to read upward, at the grade
// change points first, then at the curves' ends, then at the other
// stations given, each where it meets none before it.
void WriteElevationBand(CSvg& texts, const ProfileSheetInputs& inputs, const ProfileMap& map, const Rect& band,
                        double from, double to) {
  std::vector<double> at;
  for (const GradeChange& c : inputs.profile->Changes()) at.push_back(c.point.distance);
  for (const GradeChange& c : inputs.profile->Changes())
    if (c.HasCurve()) at.insert(at.end(), {c.begin, c.end});
  at.insert(at.end(), inputs.elevationsAt.begin(), inputs.elevationsAt.end());
  CTextRow row;
  const double half = 0.5 * kBandSize * kLineSpacing;
  for (double s : at) {
    if (s < from || s > to) continue;
    const double x = map.X(s);
    if (!row.Take(x - half, x + half)) continue;
    texts.TurnedLabel("", Point_2(x + 0.35 * kBandSize, band.bottom - 1.5), -90, kBandSize, "start",
                      FixedText(inputs.profile->At(s).design, 3));
  }
}

// 里程: the kilometre posts, then the hundreds' digits, each with its
// tick, where its text meets none before it.
void WriteStationBand(CSvg& lines, CSvg& texts, const ProfileSheetInputs& inputs, const ProfileMap& map,
                      const Rect& band, double from, double to) {
  CTextRow row;
  for (bool posts : {true, false})
    for (const BandStation& station : inputs.stations) {
      if (station.post != posts || station.distance < from || station.distance > to) continue;
      const double x = map.X(station.distance);
      const double size = posts ? kPostSize : kBandSize;
      const double half = 0.5 * TextWidth(station.text, size) + 0.5;
      if (!row.Take(x - half, x + half)) continue;
      lines.Line("", Point_2(x, band.bottom - (posts ? 4 : 2.5)), Point_2(x, band.bottom));
      texts.Label("", Point_2(x, band.top + 1 + size), size, "middle", station.text);
    }
}

// 平曲线: the straights as a line along the band's middle, each curve a
// step to the side it turns to (up for a right-hand curve), its spirals
// the slopes, its name and radius on it where they fit.
void WriteCurveBand(CSvg& lines, CSvg& texts, const ProfileSheetInputs& inputs, const ProfileMap& map,
                    const Rect& band, double from, double to) {
  const double middle = 0.5 * (band.top + band.bottom);
  const auto clamp = [&](double s) { return map.X(std::min(std::max(s, from), to)); };
  std::string d = "M " + lines.Pair(Point_2(map.X(from), middle));
  for (const BandCurve& curve : inputs.curves) {
    if (curve.end < from || curve.begin > to) continue;
    const double y = middle + (curve.turn < 0 ? -5 : 5);
    for (const auto& [s, h] : {std::pair{curve.begin, middle}, {curve.arcBegin, y}, {curve.arcEnd, y},
                               {curve.end, middle}})
      d += " L " + lines.Pair(Point_2(clamp(s), h));
    const double room = clamp(curve.arcEnd) - clamp(curve.arcBegin);
    if (TextWidth(curve.text, kBandSize) <= room + 0.5 * (clamp(curve.end) - clamp(curve.begin) - room) - 1) {
      const double textY = curve.turn < 0 ? y - 1.2 : y + 1.2 + kBandSize;
      texts.Label("", Point_2(0.5 * (clamp(curve.begin) + clamp(curve.end)), textY), kBandSize, "middle",
                  curve.text);
    }
  }
  d += " L " + lines.Pair(Point_2(map.X(to), middle));
  lines.Path({{"stroke", "#000"}, {"stroke-width", "0.35"}}, d);
}

void WriteBands(CSvg& svg, const ProfileSheetInputs& inputs, const Layout& l, const ProfileMap& map,
                const Span& span) {
  CSvg lines, texts;
  WriteGradeBand(lines, texts, *inputs.profile, map, l.bands[0]);
  WriteElevationBand(texts, inputs, map, l.bands[1], span.from, span.to);
  WriteStationBand(lines, texts, inputs, map, l.bands[2], span.from, span.to);
  WriteCurveBand(lines, texts, inputs, map, l.bands[3], span.from, span.to);
  svg.Group({{"id", "band-lines"}, {"stroke", "#000"}, {"stroke-width", "0.18"}});
  svg.Insert(lines);
  svg.EndGroup();
  svg.Group({{"id", "band-texts"}, {"fill", "#000"}});
  svg.Insert(texts);
  svg.EndGroup();
}

// The vertical scale's denominator is whole for every scale of the
// series, whose smallest is 1:500.
void WriteTitle(CSvg& svg, const Rect& r, const std::string& title, std::int64_t n) {
  svg.Group({{"id", "title-block"}, {"stroke", "#000"}, {"stroke-width", "0.35"}});
  svg.Rectangle(r, {});
  const double head = r.top + 8;
  svg.Line("", Point_2(r.left, head), Point_2(r.right, head));
  svg.Line("", Point_2(r.left, head + 8), Point_2(r.right, head + 8));
  svg.Group({{"stroke", "none"}, {"fill", "#000"}});
  svg.Label("", Point_2(0.5 * (r.left + r.right), head - 2), 5, "middle", "纵断面图");
  const double size = 3;
  svg.Label("", Point_2(r.left + 2, head + 5.5), size, "start", "文件");
  svg.Label("", Point_2(r.left + 12, head + 5.5), size, "start", FittedTail(title, size, r.Width() - 14));
  svg.Label("", Point_2(r.left + 2, head + 13.5), size, "start",
            "水平 " + ScaleText(n) + "  竖向 " + ScaleText(n / static_cast<std::int64_t>(kExaggeration)) + "  " +
                kA3.name + " 横式");
  svg.EndGroup();
  svg.EndGroup();
}

ProfileSheetResult Failure(Error error) {
  ProfileSheetResult result;
  result.error = std::move(error);
  return result;
}

}  // namespace

ProfileSheetResult ProfileSheetSvg(const ProfileSheetInputs& inputs) {
  const Layout layout = LayOut();
  const Span span = SpanOf(*inputs.profile);
  const ScaleChoice scale = ChooseProfileScale(inputs.scale, span, layout.graph);
  if (scale.error) return Failure(*scale.error);
  const ProfileMap map = MapOf(span, layout.graph, scale.denominator);
  CSvg svg;
  WriteStart(svg, inputs.title);
  WriteFrameAndBands(svg, layout);
  WriteGrid(svg, layout, map);
  WriteLines(svg, *inputs.profile, map);
  WriteChangeLabels(svg, *inputs.profile, map, inputs.name, layout.labels);
  WriteBands(svg, inputs, layout, map, span);
  WriteTitle(svg, layout.title, inputs.title, scale.denominator);
  svg.EndGroup();
  svg.EndGroup();
  if (!svg.finite) return Failure(Error{Message::ProfileSheetNotFinite, 0, 0, {}, {}});
  ProfileSheetResult result;
  result.svg = svg.xml.Take();
  return result;
}
