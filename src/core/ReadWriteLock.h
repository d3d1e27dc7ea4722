#pragma once

#include <atomic>
#include <mutex>
#include <condition_variable>
#include <string>
#include <thread>

// Reader/writer lock of the data objects. Readers share it, a writer
// excludes everyone else, and the thread holding the write side may take
// read locks on it without blocking. Readers are favoured.
class CReadWriteLock {
public:
    CReadWriteLock() = default;
    explicit CReadWriteLock(const std::string& name) : m_name(name) {}
    CReadWriteLock(const CReadWriteLock&) = delete;
    CReadWriteLock& operator=(const CReadWriteLock&) = delete;
    CReadWriteLock(CReadWriteLock&&) = delete;
    CReadWriteLock& operator=(CReadWriteLock&&) = delete;

    void readLock();
    void readUnlock();
    void writeLock();
    void writeUnlock();

    // True when the calling thread holds the write side.
    bool isWritingThread() const;
    // Read locks held by threads other than the writing thread.
    int readerCount() const { return m_readerCount.load(); }

private:
    friend class CReadLocker;
    // Takes the read side; false when the caller is the writing thread
    // (nothing was counted).
    bool lockRead();

    std::string m_name;
    std::mutex m_guard;
    // The write side, held by a writer or by the readers as a group, and
    // released by whichever thread gives it back. A flag under a mutex and
    // condition variable: this library's semaphore can miss a wake-up under
    // contention and leave a waiter asleep for good.
    void acquireWriteSide();
    void releaseWriteSide();
    std::mutex m_sideMutex;
    std::condition_variable m_sideFree;
    bool m_sideHeld = false;
    std::atomic<int> m_readerCount{0};
    std::atomic<std::thread::id> m_writer{};
};

class CReadLocker {
public:
    explicit CReadLocker(CReadWriteLock* lock);
    ~CReadLocker();
    CReadLocker(const CReadLocker&) = delete;
    CReadLocker& operator=(const CReadLocker&) = delete;

private:
    CReadWriteLock* m_lock;
    bool m_counted = false;
};

class CWriteLocker {
public:
    explicit CWriteLocker(CReadWriteLock* lock);
    ~CWriteLocker();
    CWriteLocker(const CWriteLocker&) = delete;
    CWriteLocker& operator=(const CWriteLocker&) = delete;

private:
    CReadWriteLock* m_lock;
};
