#include "hardware/CBaseBoard.h"

namespace {
uint64_t packKey(uint16_t slot, uint8_t boardType, uint8_t boardSet, uint32_t present)
{
    return static_cast<uint64_t>(slot) | (static_cast<uint64_t>(boardType) << 16) |
           (static_cast<uint64_t>(boardSet) << 24) | (static_cast<uint64_t>(present) << 32);
}
// Replaces the record of the same chip kind and index in place, else appends
// one (at most 255); the number of records.
template <typename T>
uint16_t replaceOrAppend(std::vector<std::unique_ptr<T>>& records, const T& info)
{
    for (auto& record : records) {
        if (record->chipType == info.chipType && record->chipIdx == info.chipIdx) {
            *record = info;
            return static_cast<uint16_t>(records.size());
        }
    }
    if (records.size() < 255) {
        records.push_back(std::make_unique<T>(info));
    }
    return static_cast<uint16_t>(records.size());
}
}  // namespace

void CBaseBoard::SetBoardKey(uint16_t slot, uint8_t boardType, uint8_t boardSet, uint8_t present)
{
    m_key.store(packKey(slot, boardType, boardSet, present), std::memory_order_release);
}

void CBaseBoard::SetBoardSet(uint8_t boardSet)
{
    uint64_t old = m_key.load(std::memory_order_acquire);
    uint64_t next = 0;
    do {
        next = (old & ~(0xFFULL << 24)) | (static_cast<uint64_t>(boardSet) << 24);
    } while (!m_key.compare_exchange_weak(old, next, std::memory_order_acq_rel));
}

uint16_t CBaseBoard::SetChipTempInfo(tagSBoardTempChipInfo info)
{
    std::lock_guard<std::mutex> lock(m_tempMutex);
    return replaceOrAppend(m_temps, info);
}

uint8_t CBaseBoard::GetChipTempCnt() const
{
    std::lock_guard<std::mutex> lock(m_tempMutex);
    return static_cast<uint8_t>(m_temps.size());
}

tagSBoardTempChipInfo* CBaseBoard::GetChipTempInfo(uint8_t position)
{
    std::lock_guard<std::mutex> lock(m_tempMutex);
    return position < m_temps.size() ? m_temps[position].get() : nullptr;
}

uint16_t CBaseBoard::SetChipVersionInfo(tagSEachFpgaVersion info)
{
    std::lock_guard<std::mutex> lock(m_versionMutex);
    return replaceOrAppend(m_versions, info);
}

uint8_t CBaseBoard::GetChipVersionCnt() const
{
    std::lock_guard<std::mutex> lock(m_versionMutex);
    return static_cast<uint8_t>(m_versions.size());
}

tagSEachFpgaVersion* CBaseBoard::GetChipVersionInfo(uint8_t position)
{
    std::lock_guard<std::mutex> lock(m_versionMutex);
    return position < m_versions.size() ? m_versions[position].get() : nullptr;
}

tagSEachFpgaVersion* CBaseBoard::GetChipVersionInfo(uint8_t chipType, uint8_t chipIdx)
{
    std::lock_guard<std::mutex> lock(m_versionMutex);
    for (auto& record : m_versions) {
        if (record->chipType == chipType && record->chipIdx == chipIdx) {
            return record.get();
        }
    }
    return nullptr;
}

void CBaseBoard::ClearChipUpgradeFlag(uint8_t chipType, uint8_t chipIdx)
{
    std::lock_guard<std::mutex> lock(m_versionMutex);
    for (auto& record : m_versions) {
        if (record->chipType == chipType && record->chipIdx == chipIdx) {
            record->flag = 0;
        }
    }
}
