// wciecie-batch: many points in one run, each computed by the dialogue's exact
// engine. Reading, grouping and writing happen in the main thread; inline rows are
// computed by worker threads in chunks, and written in input order.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "app/batch/line_reader.h"
#include "app/batch/options.h"
#include "app/batch/output_format.h"
#include "app/batch/progress.h"
#include "app/batch/row_compute.h"
#include "app/batch/row_parser.h"
#include "app/batch/safe_output.h"
#include "numerics/extended_arithmetic.h"

#ifndef WCIECIE_VERSION
#define WCIECIE_VERSION "unknown"
#endif

using namespace batch;

namespace {

constexpr char PROGRAM[] = "wciecie-batch";
constexpr std::size_t OUTPUT_BLOCK = 1 << 20;
constexpr std::size_t CHUNK_ROWS = 4096;

// ---- Messages on standard error ---------------------------------------------------

void writeError(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
}

[[noreturn]] void usageError(const std::string& problem) {
  writeError(std::string(PROGRAM) + ": " + problem + " (try --help)" + std::string(LINE_END));
  std::exit(2);
}

std::string withLineEnds(const char* text) {
  std::string result;
  for (const char* p = text; *p; ++p) {
    if (*p == '\n')
      result += LINE_END;
    else
      result += *p;
  }
  return result;
}

// ---- Inputs -------------------------------------------------------------------------

struct Input {
  std::string name;  // as given; "-" for standard input
  int fd = -1;
  std::uint64_t size = 0;  // bytes of a regular file, 0 when unknown
};

Input openInput(const std::string& name) {
  Input input;
  input.name = name;
  if (name == "-") {
#ifdef _WIN32
    _setmode(0, _O_BINARY);
#endif
    input.fd = 0;
  } else {
#ifdef _WIN32
    input.fd = _open(name.c_str(), _O_RDONLY | _O_BINARY);
#else
    input.fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
#endif
    if (input.fd < 0) usageError("cannot read " + name + ": " + std::strerror(errno));
  }
  struct stat info {};
  if (fstat(input.fd, &info) == 0) {
    if (S_ISDIR(info.st_mode)) usageError("cannot read " + name + ": " + std::strerror(EISDIR));
    if (S_ISREG(info.st_mode)) input.size = static_cast<std::uint64_t>(info.st_size);
  }
  return input;
}

// Spreadsheets put a UTF-8 byte order mark before the first line of their CSV; it
// belongs to no field.
std::string_view withoutByteOrderMark(std::string_view line) {
  constexpr std::string_view MARK = "\xEF\xBB\xBF";
  if (line.substr(0, MARK.size()) == MARK) line.remove_prefix(MARK.size());
  return line;
}

void closeInput(const Input& input) {
  if (input.fd <= 0) return;
#ifdef _WIN32
  _close(input.fd);
#else
  close(input.fd);
#endif
}

// How the lines of one input are read: decided by its first row line.
struct InputLayout {
  bool decided = false;
  Separator separator = Separator::Blank;
  bool decimalComma = false;
  RowLayout layout;
};

struct KnownPoint {
  double x, y;
};
using PointMap = std::unordered_map<std::string, KnownPoint>;

// The --points file: `nr x y [h] [code]`, the separator decided by its first line.
PointMap loadKnownPoints(const Options& options) {
  PointMap points;
  Input input = openInput(options.pointsFile);
  LineReader reader(input.fd);
  std::string_view line;
  std::vector<std::string_view> fields;
  // A point list keeps its own separator, whatever the rows use.
  Separator separator = Separator::Automatic;
  bool decided = false;
  std::uint64_t number = 0;
  const auto problem = [&](const std::string& what) {
    usageError(options.pointsFile + ":" + std::to_string(number) + ": " + what);
  };
  while (reader.next(line)) {
    if (++number == 1) line = withoutByteOrderMark(line);
    const std::string_view content = contentOf(line);
    if (isBlank(content)) continue;
    if (!decided) separator = detectSeparator(content);
    decided = true;
    splitFields(content, separator, fields);
    if (fields.size() < 3 || fields[0].empty()) problem("a known point needs nr x y");
    double xy[2];
    for (int i = 0; i < 2; ++i) {
      const std::string_view field = fields[static_cast<std::size_t>(i + 1)];
      NumberRead read{NumberStatus::NotANumber, 0};
      try {
        read = readNumber(field, separator == Separator::Semicolon);
      } catch (const RowTrap& trap) {
        problem(trapReason(trap.className));
      }
      if (read.status == NumberStatus::NotFinite) problem(REASON_NOT_FINITE);
      if (read.status != NumberStatus::Ok) problem("not a number: " + std::string(field));
      xy[i] = read.value;
    }
    if (!points.emplace(std::string(fields[0]), KnownPoint{xy[0], xy[1]}).second)
      problem("point defined twice: " + std::string(fields[0]));
  }
  if (reader.failed())
    usageError("cannot read " + options.pointsFile + ": " + std::strerror(reader.error()));
  closeInput(input);
  return points;
}

// ---- Parallel computation of inline rows -----------------------------------------

struct Chunk {
  const Input* input = nullptr;
  InputLayout layout;
  std::string text;  // the rows' contents, one after another
  struct Line {
    std::size_t offset, length;
    std::uint64_t number;
  };
  std::vector<Line> lines;
  std::vector<RowInput> rows;
  std::vector<Determination> results;
  std::uint64_t bytesDone = 0;
  bool done = false;

