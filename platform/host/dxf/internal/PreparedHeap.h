// Makes the pages of the heap that reading a large drawing fills ahead of the reader.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <malloc.h>
#include <mutex>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace host::dxf::detail {

// A drawing of a million entities fills some hundred megabytes of heap in small objects; taking
// each 4 KiB page by a fault of its own costs more than parsing the file. While an object of this
// class lives the heap grows in large steps, and the pages of each step are made by a thread of
// its own while the reader goes on (zeroing them is a large part of the work). The pages stay
// ordinary ones: on a busy machine the system finds huge pages only by compacting memory first,
// which costs more than it saves. Nothing changes for small drawings; the contents of the heap
// are the same either way.
class PreparedHeap {
public:
    // `expectedBytes`: about how much the read will allocate; below a few growth steps, nothing.
    explicit PreparedHeap(size_t expectedBytes);
    ~PreparedHeap();
    PreparedHeap(const PreparedHeap&) = delete;
    PreparedHeap& operator=(const PreparedHeap&) = delete;

    // Hands what the heap grew by since the last call to the thread; cheap when it did not grow.
    void poll()
    {
        if (m_active)
            advise();
    }

private:
    void advise();
    void makePages();

    bool m_active = false;
    uintptr_t m_advisedTo = 0;
    // Ranges of the heap whose pages the thread is to make.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::pair<uintptr_t, uintptr_t>> m_toMake;
    bool m_stop = false;
    std::thread m_maker;
};

namespace prepared_heap {

// Ranges are made in whole units of this.
constexpr size_t kUnit = size_t{2} << 20;
// The heap grows by an eighth of what the read is expected to allocate at a time, within these
// bounds: few enough steps that each is made before much of it is used, small enough that the
// memory made but left unused at the end is little against the drawing.
constexpr size_t kLeastStep = size_t{4} << 20;
constexpr size_t kLargestStep = size_t{32} << 20;
// The C library's own default for the growth step.
constexpr int kDefaultTopPad = 128 * 1024;

inline uintptr_t currentBreak()
{
    return reinterpret_cast<uintptr_t>(::sbrk(0));
}

} // namespace prepared_heap

inline PreparedHeap::PreparedHeap(size_t expectedBytes)
{
#if defined(MADV_POPULATE_WRITE) && defined(M_TOP_PAD) && !defined(__SANITIZE_ADDRESS__)
    if (expectedBytes < 4 * prepared_heap::kLeastStep)
        return;
    const size_t step = std::clamp(expectedBytes / 8 / prepared_heap::kUnit * prepared_heap::kUnit,
                                   prepared_heap::kLeastStep, prepared_heap::kLargestStep);
    m_active = ::mallopt(M_TOP_PAD, static_cast<int>(step)) == 1;
    m_advisedTo = prepared_heap::currentBreak();
    if (m_active)
        m_maker = std::thread([this] { makePages(); });
#else
    (void)expectedBytes;
#endif
}

inline PreparedHeap::~PreparedHeap()
{
    if (m_maker.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_maker.join();
    }
#ifdef M_TOP_PAD
    if (m_active)
        ::mallopt(M_TOP_PAD, prepared_heap::kDefaultTopPad);
#endif
}

inline void PreparedHeap::advise()
{
    const uintptr_t top = prepared_heap::currentBreak();
    if (top <= m_advisedTo)
        return;
    // Whole units only: the one the last step ended in is in use already.
    const uintptr_t from =
        (m_advisedTo + prepared_heap::kUnit - 1) / prepared_heap::kUnit * prepared_heap::kUnit;
    const uintptr_t to = top / prepared_heap::kUnit * prepared_heap::kUnit;
    if (m_maker.joinable() && to > from) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_toMake.emplace_back(from, to);
        }
        m_changed.notify_all();
    }
    m_advisedTo = top;
}

inline void PreparedHeap::makePages()
{
#ifdef MADV_POPULATE_WRITE
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [this] { return m_stop || !m_toMake.empty(); });
        if (m_stop)
            return;
        const std::pair<uintptr_t, uintptr_t> range = m_toMake.front();
        m_toMake.erase(m_toMake.begin());
        lock.unlock();
        // Making a page leaves its content as it is; a range the heap gave back meanwhile
        // fails harmlessly.
        ::madvise(reinterpret_cast<void*>(range.first), range.second - range.first,
                  MADV_POPULATE_WRITE);
        lock.lock();
    }
#endif
}

} // namespace host::dxf::detail
