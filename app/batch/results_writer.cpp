/*
 * Gathers formatted records in one string and hands it to the sink block by block. With HTML,
 * records become entries of the held report instead, which is rendered at the end. Points and
 * failed rows must arrive in output order, and finish must come last, or the text still held is
 * not written.
 */
#include "app/batch/results_writer.h"

#include <cstdlib>

#include "app/batch/messages.h"
#include "app/batch/signals.h"
#include "app/batch/texts.h"

namespace batch {

namespace {
constexpr std::size_t OUTPUT_BLOCK = 1 << 20;
}

ResultsWriter::ResultsWriter(OutputSink& sink, const OutputStyle& style, std::string destination,
                             Progress& progress)
    : sink_(sink), style_(style), destination_(std::move(destination)), progress_(progress) {}

ReportEntry& ResultsWriter::reportEntry(const RowPlace& place, std::string_view nr) {
  ReportEntry& entry = report_.entries.emplace_back();
  entry.nr = nr;
  entry.input = *place.input;
  entry.line = place.line;
  return entry;
}

void ResultsWriter::point(const RowPlace& place, std::string_view nr, const PointResult& point,
                          const std::vector<const Determination*>& group) {
  if (style_.format == Format::Html) {
    ReportEntry& entry = reportEntry(place, nr);
    entry.point = point;
    // The determinations themselves are stored, not the group's pointers, since the report is
    // written long after this call.
    for (const Determination* determination : group) entry.determinations.push_back(*determination);
    return;
  }
  startRecord();
  appendPoint(out_, style_, nr, point);
  writeOut(false);
}

void ResultsWriter::failedRow(const RowPlace& place, std::string_view nr, std::string_view reason) {
  if (style_.format == Format::Html) {
    ReportEntry& entry = reportEntry(place, nr);
    entry.failed = true;
    entry.reason = reason;
    return;
  }
  startRecord();
  appendFailedRow(out_, style_, nr, reason);
  writeOut(false);
}

void ResultsWriter::finish(const ReportCounts& counts) {
  if (style_.format == Format::Html) {
    report_.counts = counts;
    report_.decimals = style_.decimals;
    report_.quality.angles = style_.angles;
    appendHtmlReport(out_, report_);
    writeOut(true);
    return;
  }
  // Without any record the header has not been written yet, so an empty result still gets one.
  ensureHeader();
  appendFooter(out_, style_);
  writeOut(true);
}

void ResultsWriter::startRecord() {
  ensureHeader();
  // The separator goes before a later record, not after each one: the last record is not known as
  // such, and JSON allows no trailing comma.
  if (recordWritten_) appendRecordSeparator(out_, style_);
  recordWritten_ = true;
}

void ResultsWriter::ensureHeader() {
  if (headerWritten_) return;
  headerWritten_ = true;
  appendHeader(out_, style_);
}

void ResultsWriter::writeOut(bool all) {
  // The size is tested after a whole record, so a block ends at a record's end and may exceed
  // OUTPUT_BLOCK.
  if (!all && out_.size() < OUTPUT_BLOCK) return;
  if (!sink_.write(out_.data(), out_.size())) {
    progress_.clear();
    if (sink_.readerGone) endForBrokenPipe();
    writeNote("cannot write " + destination_ + ": " + localized(sink_.error));
    sink_.abandon();
    // Worker threads may still be computing: nothing of theirs is destroyed.
    std::_Exit(1);
  }
  out_.clear();
}

}  // namespace batch
