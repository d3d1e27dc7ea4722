/*
 * Builds an input port together with the video source it owns, and maps the port's type code to
 * the largest EDID size.
 */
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

// Both outputs are overwritten on every path; a type outside the listed cases, such as the default
// 0, gives 0 x 0.
void CInputPortSimulator::GetInportMaxEDIDSize(uint32_t& width, uint32_t& height) const
{
    switch (m_portType) {
    case 17:
    case 32:
        width = 3840;
        height = 2160;
        break;
    case 18:
        width = 1920;
        height = 1080;
        break;
    case 33:
    case 35:
        width = 7680;
        height = 4320;
        break;
    case 34:
    case 36:
        width = 4096;
        height = 2160;
        break;
    default:
        width = 0;
        height = 0;
        break;
    }
}
