#include "hardware/COutputGroup.h"

#include <mutex>

void COutputGroup::outputGroupDataInit(const uint8_t& index)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_param = tagSOutputGroupParam{};
    m_param.index = index;
    ++m_initCount;
}

tagSOutputGroupParam COutputGroup::GetParam() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_param;
}

void COutputGroup::SetParam(const tagSOutputGroupParam& param)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_param = param;
}

uint32_t COutputGroup::initCount() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_initCount;
}
