// Formatting a long output in blocks on several threads while one thread
// writes them, in their order.
#ifndef VELMARO_OUTPUT_BLOCKS_H
#define VELMARO_OUTPUT_BLOCKS_H

#include <cstddef>
#include <functional>
#include <string>

// Calls format(block, text) for blocks [0, count), each with an empty
// text, and write(text) with each formatted block in the order of the
// blocks. With threads above 1 (0: as many as the machine runs at once, up
// to 8) the blocks are formatted by up to that many worker threads, started
// once and kept for later calls, while the calling thread writes. What
// format or write throws is passed on once the workers have let go of the
// job. format must be safe to call from several threads at once.
void FormatBlocksInOrder(size_t count, unsigned threads,
                         const std::function<void(size_t, std::string&)>& format,
                         const std::function<void(const std::string&)>& write);

#endif
