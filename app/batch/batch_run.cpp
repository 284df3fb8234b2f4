#include "app/batch/batch_run.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <thread>
#include <utility>

#include "app/batch/core/quoted_text.h"
#include "app/batch/core/translations.h"
#include "app/batch/forms/report_date.h"
#include "app/batch/io/line_reader.h"
#include "app/batch/system/diagnostics.h"
#include "app/batch/system/local_time.h"
#include "app/batch/system/terminal.h"
#include "app/batch/system/thread_memory.h"

// The version the build names (the project's); the report's head carries it.
#ifndef WCIECIE_VERSION
#define WCIECIE_VERSION "unknown"
#endif

namespace batch {

namespace {

constexpr std::size_t CHUNK_ROWS = 4096;
// A chunk is handed on at this many bytes of rows as well, so that long lines do
// not make the chunks in flight large.
constexpr std::size_t CHUNK_BYTES = 1 << 20;

OutputStyle styleOf(const Options& options) {
  OutputStyle style;
  style.format = options.format;
  style.decimals = options.decimals;
  style.delimiter = options.format == Format::Tsv ? '\t' : ',';
  style.columns = options.columns;
  style.crs = options.crs;
  if (options.decimalComma) {
    style.decimalComma = true;
    if (options.format == Format::Csv) style.delimiter = ';';
  }
  style.angles = options.quality.angles;
  style.combined = options.combined;
  style.order = options.order;
  style.scale = options.scale;
  return style;
}

}  // namespace

BatchRun::BatchRun(const Options& options, PointMap known, OutputSink& sink,
                   std::vector<ListedPoint> listed)
    : options_(options),
      progress_(!options.quiet && standardErrorIsTerminal()),
      known_(std::move(known)),
      listed_(std::move(listed)),
      writer_(sink, styleOf(options), outputName(options), progress_),
      groups_(options.quality, *this) {
  referenceForm_ = !options.pointsFiles.empty();
  listedUsed_.assign(listed_.size(), false);
  for (std::size_t i = 0; i < listed_.size(); ++i) listedPlace_.emplace(listed_[i].nr, i);
  if (options.format == Format::Html) {
    HtmlReport& report = writer_.report();
    report.inputs = options.inputs;
    report.pointsFiles = options.pointsFiles;
    report.title = options.title;
    report.contractor = options.contractor;
    report.job = options.job;
    report.crs = options.crs;
    report.program = std::string("wciecie-batch ") + WCIECIE_VERSION;
    const std::int64_t now = std::time(nullptr);
    const ReportMoment moment =
        reportMoment(std::getenv("SOURCE_DATE_EPOCH"), now, localOffsetSeconds(now));
    report.date = dateText(moment.seconds, moment.offsetSeconds);
    report.isoDate = isoDateText(moment.seconds, moment.offsetSeconds);
    report.quality = options.quality;
    report.language = language();
    if (referenceForm_)
      for (const auto& point : known_) unusedListed_.insert(&point.first);
  }
  jobs_ = options.jobs > 0 ? options.jobs : static_cast<int>(std::thread::hardware_concurrency());
  if (jobs_ < 1) jobs_ = 1;
}

BatchRun::~BatchRun() = default;

void BatchRun::process(std::vector<Input>& inputs) {
  // A percent only when every input's size is known (no pipe among them).
  for (const Input& input : inputs) {
    if (input.size == 0) {
      totalBytes_ = 0;
      break;
    }
    totalBytes_ += input.size;
  }
  for (Input& input : inputs) {
    // One input open at a time: a run over more files than the process may hold
    // open reads them all.
    Text why;
    if (!openAgain(input, why)) {
      progress_.clear();
      writeNote(Text(TextCode::CannotRead, escapedText(input.name), why));
      readFailed_ = true;
      continue;
    }
    processInput(input);
    closeInput(input);
    if (!refusal_.empty()) {
      // The rows before stay as a run without workers would have written them; no
      // summary follows, and the workers stop before the caller ends the run.
      drain();
      pool_.reset();
      progress_.clear();
      return;
    }
  }
  drain();
  groups_.finish();
  if (options_.combined) writer_.knownPoints(knownPointsUsed());
  writer_.finish({groups_.rowsRead(), groups_.pointsComputed(), groups_.weak(), groups_.failed()},
                 !readFailed_);
}

bool BatchRun::summarise() {
  progress_.clear();
  for (const Text& note : encodingNotes_) writeNote(note);
  writeNote(Text(TextCode::Summary, std::to_string(groups_.rowsRead()),
                 std::to_string(groups_.pointsComputed()), std::to_string(groups_.weak()),
                 std::to_string(groups_.failed())));
  return groups_.failed() == 0;
}

// Inline rows go to worker threads when there are to be several. Workers cost memory
// a run on the main thread alone never needs: a stack each and the chunks in flight.
// Both are settled before the first thread starts (a thread's stack, once it has run,
// stays with the process): the chunks are made here, all that the run will use, and
// the room for the stacks is asked for; when that memory cannot be had (a memory
// limit), half as many workers are tried, down to the main thread alone, so that
// wherever one thread is enough the default is too. A system that refuses threads
// (a process limit) leaves the run with those it started. One note says how many
// there are when fewer than asked.
void BatchRun::startWorkers() {
  if (workersTried_) return;
  workersTried_ = true;
  if (referenceForm_ || jobs_ < 2) return;
  prepareWorkerThreadMemory();
  int wanted = jobs_;
  while (wanted >= 1 && !provideWorkers(wanted)) wanted /= 2;
  if (wanted >= 1) {
    try {
      pool_ = std::make_unique<WorkerPool>(wanted, options_.quality);
    } catch (const std::bad_alloc&) {
    }
    if (pool_ && pool_->started() == 0) pool_.reset();
  }
  const int started = pool_ ? pool_->started() : 0;
  // The chunks of the workers that did not start.
  spare_.resize(started > 0 ? std::min(spare_.size(), chunksFor(started)) : 0);
  if (started == jobs_) return;
  progress_.clear();
  if (started == 0)
    writeNote(TextCode::NoWorkerThread);
  else
    writeNote(Text(TextCode::SomeWorkerThreads, std::to_string(started), std::to_string(jobs_)));
}

// The chunks `workers` can have at once: submit() keeps 2 per worker and one more in
// flight, and one is being filled.
std::size_t BatchRun::chunksFor(int workers) {
  return 2 * static_cast<std::size_t>(workers) + 2;
}

// The chunks of `workers`, each with room for its rows, and room beside them for the
// workers' stacks and for as much as two chunks take, for the main thread's own work
// (its output block grows by doubling, in a heap that does not give back what lies
// between): asked for and given back at once. False when that memory cannot be had.
bool BatchRun::provideWorkers(int workers) {
  constexpr std::size_t CHUNK_MEMORY =
      CHUNK_BYTES + MAX_LINE_BYTES +
      CHUNK_ROWS * (sizeof(Chunk::Line) + sizeof(RowInput) + sizeof(Determination));
  const std::size_t count = chunksFor(workers);
  if (spare_.size() > count) spare_.resize(count);
  try {
    spare_.reserve(count);
    while (spare_.size() < count) {
      auto chunk = std::make_unique<Chunk>();
      chunk->text.reserve(CHUNK_BYTES + MAX_LINE_BYTES);
      chunk->lines.reserve(CHUNK_ROWS);
      chunk->rows.reserve(CHUNK_ROWS);
      chunk->results.reserve(CHUNK_ROWS);
      spare_.push_back(std::move(chunk));
    }
    // Touched, so that the compiler cannot leave the request out.
    const std::unique_ptr<char[]> room(
        new char[static_cast<std::size_t>(workers) * WORKER_STACK_BYTES + 2 * CHUNK_MEMORY]);
    static_cast<volatile char*>(room.get())[0] = 0;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// A worker could not have the memory for its rows: the main thread computes them
// and the run goes on without workers (see submit()).
void BatchRun::workersOutOfMemory(Chunk& chunk) {
  computeChunk(chunk, options_.quality, fields_);
  if (retireWorkers_) return;
  retireWorkers_ = true;
  progress_.clear();
  writeNote(TextCode::NoWorkerThread);
}

void BatchRun::processInput(Input& input) {
  LineReader reader(input.fd, options_.encoding);
  InputLayout layout;
  std::string_view line;
  std::uint64_t number = 0;
  startWorkers();
  for (;;) {
    const LineStatus status = reader.next(line);
    if (status == LineStatus::End) break;
    ++number;
    if (status == LineStatus::TooLong || status == LineStatus::Undecodable) {
      unreadLine(input, number,
                 status == LineStatus::TooLong ? Text(TextCode::LineTooLong)
                                               : encodingFaultText(reader.fault()));
      continue;
    }
    if (number == 1) line = withoutByteOrderMark(line);
    const std::string_view content = contentOf(line);
    if (isBlank(content)) continue;
    if (!layout.decided && decideLayout(input, number, content, layout)) continue;
    if (!refusal_.empty()) break;
    if (pool_) {
      if (!chunk_) chunk_ = takeChunk(input, layout);
      chunk_->lines.push_back({chunk_->text.size(), content.size(), number});
      chunk_->text += content;
      if (chunk_->lines.size() >= CHUNK_ROWS || chunk_->text.size() >= CHUNK_BYTES) {
        chunk_->bytesDone = doneBytes_ + reader.bytesRead();
        submit();
      }
    } else {
      computeRow(input, number, content, layout);
      if ((groups_.rowsRead() & 4095) == 0)
        progress_.update(groups_.rowsRead(), doneBytes_ + reader.bytesRead(), totalBytes_);
    }
  }
  if (reader.failed()) {
    progress_.clear();
    writeNote(Text(TextCode::CannotRead, escapedText(input.name), systemErrorText(reader.error())));
    readFailed_ = true;
  }
  if (chunk_) {
    chunk_->bytesDone = doneBytes_ + reader.bytesRead();
    submit();
  }
  doneBytes_ += reader.bytesRead();
  const Encoding encoding = reader.encoding();
  if (encoding != Encoding::Automatic && encoding != Encoding::Utf8)
    encodingNotes_.push_back(
        Text(TextCode::ReadAs, escapedText(input.name), encodingName(encoding)));
}

// A line that cannot be a row (too long, or not in its input's encoding) fails
// without a point number, and ends the open point. The rows before it are taken in first, so that
// the reports and the results keep the input's order.
void BatchRun::unreadLine(const Input& input, std::uint64_t number, const Text& reason) {
  if (chunk_) submit();
  drain();
  groups_.addUnnamedFailure({&input.name, number}, reason);
}

// The first row line: the separator, and a header if it is one. True when the line
// was a header (and is no row).
bool BatchRun::decideLayout(const Input& input, std::uint64_t number, std::string_view content,
                            InputLayout& layout) {
  layout.decided = true;
  const RowForm form = referenceForm_ ? RowForm::Reference : RowForm::Inline;
  layout.separator = options_.separator == Separator::Automatic
                         ? detectSeparator(content, rowShape(form))
                         : options_.separator;
  // A decimal comma wherever a comma does not separate.
  layout.decimalComma = layout.separator != Separator::Comma;
  layout.layout = defaultLayout(form);
  // The combined list is a point list in every dialect: its numbers must stand as a
  // list's first field, as the plain list's must.
  layout.layout.numbersMustFitList = options_.format == Format::List || options_.combined;
  layout.layout.angles = options_.quality.angles;
  // Spreadsheets write thousands with no-break spaces in these; a blank or comma
  // file has no such writer, and there a blank splits the field anyway.
  layout.layout.digitGroups =
      layout.separator == Separator::Semicolon || layout.separator == Separator::Tab;
  if (!styleDecided_) {
    // CSV follows the first input: ';' and decimal commas after ';' rows, as the line
    // itself shows them; --separator tells how to read the input only, and
    // --decimal-comma has decided already.
    styleDecided_ = true;
    OutputStyle& style = writer_.style();
    if (style.format == Format::Csv && !options_.decimalComma &&
        detectSeparator(content, rowShape(form)) == Separator::Semicolon) {
      style.delimiter = ';';
      style.decimalComma = true;
    }
  }
  splitFields(content, layout.separator, fields_);
  Text note;
  const Header header = readHeader(fields_, form, layout.decimalComma, layout.layout, note);
  const std::string place = escapedText(input.name) + ":" + std::to_string(number) + ": ";
  if (header == Header::Noted) {
    // After the reports of the rows before, as a run without workers has them.
    drain();
    progress_.clear();
    writeNote(note, place);
  }
  // Commas split the first row only by a guess when they could be decimal commas;
  // a header, --separator or a decimal point tells.
  if (header == Header::None && options_.separator == Separator::Automatic &&
      layout.separator == Separator::Comma && commaRowIsAmbiguous(fields_, form)) {
    refusal_ = Text(TextCode::CommaMayBeDecimal, std::to_string(fields_.size()));
    refusalPlace_ = place;
  }
  return header != Header::None;
}

void BatchRun::computeRow(const Input& input, std::uint64_t number, std::string_view content,
                          const InputLayout& layout) {
  computeRowText(content, layout, options_.quality, fields_, row_, single_,
                 referenceForm_ ? this : nullptr);
  groups_.add({&input.name, number}, row_.nr, single_);
}

// A and B by number; the new point must not be known already. The point measured
// just before is complete once a row of another number comes: it is taken in first,
// so that this row may use it.
void BatchRun::resolve(RowInput& row, Determination& out) {
  out.a = out.b = nullptr;
  groups_.finishUnless(row.nr);
  if (known_.count(std::string(row.nr))) {
    row.failure = Text(TextCode::DefinedTwice, quotedField(row.nr));
    return;
  }
  const auto a = known_.find(std::string(row.a));
  if (a == known_.end()) {
    row.failure = missingStation(row.a);
    return;
  }
  const auto b = known_.find(std::string(row.b));
  if (b == known_.end()) {
    row.failure = missingStation(row.b);
    return;
  }
  // The map's keys stay where they are while points are added: the report names
  // the stations by them.
  out.a = &a->first;
  out.b = &b->first;
  stationUsed(*a);
  stationUsed(*b);
  row.xA = a->second.x;
  row.yA = a->second.y;
  row.xB = b->second.x;
  row.yB = b->second.y;
}

// A known point of the lists goes to the report at its first use as a station; a
// point this run computed never was in the lists.
void BatchRun::stationUsed(const PointMap::value_type& station) {
  if (unusedListed_.empty() || !unusedListed_.erase(&station.first)) return;
  // The report's known points carry their codes: it has the lists whole (main).
  const auto listed = listedPlace_.find(station.first);
  std::string code = listed == listedPlace_.end() ? std::string() : listed_[listed->second].code;
  writer_.knownPointUsed({station.first, station.second.x, station.second.y, std::move(code)});
}

// A station not known: a point of this run whose check failed says so, for the
// surveyor to look there rather than for a typing error in this row.
Text BatchRun::missingStation(std::string_view name) const {
  if (failedChecks_.count(std::string(name)))
    return Text(TextCode::FailedCheckUsed, quotedField(name));
  return Text(TextCode::UnknownPoint, quotedField(name));
}

// FILE:LINE: NR: reason, or FILE:LINE: reason for a row without a number. The input
// fields in it (the number, and those the reason names) are quoted; the reason, which
// the results keep in English, is written in the language chosen.
void BatchRun::report(const RowPlace& place, std::string_view nr, const Text& reason) {
  progress_.clear();
  std::string message = escapedText(*place.input);
  message += ':';
  message += std::to_string(place.line);
  message += ": ";
  if (!nr.empty()) {
    message += quotedField(nr);
    message += ": ";
  }
  appendText(message, reason, language());
  message += LINE_END;
  writeError(message);
}

void BatchRun::failedRow(const RowPlace& place, std::string_view nr, const Text& reason) {
  report(place, nr, reason);
  writer_.failedRow(place, nr, reason);
}

void BatchRun::pointDone(const RowPlace& place, std::string_view nr, const PointResult& point,
                         const std::vector<const Determination*>& group) {
  if (!point.weak.empty()) report(place, nr, point.weak);
  writer_.point(place, nr, point, group);
  if (options_.combined) markStationsUsed(group);
  // A computed point joins the known ones: a later row may use it as A or B.
  if (referenceForm_) known_[std::string(nr)] = KnownPoint{point.xP, point.yP};
}

// The known points a point written comes from; a station that is a point of this
// run is no known point of the lists.
void BatchRun::markStationsUsed(const std::vector<const Determination*>& group) {
  for (const Determination* determination : group)
    for (const std::string* station : {determination->a, determination->b}) {
      if (!station) continue;
      const auto place = listedPlace_.find(*station);
      if (place != listedPlace_.end()) listedUsed_[place->second] = true;
    }
}

std::vector<const ListedPoint*> BatchRun::knownPointsUsed() const {
  std::vector<const ListedPoint*> used;
  for (std::size_t i = 0; i < listed_.size(); ++i)
    if (listedUsed_[i]) used.push_back(&listed_[i]);
  return used;
}

// A point whose determinations disagree is reported as a failed row is, with no
// figures; the report shows the determinations themselves.
void BatchRun::pointFailed(const RowPlace& place, std::string_view nr, const PointResult& point,
                           const std::vector<const Determination*>& group) {
  report(place, nr, point.failure);
  writer_.failedPoint(place, nr, point.failure, group);
  if (referenceForm_) failedChecks_.insert(std::string(nr));
}

// ---- Chunks in flight ----

Chunk* BatchRun::takeChunk(const Input& input, const InputLayout& layout) {
  std::unique_ptr<Chunk> chunk;
  if (!spare_.empty()) {
    chunk = std::move(spare_.back());
    spare_.pop_back();
  } else {
    chunk = std::make_unique<Chunk>();
  }
  chunk->reset();
  chunk->input = &input;
  chunk->layout = layout;
  inFlight_.push_back(std::move(chunk));
  return inFlight_.back().get();
}

void BatchRun::submit() {
  pool_->submit(chunk_);
  chunk_ = nullptr;
  // A bounded number of chunks in flight keeps memory independent of the rows.
  while (inFlight_.size() > static_cast<std::size_t>(2 * pool_->started() + 1)) consumeOldest();
  if (retireWorkers_) {
    drain();
    pool_.reset();
  }
}

void BatchRun::drain() {
  while (!inFlight_.empty()) consumeOldest();
}

void BatchRun::consumeOldest() {
  std::unique_ptr<Chunk> chunk = std::move(inFlight_.front());
  inFlight_.pop_front();
  try {
    pool_->waitFor(chunk.get());
  } catch (const std::bad_alloc&) {
    workersOutOfMemory(*chunk);
  }
  for (std::size_t i = 0; i < chunk->lines.size(); ++i)
    groups_.add({&chunk->input->name, chunk->lines[i].number}, chunk->rows[i].nr,
                chunk->results[i]);
  progress_.update(groups_.rowsRead(), chunk->bytesDone, totalBytes_);
  spare_.push_back(std::move(chunk));
}

}  // namespace batch
