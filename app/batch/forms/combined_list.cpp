#include "app/batch/forms/combined_list.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/batch/forms/table_form.h"

namespace batch {

namespace {

bool wholeNumber(std::string_view nr) {
  return !nr.empty() && nr.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string_view withoutLeadingZeros(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

CombinedLine knownLine(const ListedPoint& known) {
  CombinedLine line;
  line.nr = known.nr;
  line.x = known.x;
  line.y = known.y;
  line.hasH = known.hasH;
  line.h = known.h;
  line.code = known.code;
  line.known = true;
  return line;
}

// In the order of the input, the known points lead: they are known only at the
// end, so the form begins last and the new points' lines wait in the caller's spool
// meanwhile (memory stays bounded). By number every line is held here until the
// end, to be sorted: the by-reference form keeps every new point anyway (a later row
// may name it), and its line costs about as much again.
class CombinedListForm : public ResultsForm {
 public:
  explicit CombinedListForm(const OutputStyle& style) : style_(style) {}

  void point(std::string& out, const RowPlace& /*place*/, std::string_view nr,
             const PointResult& point,
             const std::vector<const Determination*>& /*group*/) override {
    CombinedLine line;
    line.nr = nr;
    line.x = point.xP;
    line.y = point.yP;
    line.weak = &point.weak;
    if (style_.order == ListOrder::Input) {
      appendCombinedLine(out, style_, line);
      return;
    }
    Held& held = held_.emplace_back();
    held.nr = nr;
    appendCombinedLine(held.line, style_, line);
  }

  // A failed row or point has no coordinates to deliver: standard error names it.
  void failedRow(std::string&, const RowPlace&, std::string_view, const Text&) override {}

  void knownPoints(std::string& /*out*/, const std::vector<const ListedPoint*>& used) override {
    known_ = used;
  }

  void finish(std::string& out, const ReportCounts& /*counts*/) override {
    if (style_.order == ListOrder::Input) return;
    for (const ListedPoint* known : known_) {
      Held& held = held_.emplace_back();
      held.nr = known->nr;
      appendCombinedLine(held.line, style_, knownLine(*known));
    }
    std::stable_sort(held_.begin(), held_.end(),
                     [](const Held& a, const Held& b) { return numberedBefore(a.nr, b.nr); });
    appendCombinedHeader(out, style_);
    for (Held& held : held_) {
      out += held.line;
      held = Held();
    }
  }

  bool beginsLast() const override { return style_.order == ListOrder::Input; }

  void beginning(std::string& out) override {
    appendCombinedHeader(out, style_);
    for (const ListedPoint* known : known_) appendCombinedLine(out, style_, knownLine(*known));
  }

 private:
  struct Held {
    std::string nr;
    std::string line;
  };

  const OutputStyle style_;
  std::vector<const ListedPoint*> known_;
  std::vector<Held> held_;
};

}  // namespace

bool numberedBefore(std::string_view a, std::string_view b) {
  const bool wholeA = wholeNumber(a), wholeB = wholeNumber(b);
  if (wholeA != wholeB) return wholeA;
  if (wholeA) {
    const std::string_view valueA = withoutLeadingZeros(a), valueB = withoutLeadingZeros(b);
    if (valueA.size() != valueB.size()) return valueA.size() < valueB.size();
    if (valueA != valueB) return valueA < valueB;
  }
  return a < b;
}

std::unique_ptr<ResultsForm> makeCombinedListForm(const OutputStyle& style) {
  return std::make_unique<CombinedListForm>(style);
}

}  // namespace batch