  void reset() {
    text.clear();
    lines.clear();
    done = false;
  }
};

void computeChunk(Chunk& chunk, const QualitySettings& quality,
                  std::vector<std::string_view>& fields) {
  chunk.rows.resize(chunk.lines.size());
  chunk.results.resize(chunk.lines.size());
  for (std::size_t i = 0; i < chunk.lines.size(); ++i) {
    const Chunk::Line& line = chunk.lines[i];
    splitFields(std::string_view(chunk.text).substr(line.offset, line.length),
                chunk.layout.separator, fields);
    RowInput& row = chunk.rows[i];
    Determination& result = chunk.results[i];
    try {
      parseRow(fields, chunk.layout.layout, chunk.layout.decimalComma, row);
    } catch (const RowTrap& trap) {
      row.failure = trapReason(trap.className);
    }
    if (!row.failure.empty()) {
      result.ok = false;
      result.failure = row.failure;
      continue;
    }
    computeDetermination(row, quality, result);
  }
}

class WorkerPool {
 public:
  WorkerPool(int workers, const QualitySettings& quality) : quality_(quality) {
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
  }
  ~WorkerPool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    workReady_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  void submit(Chunk* chunk) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(chunk);
    }
    workReady_.notify_one();
  }
  void waitFor(Chunk* chunk) {
    std::unique_lock<std::mutex> lock(mutex_);
    chunkDone_.wait(lock, [chunk] { return chunk->done; });
  }

 private:
  void work() {
    // Threads may start under another control word (Windows does): every worker
    // loads the program's own before its first row.
    initNumericEnvironment();
    std::vector<std::string_view> fields;
    for (;;) {
      Chunk* chunk;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        workReady_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        chunk = queue_.front();
        queue_.pop_front();
      }
      computeChunk(*chunk, quality_, fields);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        chunk->done = true;
      }
      chunkDone_.notify_all();
    }
  }

  const QualitySettings& quality_;
  std::mutex mutex_;
  std::condition_variable workReady_, chunkDone_;
  std::deque<Chunk*> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// ---- The run ------------------------------------------------------------------------

class Run {
 public:
  Run(const Options& options, PointMap known, OutputSink& sink)
      : options_(options),
        sink_(sink),
        progress_(!options.quiet && standardErrorIsTerminal()),
        known_(std::move(known)) {
    style_.format = options.format;
    style_.decimals = options.decimals;
    style_.delimiter = options.format == Format::Tsv ? '\t' : ',';
    referenceForm_ = !options.pointsFile.empty();
    jobs_ = options.jobs > 0 ? options.jobs : static_cast<int>(std::thread::hardware_concurrency());
    if (jobs_ < 1) jobs_ = 1;
  }

  void process(std::vector<Input>& inputs) {
    // A percent only when every input's size is known (no pipe among them).
    for (const Input& input : inputs) {
      if (input.size == 0) {
        totalBytes_ = 0;
        break;
      }
      totalBytes_ += input.size;
    }
    for (Input& input : inputs) {
      processInput(input);
      closeInput(input);
    }
    drain();
    flushGroup();
    ensureHeader();
    writeOut(true);
  }

  // The summary line, and whether a row failed.
  bool summarise() {
    progress_.clear();
    writeError(std::string(PROGRAM) + ": " + std::to_string(rowsRead_) + " rows read, " +
               std::to_string(pointsComputed_) + " points computed, " + std::to_string(weak_) +
               " weak, " + std::to_string(failed_) + " failed" + std::string(LINE_END));
    return failed_ == 0;
  }

