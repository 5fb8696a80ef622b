// timestamp_order (bench/TimestampOrder.h) keeps the thread queue's rules: the order across threads, the
// quota, time stamps that never go back; and the chains that check the order catch a queue that keeps an
// order per producer only.
#include "bench/TimestampOrder.h"
#include "tests/support/MessageChains.h"

#include <concurrentqueue/blockingconcurrentqueue.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using qzbench::StampSource;
using qzbench::TimestampOrder;

// Each stamp source with the wake-up's barrier in both forms, and a flood from 64 producers.
TEST(TimestampOrder, ChainsOfPostsHandedBetweenThreadsComeOutInOrder) {
    struct Case {
        StampSource source;
        bool asymmetric;
        qztest::ChainPlan plan;
    };
    const Case cases[] = {
        {qzbench::BestStampSource(),
         qzbench::timestamp_order_detail::CanBarrierEveryThread(),
         {8, 48, 400, 1}},
        {StampSource::Monotonic, false, {8, 48, 400, 2}},
        {StampSource::Shared, false, {8, 48, 400, 3}},
        {qzbench::BestStampSource(),
         qzbench::timestamp_order_detail::CanBarrierEveryThread(),
         {64, 64, 80, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "source " << static_cast<int>(c.source) << ", asymmetric "
                                        << c.asymmetric << ", seed " << c.plan.seed);
        TimestampOrder queue(c.source, c.asymmetric);
        const qztest::ChainOutcome outcome = qztest::RunChains(queue, c.plan);
        EXPECT_EQ(outcome.refused, 0);
        EXPECT_EQ(outcome.taken, static_cast<long>(c.plan.chains) * c.plan.hops);
        EXPECT_EQ(outcome.outOfOrder, 0);
        EXPECT_EQ(outcome.duplicated, 0);
        EXPECT_EQ(outcome.missing, 0);
        EXPECT_TRUE(outcome.endLast);
    }
}

// moodycamel's queue with a token per producer: an order per producer, none across them.
class PerProducerOrder {
public:
    void Open() {}
    void WaitOpen() {}
    bool Take(WPARAM* value) {
        m_values.wait_dequeue(m_consumer, *value);
        return true;
    }
    void Quit() { m_values.enqueue(0); }
    class Sender {
    public:
        explicit Sender(PerProducerOrder& queue) : m_queue(queue), m_token(queue.m_values) {}
        bool Post(WPARAM value) { return m_queue.m_values.enqueue(m_token, value); }

    private:
        PerProducerOrder& m_queue;
        moodycamel::ProducerToken m_token;
    };

private:
    moodycamel::BlockingConcurrentQueue<WPARAM> m_values;
    moodycamel::ConsumerToken m_consumer{m_values};
};

TEST(MessageChains, CatchAQueueThatKeepsAnOrderPerProducerOnly) {
    long outOfOrder = 0;
    for (unsigned seed = 1; seed <= 3 && outOfOrder == 0; ++seed) {
        PerProducerOrder queue;
        const qztest::ChainOutcome outcome = qztest::RunChains(queue, {8, 48, 400, seed});
        EXPECT_EQ(outcome.missing, 0);
        outOfOrder += outcome.outOfOrder;
    }
    EXPECT_GT(outOfOrder, 0);
}

// 10,000 messages queued and no more, from one producer or from many, however credits are drawn; the reader's
// takes make room again.
TEST(TimestampOrder, QueueHoldsTenThousandMessages) {
    for (const TimestampOrder::Credits credits :
         {TimestampOrder::Credits::Batches, TimestampOrder::Credits::ShrinkingBatches}) {
        SCOPED_TRACE(static_cast<int>(credits));
        TimestampOrder queue(qzbench::BestStampSource(), true, credits);
        std::vector<long> accepted(4, 0);
        std::vector<std::thread> producers;
        for (size_t p = 0; p < accepted.size(); ++p) {
            producers.emplace_back([&, p] {
                TimestampOrder::Sender sender(queue);
                while (sender.TryPost(static_cast<WPARAM>(p) << 24 | static_cast<WPARAM>(accepted[p])) ==
                       TimestampOrder::Result::Accepted) {
                    ++accepted[p];
                }
                EXPECT_EQ(sender.TryPost(0), TimestampOrder::Result::Refused);
            });
        }
        for (std::thread& producer : producers) {
            producer.join();
        }
        long total = 0;
        for (long count : accepted) {
            total += count;
        }
        EXPECT_EQ(total, 10000);

        TimestampOrder::Sender sender(queue);
        EXPECT_EQ(sender.TryPost(0), TimestampOrder::Result::Refused);
        std::vector<long> next(accepted.size(), 0);
        DWORD lastTime = 0;
        for (long taken = 0; taken < total; ++taken) {
            WPARAM value = 0;
            DWORD time = 0;
            ASSERT_TRUE(queue.Take(&value, &time));
            const size_t producer = value >> 24;
            ASSERT_LT(producer, next.size());
            EXPECT_EQ(static_cast<long>(value & 0xFFFFFFu), next[producer]++);
            EXPECT_GE(static_cast<LONG>(time - lastTime), 0) << taken;
            lastTime = time;
        }
        EXPECT_EQ(next, accepted);
        // Nothing beyond them was queued: the next post is the next message taken.
        EXPECT_EQ(sender.TryPost(77), TimestampOrder::Result::Accepted);
        WPARAM value = 0;
        ASSERT_TRUE(queue.Take(&value));
        EXPECT_EQ(value, 77u);
    }
}

// One producer at the quota gets room back once the reader has taken a batch of credits' worth.
TEST(TimestampOrder, TakesGiveBackRoomInBatches) {
    TimestampOrder queue;
    TimestampOrder::Sender sender(queue);
    for (int i = 0; i < 10000; ++i) {
        ASSERT_EQ(sender.TryPost(static_cast<WPARAM>(i)), TimestampOrder::Result::Accepted) << i;
    }
    EXPECT_EQ(sender.TryPost(0), TimestampOrder::Result::Refused);
    WPARAM value = 0;
    for (uint32_t i = 0; i <= TimestampOrder::kCreditBatch; ++i) {
        ASSERT_TRUE(queue.Take(&value));
        EXPECT_EQ(value, i);
    }
    EXPECT_EQ(sender.TryPost(0), TimestampOrder::Result::Accepted);
}

TEST(TimestampOrder, ProducersBeyondItsBuffersAreRefused) {
    TimestampOrder queue;
    std::vector<std::unique_ptr<TimestampOrder::Sender>> senders;
    for (size_t i = 0; i < TimestampOrder::kMaxProducers; ++i) {
        senders.push_back(std::make_unique<TimestampOrder::Sender>(queue));
    }
    TimestampOrder::Sender oneTooMany(queue);
    EXPECT_EQ(oneTooMany.TryPost(1), TimestampOrder::Result::NoRoom);
    EXPECT_EQ(senders.back()->TryPost(2), TimestampOrder::Result::Accepted);
    WPARAM value = 0;
    ASSERT_TRUE(queue.Take(&value));
    EXPECT_EQ(value, 2u);
}

} // namespace
