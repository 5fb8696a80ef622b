// Causal chains of posts across threads, to check that a queue with one reader keeps one order across its
// producers. Thread A posts a chain's message, then hands the chain to thread B, which posts the next one
// and hands it on, and so on: each message of a chain is posted after the previous one's post has returned,
// on another thread, so the reader must take them in the chain's order. Many chains run at once, so most
// posts overlap posts of other chains, and each message must come out exactly once. Random delays before
// and after each post, and a random next thread for each hop, vary the schedule from run to run; a queue that
// keeps an order per producer only mixes up some of the thousands of hand-overs in nearly every run.
//
// A channel gives the reader's side as Open() (on the reader's thread, before anything is posted), WaitOpen()
// (on the thread that starts the chains), Take(WPARAM*) (false when nothing more can come) and Quit() (lets
// Take return false), and the posting side as a nested Sender, made on each posting thread from the channel,
// whose Post(WPARAM) returns true once the message is accepted (a channel with a quota retries a refusal
// itself).
#pragma once

#include "Quorvel_Zunta/platform/win32.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace qztest {

struct ChainPlan {
    int threads = 8;
    int chains = 48;
    int hops = 200;
    unsigned seed = 1;
};

// What the reader found.
struct ChainOutcome {
    long taken = 0;      // messages of the chains
    long outOfOrder = 0; // taken after a later message of its chain
    long duplicated = 0;
    long missing = 0;
    long refused = 0;     // posts that the channel refused for good
    bool endLast = false; // the end mark, posted after every chain had ended, came last
};

namespace chains_detail {

// 16 bits of chain and 16 of hop: a message fits a 32-bit WPARAM.
inline uint32_t Message(int chain, int hop) {
    return static_cast<uint32_t>(chain) << 16 | static_cast<uint32_t>(hop);
}
constexpr uint32_t kEnd = 0xFFFFFFFFu;

// The chains waiting for one thread: that thread looks a while before it sleeps, so that most hand-overs
// take well under a microsecond.
class Inbox {
public:
    void Put(int chain) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_chains.push_back(chain);
            m_size.store(m_chains.size());
        }
        m_ready.notify_one();
    }
    // The next chain, or -1 once Close has come and none is left.
    int Get() {
        for (int looks = 0; looks < 2000 && m_size.load() == 0; ++looks) {
            std::this_thread::yield();
        }
        std::unique_lock<std::mutex> guard(m_lock);
        m_ready.wait(guard, [this] { return m_closed || !m_chains.empty(); });
        if (m_chains.empty()) {
            return -1;
        }
        const int chain = m_chains.front();
        m_chains.pop_front();
        m_size.store(m_chains.size());
        return chain;
    }
    void Close() {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_closed = true;
        }
        m_ready.notify_one();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_ready;
    std::deque<int> m_chains;
    std::atomic<size_t> m_size{0};
    bool m_closed = false;
};

// Nothing, a spin, a yield or (rarely) a sleep of 20 to 200 microseconds.
inline void RandomDelay(std::minstd_rand& random) {
    const unsigned kind = random() % 64;
    if (kind < 24) {
        return;
    }
    if (kind < 56) {
        for (volatile unsigned spin = random() % 2000; spin > 0; spin = spin - 1) {
        }
    } else if (kind < 63) {
        std::this_thread::yield();
    } else {
        std::this_thread::sleep_for(std::chrono::microseconds(20 + random() % 180));
    }
}

} // namespace chains_detail

// Runs the plan's chains over `channel`; its reader runs on a thread of its own.
template <class Channel>
ChainOutcome RunChains(Channel& channel, const ChainPlan& plan) {
    using namespace chains_detail;
    ChainOutcome outcome;
    const size_t chains = static_cast<size_t>(plan.chains), hops = static_cast<size_t>(plan.hops);
    std::thread reader([&] {
        channel.Open();
        std::vector<int> last(chains, -1);
        std::vector<std::vector<bool>> seen(chains, std::vector<bool>(hops, false));
        WPARAM value = 0;
        while (channel.Take(&value)) {
            const uint32_t message = static_cast<uint32_t>(value);
            if (message == kEnd) {
                outcome.endLast = true;
                break;
            }
            const size_t chain = message >> 16, hop = message & 0xFFFFu;
            if (chain >= chains || hop >= hops) {
                ++outcome.duplicated; // nothing of the plan's: a message made up or mixed up
                continue;
            }
            ++outcome.taken;
            if (seen[chain][hop]) {
                ++outcome.duplicated;
                continue;
            }
            seen[chain][hop] = true;
            if (static_cast<int>(hop) < last[chain]) {
                ++outcome.outOfOrder;
            }
            last[chain] = std::max(last[chain], static_cast<int>(hop));
        }
        for (const std::vector<bool>& chain : seen) {
            outcome.missing += static_cast<long>(std::count(chain.begin(), chain.end(), false));
        }
    });
    channel.WaitOpen();

    // Each chain's route: a thread for every hop, never the same one twice in a row.
    std::minstd_rand planner(plan.seed);
    std::vector<std::vector<int>> routes(chains, std::vector<int>(hops));
    for (std::vector<int>& route : routes) {
        for (size_t hop = 0; hop < hops; ++hop) {
            int thread = static_cast<int>(planner() % static_cast<unsigned>(plan.threads));
            if (hop > 0 && thread == route[hop - 1]) {
                thread = (thread + 1) % plan.threads;
            }
            route[hop] = thread;
        }
    }
    std::vector<Inbox> inboxes(static_cast<size_t>(plan.threads));
    std::vector<size_t> nextHop(chains, 0); // each written only by the thread that holds the chain
    std::atomic<long> hopsLeft{static_cast<long>(chains * hops)};
    std::atomic<long> refused{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < plan.threads; ++t) {
        threads.emplace_back([&, t] {
            typename Channel::Sender sender(channel);
            std::minstd_rand random(plan.seed * 7919u + static_cast<unsigned>(t));
            for (int chain; (chain = inboxes[static_cast<size_t>(t)].Get()) >= 0;) {
                const size_t hop = nextHop[static_cast<size_t>(chain)]++;
                RandomDelay(random);
                if (!sender.Post(static_cast<WPARAM>(Message(chain, static_cast<int>(hop))))) {
                    refused.fetch_add(1);
                }
                RandomDelay(random);
                if (hop + 1 < hops) {
                    inboxes[static_cast<size_t>(routes[static_cast<size_t>(chain)][hop + 1])].Put(chain);
                }
                if (hopsLeft.fetch_sub(1) == 1) {
                    for (Inbox& inbox : inboxes) {
                        inbox.Close();
                    }
                }
            }
        });
    }
    for (size_t chain = 0; chain < chains; ++chain) {
        inboxes[static_cast<size_t>(routes[chain][0])].Put(static_cast<int>(chain));
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    {
        typename Channel::Sender sender(channel);
        if (!sender.Post(static_cast<WPARAM>(kEnd))) {
            refused.fetch_add(1);
            channel.Quit();
        }
    }
    reader.join();
    outcome.refused = refused.load();
    return outcome;
}

} // namespace qztest
