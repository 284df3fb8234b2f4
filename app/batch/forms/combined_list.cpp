#include "app/batch/forms/combined_list.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/batch/forms/results_form.h"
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
// end, to be sorted: each line and its number in one block of text, and 16 bytes
// to find them (the by-reference form keeps every new point anyway, for a later row
// may name it, and this costs about as much again); they go out in pieces.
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
    if (style_.order == ListOrder::Input)
      appendCombinedLine(out, style_, line);
    else
      hold(line);
  }

  // A failed row or point has no coordinates to deliver: standard error names it.
  void failedRow(std::string&, const RowPlace&, std::string_view, const Text&) override {}

  void knownPoints(std::string& /*out*/, const std::vector<const ListedPoint*>& used) override {
    known_ = used;
  }

  void finish(std::string& out, const ReportCounts& /*counts*/) override {
    if (style_.order == ListOrder::Input) return;
    for (const ListedPoint* known : known_) hold(knownLine(*known));
    std::stable_sort(held_.begin(), held_.end(), [this](const Held& a, const Held& b) {
      return numberedBefore(nrOf(a), nrOf(b));
    });
    appendCombinedHeader(out, style_);
  }

  bool finishMore(std::string& out) override {
    constexpr std::size_t PIECE = 1 << 20;
    if (next_ >= held_.size()) return false;
    for (const std::size_t start = out.size(); next_ < held_.size() && out.size() - start < PIECE;
         ++next_) {
      const Held& held = held_[next_];
      out.append(text_, held.at + held.nrSize, held.lineSize);
    }
    return true;
  }

  bool beginsLast() const override { return style_.order == ListOrder::Input; }

  void beginning(std::string& out) override {
    appendCombinedHeader(out, style_);
    for (const ListedPoint* known : known_) appendCombinedLine(out, style_, knownLine(*known));
  }

 private:
  // A held line: its number and then the line itself in text_ from `at`.
  struct Held {
    std::size_t at;
    std::uint32_t nrSize, lineSize;
  };

  void hold(const CombinedLine& line) {
    const std::size_t at = text_.size();
    text_ += line.nr;
    appendCombinedLine(text_, style_, line);
    held_.push_back(Held{at, static_cast<std::uint32_t>(line.nr.size()),
                         static_cast<std::uint32_t>(text_.size() - at - line.nr.size())});
  }

  std::string_view nrOf(const Held& held) const {
    return std::string_view(text_).substr(held.at, held.nrSize);
  }

  const OutputStyle style_;
  std::vector<const ListedPoint*> known_;
  std::string text_;
  std::vector<Held> held_;
  std::size_t next_ = 0;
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
