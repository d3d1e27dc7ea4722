#pragma once

#include <atomic>
#include <mutex>
#include <semaphore>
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
    // Released by whichever thread gives the write side back.
    std::binary_semaphore m_writeSide{1};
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
