#include "app/batch/worker_pool.h"

#include <new>
#include <system_error>

#include "numerics/extended_arithmetic.h"

namespace batch {

void computeChunk(Chunk& chunk, const QualitySettings& quality,
                  std::vector<std::string_view>& fields) {
  chunk.rows.resize(chunk.lines.size());
  chunk.results.resize(chunk.lines.size());
  for (std::size_t i = 0; i < chunk.lines.size(); ++i) {
    const Chunk::Line& line = chunk.lines[i];
    computeRowText(std::string_view(chunk.text).substr(line.offset, line.length), chunk.layout,
                   quality, fields, chunk.rows[i], chunk.results[i]);
  }
}

// More fields than a row of any form has, with room for a few stray ones.
constexpr std::size_t FIELDS_PER_ROW = 32;

WorkerPool::WorkerPool(int workers, const QualitySettings& quality) : quality_(quality) {
  // Everything that may throw comes before the first thread: a constructor that
  // throws with a thread running would end the process.
  threads_.reserve(static_cast<std::size_t>(workers));
  fields_.resize(static_cast<std::size_t>(workers));
  for (std::vector<std::string_view>& fields : fields_) fields.reserve(FIELDS_PER_ROW);
  for (int i = 0; i < workers; ++i) {
    try {
      threads_.emplace_back([this, i] { work(fields_[static_cast<std::size_t>(i)]); });
    } catch (const std::system_error&) {
      // The system gives no more threads (a process or memory limit): the run goes
      // on with those it has, and the caller says so.
      break;
    } catch (const std::bad_alloc&) {
      // Nor the memory to start one.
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

void WorkerPool::work(std::vector<std::string_view>& fields) {
  // Threads may start under another control word (Windows does): every worker
  // loads the program's own before its first row.
  initNumericEnvironment();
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