 private:
  void processInput(Input& input) {
    LineReader reader(input.fd);
    InputLayout layout;
    std::string_view line;
    std::uint64_t number = 0;
    const bool parallel = !referenceForm_ && jobs_ > 1;
    if (parallel && !pool_) pool_ = std::make_unique<WorkerPool>(jobs_, options_.quality);
    while (reader.next(line)) {
      if (++number == 1) line = withoutByteOrderMark(line);
      const std::string_view content = contentOf(line);
      if (isBlank(content)) continue;
      if (!layout.decided && decideLayout(content, layout)) continue;
      if (parallel) {
        if (!chunk_) chunk_ = takeChunk(input, layout);
        chunk_->lines.push_back({chunk_->text.size(), content.size(), number});
        chunk_->text += content;
        if (chunk_->lines.size() >= CHUNK_ROWS) {
          chunk_->bytesDone = doneBytes_ + reader.bytesRead();
          submit();
        }
      } else {
        computeRow(input, number, content, layout);
        if ((rowsRead_ & 4095) == 0)
          progress_.update(rowsRead_, doneBytes_ + reader.bytesRead(), totalBytes_);
      }
    }
    if (reader.failed()) {
      progress_.clear();
      writeError(std::string(PROGRAM) + ": cannot read " + input.name + ": " +
                 std::strerror(reader.error()) + std::string(LINE_END));
      readFailed_ = true;
    }
    if (chunk_) {
      chunk_->bytesDone = doneBytes_ + reader.bytesRead();
      submit();
    }
    doneBytes_ += reader.bytesRead();
  }

  // The first row line: the separator, and a header if it is one. True when the
  // line was a header (and is no row).
  bool decideLayout(std::string_view content, InputLayout& layout) {
    layout.decided = true;
    layout.separator =
        options_.separator == Separator::Automatic ? detectSeparator(content) : options_.separator;
    layout.decimalComma = layout.separator == Separator::Semicolon;
    const RowForm form = referenceForm_ ? RowForm::Reference : RowForm::Inline;
    layout.layout = defaultLayout(form);
    if (!styleDecided_) {
      // CSV follows the first input: ';' and decimal commas after ';' rows.
      styleDecided_ = true;
      if (style_.format == Format::Csv && layout.separator == Separator::Semicolon) {
        style_.delimiter = ';';
        style_.decimalComma = true;
      }
    }
    splitFields(content, layout.separator, fields_);
    return readHeader(fields_, form, layout.layout);
  }

  void computeRow(const Input& input, std::uint64_t number, std::string_view content,
                  const InputLayout& layout) {
    splitFields(content, layout.separator, fields_);
    try {
      parseRow(fields_, layout.layout, layout.decimalComma, row_);
    } catch (const RowTrap& trap) {
      row_.failure = trapReason(trap.className);
    }
    if (row_.failure.empty() && referenceForm_) resolveReferences();
    if (!row_.failure.empty()) {
      single_.ok = false;
      single_.failure = row_.failure;
    } else {
      computeDetermination(row_, options_.quality, single_);
    }
    addRow(input, number, row_.nr, single_);
  }

  // A and B by number; the new point must not be known already.
  void resolveReferences() {
    if (known_.count(std::string(row_.nr))) {
      row_.failure = "point defined twice: " + std::string(row_.nr);
      return;
    }
    const auto a = known_.find(std::string(row_.a));
    if (a == known_.end()) {
      row_.failure = "unknown point: " + std::string(row_.a);
      return;
    }
    const auto b = known_.find(std::string(row_.b));
    if (b == known_.end()) {
      row_.failure = "unknown point: " + std::string(row_.b);
      return;
    }
    row_.xA = a->second.x;
    row_.yA = a->second.y;
    row_.xB = b->second.x;
    row_.yB = b->second.y;
  }

  // ---- Groups: consecutive rows of one point number ----

  void addRow(const Input& input, std::uint64_t number, std::string_view nr,
              const Determination& result) {
    ++rowsRead_;
    if (!groupOpen_ || nr != groupNr_) {
      flushGroup();
      groupOpen_ = true;
      groupNr_.assign(nr.data(), nr.size());
      groupInput_ = &input;
      groupLine_ = number;
      groupSize_ = 0;
    }
    if (!result.ok) {
      ++failed_;
      report(input, number, nr, result.failure);
      ensureHeader();
      appendFailedRow(out_, style_, nr, result.failure);
      writeOut(false);
      return;
    }
    if (group_.size() <= groupSize_) group_.emplace_back();
    group_[groupSize_++] = result;
  }

  void flushGroup() {
    if (!groupOpen_) return;
    groupOpen_ = false;
    if (groupSize_ == 0) return;
    pointers_.clear();
    for (std::size_t i = 0; i < groupSize_; ++i) pointers_.push_back(&group_[i]);
    combineDeterminations(pointers_, options_.quality, point_);
    ++pointsComputed_;
    if (!point_.weak.empty()) {
      ++weak_;
      report(*groupInput_, groupLine_, groupNr_, point_.weak);
    }
    ensureHeader();
    appendPoint(out_, style_, groupNr_, point_);
    writeOut(false);
    if (referenceForm_) known_[groupNr_] = KnownPoint{point_.xP, point_.yP};
  }

