#include "output/output_file.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "model/input_file.h"

COutputFile::~COutputFile() {
  // Reached without Close only while an exception passes: keep what was
  // written so far.
  if (file) {
    Flush();
    std::fclose(file);
  }
}

bool COutputFile::Open(const std::filesystem::path& path) {
  file = OpenFile(path, true);
  if (!file) return false;
  std::setvbuf(file, nullptr, _IONBF, 0);
  buffer.reserve(kBufferSize + 512);
  return true;
}

void COutputFile::Write(std::string_view text) {
  size_t start = 0;
  for (;;) {
    const size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) break;
    buffer.append(text.data() + start, lf - start);
    buffer += "\r\n";
    start = lf + 1;
  }
  buffer.append(text.data() + start, text.size() - start);
  if (buffer.size() >= kBufferSize) Flush();
}

void COutputFile::WriteFormatted(std::string_view format, std::initializer_list<FormatArg> args) {
  // Formatted straight behind what is buffered; a record's only line feed
  // is usually its last character, which simply becomes CR LF.
  const size_t start = buffer.size();
  FormatAppend(buffer, format, args);
  const size_t lf = buffer.find('\n', start);
  if (lf == buffer.size() - 1) {
    buffer.back() = '\r';
    buffer += '\n';
  } else if (lf != std::string::npos) {
    const std::string text = buffer.substr(start);
    buffer.resize(start);
    Write(text);
    return;
  }
  if (buffer.size() >= kBufferSize) Flush();
}

void COutputFile::WriteBytes(std::string_view text) {
  if (buffer.size() + text.size() > kBufferSize) Flush();
  if (text.size() >= kBufferSize) {
    if (file && !failed && std::fwrite(text.data(), 1, text.size(), file) != text.size()) failed = true;
    return;
  }
  buffer.append(text.data(), text.size());
}

namespace {

// Blocks formatted by worker threads and handed over in order. Lane j
// formats blocks j, j + lanes, j + 2 lanes, ...; each lane has two slots,
// so that it formats its next block while the last one is being written.
class BlockPipeline {
 public:
  BlockPipeline(size_t count, size_t lanes, const std::function<void(size_t, std::string&)>& format)
      : count(count), lanes(lanes), format(format), slots(2 * lanes), freed(lanes) {
    workers.reserve(lanes);
    for (size_t lane = 0; lane < lanes; ++lane) workers.emplace_back([this, lane] { Work(lane); });
  }
  BlockPipeline(const BlockPipeline&) = delete;
  BlockPipeline& operator=(const BlockPipeline&) = delete;
  ~BlockPipeline() {
    Stop();
    for (std::thread& worker : workers) worker.join();
  }

  // Hands every block to write(text) in order; rethrows what a worker
  // threw, after the workers have stopped.
  template <typename Write>
  void Drain(Write write) {
    for (size_t block = 0; block < count; ++block) {
      Slot& slot = slots[block % slots.size()];
      {
        std::unique_lock<std::mutex> lock(mutex);
        ready.wait(lock, [&] { return stopped || (slot.ready && slot.block == block); });
        if (!(slot.ready && slot.block == block)) break;
      }
      write(slot.text);
      {
        std::lock_guard<std::mutex> lock(mutex);
        slot.ready = false;
        slot.block = kFree;
      }
      freed[block % lanes].notify_one();
    }
    Stop();
    for (std::thread& worker : workers) worker.join();
    workers.clear();
    if (failure) std::rethrow_exception(failure);
  }

 private:
  static constexpr size_t kFree = static_cast<size_t>(-1);
  struct Slot {
    std::string text;
    size_t block = kFree;
    bool ready = false;
  };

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
        slot.text.clear();
        format(block, slot.text);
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

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopped = true;
    }
    ready.notify_all();
    for (std::condition_variable& lane : freed) lane.notify_all();
  }

  const size_t count, lanes;
  const std::function<void(size_t, std::string&)>& format;
  std::vector<Slot> slots;
  std::mutex mutex;
  std::condition_variable ready;                // a block is ready, or a worker failed
  std::vector<std::condition_variable> freed;  // per lane: one of its slots is free
  bool stopped = false;
  std::exception_ptr failure;
  std::vector<std::thread> workers;
};

}  // namespace

void COutputFile::WriteBlocks(size_t count, const std::function<void(size_t, std::string&)>& format,
                              unsigned threads) {
  if (threads == 0) threads = std::max(1u, std::min(std::thread::hardware_concurrency(), 8u));
  if (threads == 1 || count < 2) {
    std::string text;
    for (size_t block = 0; block < count; ++block) {
      text.clear();
      format(block, text);
      WriteBytes(text);
    }
    return;
  }
  // This thread writes; the workers format.
  BlockPipeline pipeline(count, std::min<size_t>(threads, count), format);
  pipeline.Drain([this](const std::string& text) { WriteBytes(text); });
}

void COutputFile::Flush() {
  if (!file || buffer.empty()) return;
  if (!failed && std::fwrite(buffer.data(), 1, buffer.size(), file) != buffer.size()) failed = true;
  buffer.clear();
}

bool COutputFile::Close() {
  if (!file) return false;
  Flush();
  if (std::fclose(file) != 0) failed = true;
  file = nullptr;
  return !failed;
}
