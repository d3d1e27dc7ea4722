#include "core/ReadWriteLock.h"

bool CReadWriteLock::isWritingThread() const
{
    return m_writer.load() == std::this_thread::get_id();
}

bool CReadWriteLock::lockRead()
{
    if (isWritingThread())
        return false;
    std::lock_guard<std::mutex> guard(m_guard);
    if (m_readerCount.fetch_add(1) == 0)
        m_writeSide.acquire();
    return true;
}

void CReadWriteLock::readLock() { lockRead(); }

void CReadWriteLock::readUnlock()
{
    if (isWritingThread())
        return;
    std::lock_guard<std::mutex> guard(m_guard);
    if (m_readerCount.fetch_sub(1) == 1)
        m_writeSide.release();
}

void CReadWriteLock::writeLock()
{
    m_writeSide.acquire();
    m_writer.store(std::this_thread::get_id());
}

void CReadWriteLock::writeUnlock()
{
    m_writer.store(std::thread::id{});
    m_writeSide.release();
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