  void report(const Input& input, std::uint64_t number, std::string_view nr,
              const std::string& reason) {
    progress_.clear();
    std::string message = input.name;
    message += ':';
    message += std::to_string(number);
    message += ": ";
    message += nr;
    message += ": ";
    message += reason;
    message += LINE_END;
    writeError(message);
  }

  // ---- Chunks in flight ----

  Chunk* takeChunk(const Input& input, const InputLayout& layout) {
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

  void submit() {
    pool_->submit(chunk_);
    chunk_ = nullptr;
    // A bounded number of chunks in flight keeps memory independent of the rows.
    while (inFlight_.size() > static_cast<std::size_t>(2 * jobs_ + 1)) consumeOldest();
  }

  void drain() {
    while (!inFlight_.empty()) consumeOldest();
  }

  void consumeOldest() {
    std::unique_ptr<Chunk> chunk = std::move(inFlight_.front());
    inFlight_.pop_front();
    pool_->waitFor(chunk.get());
    for (std::size_t i = 0; i < chunk->lines.size(); ++i)
      addRow(*chunk->input, chunk->lines[i].number, chunk->rows[i].nr, chunk->results[i]);
    progress_.update(rowsRead_, chunk->bytesDone, totalBytes_);
    spare_.push_back(std::move(chunk));
  }

  // ---- Output ----

  void ensureHeader() {
    if (headerWritten_) return;
    headerWritten_ = true;
    appendHeader(out_, style_);
  }

  void writeOut(bool all) {
    if (!all && out_.size() < OUTPUT_BLOCK) return;
    if (!sink_.write(out_.data(), out_.size())) {
      progress_.clear();
      writeError(
          std::string(PROGRAM) + ": cannot write " +
          (options_.outputFile.empty() ? std::string("standard output") : options_.outputFile) +
          ": " + sink_.error + std::string(LINE_END));
      sink_.abandon();
      std::exit(1);
    }
    out_.clear();
  }

 public:
  bool readFailed() const { return readFailed_; }

 private:
  const Options& options_;
  OutputSink& sink_;
  Progress progress_;
  PointMap known_;
  OutputStyle style_;
  bool styleDecided_ = false;
  bool headerWritten_ = false;
  bool referenceForm_ = false;
  int jobs_ = 1;
  std::string out_;
  std::vector<std::string_view> fields_;
  RowInput row_;
  Determination single_;

  bool groupOpen_ = false;
  std::string groupNr_;
  const Input* groupInput_ = nullptr;
  std::uint64_t groupLine_ = 0;
  std::vector<Determination> group_;
  std::size_t groupSize_ = 0;
  std::vector<const Determination*> pointers_;
  PointResult point_;

  std::unique_ptr<WorkerPool> pool_;
  Chunk* chunk_ = nullptr;
  std::deque<std::unique_ptr<Chunk>> inFlight_;
  std::vector<std::unique_ptr<Chunk>> spare_;

  std::uint64_t rowsRead_ = 0, pointsComputed_ = 0, weak_ = 0, failed_ = 0;
  std::uint64_t totalBytes_ = 0, doneBytes_ = 0;
  bool readFailed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // Line ends are written as they are meant: CR LF, never translated twice.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  initNumericEnvironment();
  installRowFailureHandler();

  Options options;
  std::string problem;
  if (!parseOptions(argc, argv, options, problem)) usageError(problem);
  if (options.help) {
    const std::string text = withLineEnds(helpText());
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (options.version) {
    const std::string text = std::string(PROGRAM) + " " + WCIECIE_VERSION + std::string(LINE_END);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }

  // Every input is opened before any row is read: an unreadable one is a usage error.
  if (options.inputs.empty()) options.inputs.push_back("-");
  std::vector<Input> inputs;
  for (const std::string& name : options.inputs) inputs.push_back(openInput(name));

  PointMap known;
  if (!options.pointsFile.empty()) known = loadKnownPoints(options);

  std::unique_ptr<OutputSink> sink;
  if (options.outputFile.empty()) {
    sink = std::make_unique<StandardOutput>();
  } else {
    auto file = std::make_unique<ReplacedFile>(options.outputFile);
    if (!file->open()) usageError("cannot write " + options.outputFile + ": " + file->error);
    sink = std::move(file);
  }

  Run run(options, std::move(known), *sink);
  run.process(inputs);
  const bool allRows = run.summarise();
  if (run.readFailed()) {
    // An input that broke off: the results are incomplete, FILE keeps what it held.
    sink->abandon();
    return 1;
  }
  if (!sink->finish()) {
    writeError(std::string(PROGRAM) + ": cannot write " +
               (options.outputFile.empty() ? std::string("standard output") : options.outputFile) +
               ": " + sink->error + std::string(LINE_END));
    sink->abandon();
    return 1;
  }
  return allRows ? 0 : 1;
}
