#include "app/batch/worker_pool.h"

#include <system_error>
#include <utility>

#include "numerics/extended_arithmetic.h"

namespace batch {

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
      row.failure = trapReason(trap);
    }
    if (!row.failure.empty()) {
      result.ok = false;
      result.failure = std::move(row.failure);
      continue;
    }
    computeDetermination(row, quality, result);
  }
}

WorkerPool::WorkerPool(int workers, const QualitySettings& quality) : quality_(quality) {
  threads_.reserve(static_cast<std::size_t>(workers));
  for (int i = 0; i < workers; ++i) {
    try {
      threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      // The system gives no more threads (a process or memory limit): the run goes
      // on with those it has, and the caller says so.
      break;
    }
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  workReady_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void WorkerPool::submit(Chunk* chunk) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(chunk);
  }
  workReady_.notify_one();
}

void WorkerPool::waitFor(Chunk* chunk) {
  std::unique_lock<std::mutex> lock(mutex_);
  chunkDone_.wait(lock, [chunk] { return chunk->done; });
  if (chunk->failure) std::rethrow_exception(chunk->failure);
}

void WorkerPool::work() {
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
    // Memory that cannot be had must not escape the thread (that would end the
    // process in std::terminate): the main thread meets it when it takes the chunk.
    std::exception_ptr failure;
    try {
      computeChunk(*chunk, quality_, fields);
    } catch (...) {
      failure = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      chunk->failure = failure;
      chunk->done = true;
    }
    chunkDone_.notify_all();
  }
}

}  // namespace batch
