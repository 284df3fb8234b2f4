/*
 * Collects the text a form makes of points and failures in out_, and passes it on in blocks
 * through writeOut(). The form is made at first use. While held_ is set the blocks go to the
 * spool, and finish() later copies them to the sink behind the beginning. finish() has to be the
 * last call, as the destructor writes nothing.
 */
#include "app/batch/io/results_writer.h"

#include <cstdlib>

#include "app/batch/system/diagnostics.h"
#include "app/batch/system/signals.h"

namespace batch {

namespace {
constexpr std::size_t OUTPUT_BLOCK = 1 << 20;
}

ResultsWriter::ResultsWriter(OutputSink& sink, const OutputStyle& style, Text destination,
                             Progress& progress)
    : sink_(sink), style_(style), destination_(std::move(destination)), progress_(progress) {}

ResultsWriter::~ResultsWriter() = default;

// Any call that needs the form may be the one that makes it, so the style and heading must be
// complete by then. The notice reaches the sink before any text does.
ResultsForm& ResultsWriter::form() {
  if (!form_) {
    form_ = makeResultsForm(style_, heading_);
    guessCrs_ = style_.format == Format::GeoJson && style_.crs.empty();
    sink_.setIncompleteNotice(form_->incompleteNotice());
    held_ = form_->beginsLast();
  }
  return *form_;
}

void ResultsWriter::point(const RowPlace& place, std::string_view nr, const PointResult& point,
                          const std::vector<const Determination*>& group) {
  form().point(out_, place, nr, point, group);
  if (guessCrs_) crsGuess_.see(point.xP, point.yP);
  writeOut(false);
}

void ResultsWriter::failedRow(const RowPlace& place, std::string_view nr, const Text& reason) {
  form().failedRow(out_, place, nr, reason);
  writeOut(false);
}

void ResultsWriter::failedPoint(const RowPlace& place, std::string_view nr, const Text& reason,
                                const std::vector<const Determination*>& group) {
  form().failedPoint(out_, place, nr, reason, group);
  writeOut(false);
}

void ResultsWriter::knownPoints(const std::vector<const ListedPoint*>& used) {
  form().knownPoints(out_, used);
  writeOut(false);
}

void ResultsWriter::finish(const ReportCounts& counts, bool whole) {
  if (!whole && !form().incompleteNotice().empty()) {
    writeOut(true);
    return;
  }
  form().finish(out_, counts);
  while (form().finishMore(out_)) writeOut(false);
  if (held_) {
    // The records wait in the spool; the beginning goes first, then they follow in
    // blocks, so that the memory stays that of one block.
    writeOut(true);
    // Cleared after the records are flushed to the spool and before the beginning is made:
    // otherwise writeOut() would send the beginning to the spool too.
    held_ = false;
    form().beginning(out_);
    while (spool_.readBack(out_, OUTPUT_BLOCK)) writeOut(false);
    // readBack() ends the loop on an error as well as at the end; the error text tells them apart.
    if (!spool_.error.empty()) failed(spool_.error);
  }
  writeOut(true);
  sink_.setIncompleteNotice({});
  if (!guessCrs_) return;
  const Text note = crsGuess_.note();
  if (note.empty()) return;
  progress_.clear();
  writeNote(note);
}

void ResultsWriter::writeOut(bool all) {
  // The size is checked after a whole text is appended, so a block may exceed 1 MiB but never cuts
  // a row.
  if (!all && out_.size() < OUTPUT_BLOCK) return;
  if (held_) {
    if (!spool_.write(out_.data(), out_.size())) failed(spool_.error);
  } else if (!sink_.write(out_.data(), out_.size())) {
    if (sink_.readerGone) {
      progress_.clear();
      endForBrokenPipe();
    }
    failed(sink_.error);
  }
  // Reached after a successful write, since failed() does not return.
  out_.clear();
}

void ResultsWriter::failed(const Text& why) {
  progress_.clear();
  writeNote(Text(TextCode::CannotWrite, destination_, why));
  // _Exit runs no destructors, so the output has to be abandoned explicitly first.
  sink_.abandon();
  // Worker threads may still be computing: nothing of theirs is destroyed.
  std::_Exit(1);
}

}  // namespace batch
