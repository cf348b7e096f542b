// Work on a list of items spread over helper threads while the caller takes the results in the
// list's order: the caller reports found files one by one, and checking a file's format (decoding a
// JPEG's scan data, a ZIP's CRCs) costs far more than reporting it.
//
//     InOrderWork<Verdict> checks(files.size(), [&](size_t i) { return check(files[i]); });
//     for (size_t i = 0; i < files.size(); ++i)
//         report(files[i], checks.take(i));
//
// The caller works too when the result it waits for is not ready: with no helper threads (one
// processor) everything runs on the caller's thread, in order. work must be safe to call from several
// threads at once for different items. Destroying the object (after a stop, say) lets the helpers
// finish the item in hand and no other.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace recovery {

template <typename Result> class InOrderWork {
  public:
    InOrderWork(size_t count, std::function<Result(size_t)> work, unsigned helpers = defaultHelpers())
        : m_work(std::move(work)), m_results(count) {
        for (unsigned i = 0; i < helpers && i + 1 < count; ++i)
            m_threads.emplace_back([this] {
                for (size_t item; !m_cancelled && (item = m_next++) < m_results.size();)
                    finish(item, m_work(item));
            });
    }
    ~InOrderWork() {
        m_cancelled = true;
        for (std::thread& t : m_threads)
            t.join();
    }
    InOrderWork(const InOrderWork&) = delete;
    InOrderWork& operator=(const InOrderWork&) = delete;

    // The result of item, working on the items nobody has taken up meanwhile; each item once.
    Result take(size_t item) {
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                if (m_results[item])
                    return std::move(*m_results[item]);
            }
            const size_t next = m_next++;
            if (next < m_results.size()) {
                finish(next, m_work(next));
                continue;
            }
            // Every item is taken up; the one wanted is in a helper's hands.
            std::unique_lock<std::mutex> lock(m_mutex);
            m_done.wait(lock, [&] { return m_results[item].has_value(); });
            return std::move(*m_results[item]);
        }
    }

    // One helper fewer than the processors, at most three: the checks read the card too, and more
    // readers than that only queue at it.
    static unsigned defaultHelpers() {
        const unsigned processors = std::thread::hardware_concurrency();
        return processors > 1 ? std::min(processors - 1, 3u) : 0u;
    }

  private:
    void finish(size_t item, Result&& result) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_results[item] = std::move(result);
        }
        m_done.notify_all();
    }

    std::function<Result(size_t)> m_work;
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::vector<std::optional<Result>> m_results; // guarded by m_mutex
    std::atomic<size_t> m_next{0};
    std::atomic<bool> m_cancelled{false};
    std::vector<std::thread> m_threads;
};

} // namespace recovery
