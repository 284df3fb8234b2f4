// Inline rows computed by worker threads, a chunk of consecutive rows at a time.
// The main thread reads the rows into chunks and takes the results back in input
// order; a worker only parses and computes, it never writes or groups.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/batch/core/row_compute.h"
#include "app/batch/core/row_parser.h"
#include "app/batch/system/input_files.h"

namespace batch {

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
  std::exception_ptr failure;  // what a worker could not finish (memory), for the main thread

  void reset() {
    text.clear();
    lines.clear();
    done = false;
    failure = nullptr;
  }
};

// Parses and computes every row of `chunk`.
void computeChunk(Chunk& chunk, const QualitySettings& quality,
                  std::vector<std::string_view>& fields);

class WorkerPool {
 public:
  // Starts up to `workers` threads; fewer when the system refuses more (see started()).
  // Throws std::bad_alloc, before any thread is started, when their memory cannot be had.
  WorkerPool(int workers, const QualitySettings& quality);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int started() const { return static_cast<int>(threads_.size()); }
  void submit(Chunk* chunk);
  // Waits until `chunk` is computed; rethrows what stopped its worker.
  void waitFor(Chunk* chunk);

 private:
  void work(std::vector<std::string_view>& fields);

  const QualitySettings& quality_;
  // Each worker's fields of a row, made here by the main thread: a worker that
  // allocates nothing for its usual rows needs no heap of its own (see
  // prepareWorkerThreadMemory).
  std::vector<std::vector<std::string_view>> fields_;
  std::mutex mutex_;
  std::condition_variable workReady_, chunkDone_;
  std::deque<Chunk*> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace batch
