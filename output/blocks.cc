#include "output/blocks.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr unsigned kMostThreads = 8;

// Worker threads shared by every output. A job has a number of lanes,
// each run by a thread of its own from start to end, since the lanes of a
// job wait on one another; one job runs at a time.
class Workers {
 public:
  // Never destroyed: the threads wait until the process ends, which stops
  // them at once, where joining them one by one would cost a run that
  // writes little more time than its writing.
  static Workers& Shared() {
    static Workers* const workers = new Workers;
    return *workers;
  }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // Held by the caller while its job runs; false when another job is
  // running.
  std::unique_lock<std::mutex> Claim() { return std::unique_lock<std::mutex>(jobMutex, std::try_to_lock); }

  // Strings for the jobs' blocks, free to the job that holds the claim.
  std::vector<std::string>& Texts() { return texts; }

  // Starts threads until there are lanes of them, as far as the system
  // allows; returns how many there are.
  size_t Provide(size_t lanes) {
    std::lock_guard<std::mutex> lock(mutex);
    try {
      while (threads.size() < lanes) threads.emplace_back([this] { Loop(); });
    } catch (const std::system_error&) {
      // No more threads for now: the job makes do with those there are.
    }
    return std::min(lanes, threads.size());
  }

  // Runs task(lane) for lanes [0, lanes), at most as many as Provide
  // returned, each on a thread of its own, and returns at once; Wait waits
  // for every lane to end.
  void Start(size_t lanes, const std::function<void(size_t)>& task) {
    std::lock_guard<std::mutex> lock(mutex);
    job = &task;
    laneCount = lanes;
    nextLane = 0;
    running = lanes;
    ++generation;
    wake.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [&] { return running == 0; });
    job = nullptr;
  }

 private:
  Workers() = default;

  void Loop() {
    unsigned long served = 0;  // the last job this thread ran a lane of
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      wake.wait(lock, [&] { return generation != served && nextLane < laneCount; });
      served = generation;
      const size_t lane = nextLane++;
      const std::function<void(size_t)>& task = *job;
      lock.unlock();
      task(lane);
      lock.lock();
      if (--running == 0) done.notify_all();
    }
  }

  std::mutex jobMutex;
  std::mutex mutex;
  std::condition_variable wake, done;
  std::vector<std::thread> threads;
  std::vector<std::string> texts;
  const std::function<void(size_t)>* job = nullptr;
  size_t laneCount = 0, nextLane = 0, running = 0;
  unsigned long generation = 0;
};

// Blocks formatted by worker threads and handed over in order. Lane j
// formats blocks j, j + lanes, j + 2 lanes, ...; each lane has two slots,
// so that it formats its next block while the last one is being written.
class BlockPipeline {
 public:
  // texts: the slots' strings, kept from job to job so that their memory
  // is not given back and taken again each time.
  BlockPipeline(size_t count, size_t lanes, const std::function<void(size_t, std::string&)>& format,
                std::vector<std::string>& texts)
      : count(count), lanes(lanes), format(format), slots(2 * lanes), freed(lanes) {
    if (texts.size() < slots.size()) texts.resize(slots.size());
    for (size_t i = 0; i < slots.size(); ++i) slots[i].text = &texts[i];
  }
  BlockPipeline(const BlockPipeline&) = delete;
  BlockPipeline& operator=(const BlockPipeline&) = delete;

  // Hands the blocks to write(text) in order, until the last or until a
  // worker fails.
  void Drain(const std::function<void(const std::string&)>& write) {
    for (size_t block = 0; block < count; ++block) {
      Slot& slot = slots[block % slots.size()];
      {
        std::unique_lock<std::mutex> lock(mutex);
        ready.wait(lock, [&] { return stopped || (slot.ready && slot.block == block); });
        if (!(slot.ready && slot.block == block)) break;
      }
      write(*slot.text);
      {
        std::lock_guard<std::mutex> lock(mutex);
        slot.ready = false;
        slot.block = kFree;
      }
      freed[block % lanes].notify_one();
    }
  }

  // What a worker threw, once every lane has ended.
  void PassOnFailure() {
    if (failure) std::rethrow_exception(failure);
  }

  // Lets every lane end.
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopped = true;
    }
    ready.notify_all();
    for (std::condition_variable& lane : freed) lane.notify_all();
  }

  // The work of one lane, on a thread of its own.
  void Work(size_t lane) {
    for (size_t block = lane; block < count; block += lanes) {
      Slot& slot = slots[block % slots.size()];
      {
        std::unique_lock<std::mutex> lock(mutex);
        freed[lane].wait(lock, [&] { return stopped || slot.block == kFree; });
        if (stopped) return;
        slot.block = block;
      }
      try {
        slot.text->clear();
        format(block, *slot.text);
      } catch (...) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!failure) failure = std::current_exception();
        stopped = true;
        ready.notify_one();
        return;
      }
      {
        std::lock_guard<std::mutex> lock(mutex);
        slot.ready = true;
      }
      ready.notify_one();
    }
  }

 private:
  static constexpr size_t kFree = static_cast<size_t>(-1);
  struct Slot {
    std::string* text = nullptr;
    size_t block = kFree;
    bool ready = false;
  };

  const size_t count, lanes;
  const std::function<void(size_t, std::string&)>& format;
  std::vector<Slot> slots;
  std::mutex mutex;
  std::condition_variable ready;                // a block is ready, or a worker failed
  std::vector<std::condition_variable> freed;  // per lane: one of its slots is free
  bool stopped = false;
  std::exception_ptr failure;
};

}  // namespace

void FormatBlocksInOrder(size_t count, unsigned threads,
                         const std::function<void(size_t, std::string&)>& format,
                         const std::function<void(const std::string&)>& write) {
  if (threads == 0) threads = std::thread::hardware_concurrency();
  const size_t lanes = std::min<size_t>(std::min(std::max(threads, 1u), kMostThreads), count);
  std::unique_lock<std::mutex> claim;
  size_t provided = 0;
  if (lanes > 1) {
    claim = Workers::Shared().Claim();
    if (claim.owns_lock()) provided = Workers::Shared().Provide(lanes);
  }
  if (provided < 2) {
    // One thread, or the workers are busy with another output, or no
    // thread could be started.
    std::string text;
    for (size_t block = 0; block < count; ++block) {
      text.clear();
      format(block, text);
      write(text);
    }
    return;
  }
  Workers& workers = Workers::Shared();
  BlockPipeline pipeline(count, provided, format, workers.Texts());
  const std::function<void(size_t)> task = [&pipeline](size_t lane) { pipeline.Work(lane); };
  workers.Start(provided, task);
  try {
    pipeline.Drain(write);
  } catch (...) {
    pipeline.Stop();
    workers.Wait();
    throw;
  }
  pipeline.Stop();
  workers.Wait();
  pipeline.PassOnFailure();
}
