#include "core/ReadWriteLock.h"

bool CReadWriteLock::isWritingThread() const
{
    return m_writer.load() == std::this_thread::get_id();
}

void CReadWriteLock::acquireWriteSide()
{
    std::unique_lock<std::mutex> lock(m_sideMutex);
    m_sideFree.wait(lock, [this] { return !m_sideHeld; });
    m_sideHeld = true;
}

void CReadWriteLock::releaseWriteSide()
{
    {
        std::lock_guard<std::mutex> lock(m_sideMutex);
        m_sideHeld = false;
    }
    m_sideFree.notify_one();
}

bool CReadWriteLock::lockRead()
{
    if (isWritingThread())
        return false;
    std::lock_guard<std::mutex> guard(m_guard);
    if (m_readerCount.fetch_add(1) == 0)
        acquireWriteSide();
    return true;
}

void CReadWriteLock::readLock() { lockRead(); }

void CReadWriteLock::readUnlock()
{
    if (isWritingThread())
        return;
    std::lock_guard<std::mutex> guard(m_guard);
    if (m_readerCount.fetch_sub(1) == 1)
        releaseWriteSide();
}

void CReadWriteLock::writeLock()
{
    acquireWriteSide();
    m_writer.store(std::this_thread::get_id());
}

void CReadWriteLock::writeUnlock()
{
    m_writer.store(std::thread::id{});
    releaseWriteSide();
}

CReadLocker::CReadLocker(CReadWriteLock* lock) : m_lock(lock)
{
    if (m_lock)
        m_counted = m_lock->lockRead();
}

CReadLocker::~CReadLocker()
{
    if (m_lock && m_counted)
        m_lock->readUnlock();
}

CWriteLocker::CWriteLocker(CReadWriteLock* lock) : m_lock(lock)
{
    if (m_lock)
        m_lock->writeLock();
}

CWriteLocker::~CWriteLocker()
{
    if (m_lock)
        m_lock->writeUnlock();
}
