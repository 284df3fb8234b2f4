// The whole run over the field books: each input's lines split by the layout its first row
// line decides, rows computed (by the worker pool for inline rows, in the main thread
// when A and B are known points), grouped into points and written in input order.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/batch/core/options.h"
#include "app/batch/core/point_grouping.h"
#include "app/batch/io/known_points.h"
#include "app/batch/io/progress.h"
#include "app/batch/io/results_writer.h"
#include "app/batch/system/input_files.h"
#include "app/batch/system/safe_output.h"
#include "app/batch/worker_pool.h"

namespace batch {

class BatchRun : private GroupListener, private ControlPointLookup {
 public:
  // `listed`: the known points as their lists give them, for the combined list
  // (empty without it).
  BatchRun(const Options& options, PointMap known, OutputSink& sink,
           std::vector<ListedPoint> listed = {});
  ~BatchRun() override;

  // Reads, computes and writes every row of `inputs`, each opened for its turn (a
  // checked input that can no longer be opened, or was replaced, fails the run) and
  // closed after.
  void process(std::vector<Input>& inputs);
  // Writes the summary line; true when no row failed.
  bool summarise();
  // An input broke off: the results are incomplete.
  bool readFailed() const { return readFailed_; }
  // An input that cannot be read without a guess stopped the run before its rows:
  // the problem and its place (FILE:LINE: ), a usage error. Empty otherwise.
  const Text& refusal() const { return refusal_; }
  const std::string& refusalPlace() const { return refusalPlace_; }

 private:
  void processInput(Input& input);
  // A line that is no row: too long, or not in its input's encoding.
  void unreadLine(const Input& input, std::uint64_t number, const Text& reason);
  bool decideLayout(const Input& input, std::uint64_t number, std::string_view content,
                    InputLayout& layout);
  void computeRow(const Input& input, std::uint64_t number, std::string_view content,
                  const InputLayout& layout);
  void resolve(RowInput& row, Determination& out) override;
  Text missingStation(std::string_view name) const;
  void stationUsed(const PointMap::value_type& station);
  void report(const RowPlace& place, std::string_view nr, const Text& reason);

  void failedRow(const RowPlace& place, std::string_view nr, const Text& reason) override;
  void pointDone(const RowPlace& place, std::string_view nr, const PointResult& point,
                 const std::vector<const Determination*>& group) override;
  void pointFailed(const RowPlace& place, std::string_view nr, const PointResult& point,
                   const std::vector<const Determination*>& group) override;

  void markStationsUsed(const std::vector<const Determination*>& group);
  std::vector<const ListedPoint*> knownPointsUsed() const;

  void startWorkers();
  static std::size_t chunksFor(int workers);
  bool provideWorkers(int workers);
  void workersOutOfMemory(Chunk& chunk);
  Chunk* takeChunk(const Input& input, const InputLayout& layout);
  void submit();
  void drain();
  void consumeOldest();

  const Options& options_;
  Progress progress_;
  PointMap known_;
  // The points of this run that failed their check, which later rows may name.
  std::unordered_set<std::string> failedChecks_;
  // The report's: the known points of the lists (their keys in known_) not yet used
  // as a station. The first use takes a point out and hands it to the report.
  std::unordered_set<const std::string*> unusedListed_;
  // The combined list's known points: as listed, each one's place there by number
  // (a computed point is in known_ but not here), and whether a point written uses it.
  std::vector<ListedPoint> listed_;
  std::unordered_map<std::string_view, std::size_t> listedPlace_;
  std::vector<bool> listedUsed_;
  ResultsWriter writer_;
  PointGroups groups_;
  bool styleDecided_ = false;
  bool referenceForm_ = false;
  int jobs_ = 1;
  std::vector<std::string_view> fields_;
  RowInput row_;
  Determination single_;

  std::uint64_t totalBytes_ = 0, doneBytes_ = 0;
  bool readFailed_ = false;
  Text refusal_;
  std::string refusalPlace_;
  // The inputs read in an encoding other than UTF-8, named before the summary.
  std::vector<Text> encodingNotes_;

  bool workersTried_ = false;
  bool retireWorkers_ = false;
  Chunk* chunk_ = nullptr;
  std::deque<std::unique_ptr<Chunk>> inFlight_;
  std::vector<std::unique_ptr<Chunk>> spare_;
  // Last, so that it goes first: its workers may still hold chunks of inFlight_.
  std::unique_ptr<WorkerPool> pool_;
};

}  // namespace batch
