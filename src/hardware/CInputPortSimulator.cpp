#include "hardware/CInputPortSimulator.h"

CInputPortSimulator::CInputPortSimulator(uint8_t portType, uint8_t portIdx, uint8_t position, uint16_t chipType,
                                         uint8_t chipIdx)
    : m_portIdx(portIdx),
      m_position(position),
      m_portType(portType),
      m_chipIdx(chipIdx),
      m_chipType(chipType),
      m_videoSource(std::make_unique<CVideoSource>(portType))
{
}
