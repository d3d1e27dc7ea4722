#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "core/ReadWriteLock.h"

namespace {

using namespace std::chrono_literals;

// A latch with a bounded wait, so a broken lock fails instead of hanging.
class Flag {
public:
    void set()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = true;
        m_cv.notify_all();
    }
    bool wait(std::chrono::milliseconds limit = 5s)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, limit, [this] { return m_set; });
    }
    bool isSet()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_set;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_set = false;
};

// Gives a blocked thread the chance to (wrongly) get through.
void settle() { std::this_thread::sleep_for(50ms); }

}  // namespace

TEST(ReadWriteLock, NullLockGuardsDoNothing)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Taken and released, both guards leave the process running on.
    EXPECT_EXIT(
        {
            {
                CReadLocker r(nullptr);
                CWriteLocker w(nullptr);
            }
            std::fputs("guards released", stderr);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "guards released");
}

TEST(ReadWriteLock, WritingThreadReadsWithoutCounting)
{
    CReadWriteLock lock;
    {
        CWriteLocker w(&lock);
        EXPECT_TRUE(lock.isWritingThread());
        {
            CReadLocker r(&lock);
            EXPECT_EQ(lock.readerCount(), 0);
        }
        lock.readLock();
        EXPECT_EQ(lock.readerCount(), 0);
        lock.readUnlock();
        EXPECT_TRUE(lock.isWritingThread());
    }
    EXPECT_FALSE(lock.isWritingThread());

    // The lock is free again: another thread can write.
    Flag wrote;
    std::thread t([&] {
        CWriteLocker w(&lock);
        wrote.set();
    });
    EXPECT_TRUE(wrote.wait());
    t.join();
}

TEST(ReadWriteLock, ReadLockerMayOutliveTheWriteSide)
{
    CReadWriteLock lock;
    lock.writeLock();
    auto* reader = new CReadLocker(&lock);
    lock.writeUnlock();
    delete reader;  // not counted: releases nothing
    EXPECT_EQ(lock.readerCount(), 0);
    CWriteLocker again(&lock);  // would block forever if the side were lost
    EXPECT_TRUE(lock.isWritingThread());
}

TEST(ReadWriteLock, LastReaderReleasesForWaitingWriter)
{
    CReadWriteLock lock;
    Flag firstIn, secondIn, firstLeave, secondLeave, firstOut, writerIn;

    std::thread first([&] {
        lock.readLock();
        firstIn.set();
        firstLeave.wait();
        lock.readUnlock();
        firstOut.set();
    });
    ASSERT_TRUE(firstIn.wait());
    std::thread second([&] {
        CReadLocker r(&lock);
        secondIn.set();
        secondLeave.wait();
    });
    ASSERT_TRUE(secondIn.wait());
    EXPECT_EQ(lock.readerCount(), 2);

    std::thread writer([&] {
        CWriteLocker w(&lock);
        writerIn.set();
    });
    settle();
    EXPECT_FALSE(writerIn.isSet());

    // The thread that took the write side for the readers leaves first.
    firstLeave.set();
    ASSERT_TRUE(firstOut.wait());
    settle();
    EXPECT_FALSE(writerIn.isSet());
    EXPECT_EQ(lock.readerCount(), 1);

    secondLeave.set();
    EXPECT_TRUE(writerIn.wait());
    first.join();
    second.join();
    writer.join();
    EXPECT_EQ(lock.readerCount(), 0);
}

TEST(ReadWriteLock, ReadersEnterPastWaitingWriter)
{
    CReadWriteLock lock;
    Flag readerIn, lateReaderIn, release, writerIn;

    std::thread reader([&] {
        CReadLocker r(&lock);
        readerIn.set();
        release.wait();
    });
    ASSERT_TRUE(readerIn.wait());
    std::thread writer([&] {
        CWriteLocker w(&lock);
        writerIn.set();
    });
    settle();
    ASSERT_FALSE(writerIn.isSet());

    std::thread lateReader([&] {
        CReadLocker r(&lock);
        lateReaderIn.set();
        release.wait();
    });
    EXPECT_TRUE(lateReaderIn.wait());
    EXPECT_FALSE(writerIn.isSet());

    release.set();
    EXPECT_TRUE(writerIn.wait());
    reader.join();
    lateReader.join();
    writer.join();
}

TEST(ReadWriteLock, ReaderWaitsForWriter)
{
    CReadWriteLock lock;
    Flag writerIn, release, readerIn;
    std::atomic<bool> writerDone{false};
    std::atomic<bool> sawWriterDone{false};

    std::thread writer([&] {
        CWriteLocker w(&lock);
        writerIn.set();
        release.wait();
        writerDone = true;
    });
    ASSERT_TRUE(writerIn.wait());
    std::thread reader([&] {
        CReadLocker r(&lock);
        sawWriterDone = writerDone.load();
        readerIn.set();
    });
    settle();
    EXPECT_FALSE(readerIn.isSet());
    release.set();
    EXPECT_TRUE(readerIn.wait());
    EXPECT_TRUE(sawWriterDone);
    writer.join();
    reader.join();
}

TEST(ReadWriteLock, WritersExcludeEachOtherUnderLoad)
{
    CReadWriteLock lock;
    int value = 0;
    std::atomic<int> inside{0};
    std::atomic<bool> overlap{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                CWriteLocker w(&lock);
                if (inside.fetch_add(1) != 0)
                    overlap = true;
                ++value;
                inside.fetch_sub(1);
            }
        });
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                CReadLocker r(&lock);
                if (inside.load() != 0)
                    overlap = true;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_FALSE(overlap);
    EXPECT_EQ(value, 8000);
    EXPECT_EQ(lock.readerCount(), 0);
}
