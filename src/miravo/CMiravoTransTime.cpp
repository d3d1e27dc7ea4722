/*
 * Packs a calendar date and time into the record that the security data takes, and reports success
 * when SetCurrentTime returns non-zero.
 */
#include <cstdint>

#include <spdlog/spdlog.h>

#include "hardware/CDeviceSimulator.h"
#include "hardware/CSecurityData.h"
#include "miravo/CMiravoTrans.h"

bool CMiravoTrans::SetPrcTimeInfo(int year, int month, int day, int hour, int minute, int second)
{
    spdlog::info("year: {},month: {},day: {},hour: {},minute: {},second: {}", year, month, day, hour, minute, second);
    tagSCurrentTime time;
    // The year needs 16 bits, since 2000 does not fit in a byte; the other five fit in 8.
    time.year = static_cast<uint16_t>(year);
    time.month = static_cast<uint8_t>(month);
    time.day = static_cast<uint8_t>(day);
    time.hour = static_cast<uint8_t>(hour);
    time.minute = static_cast<uint8_t>(minute);
    time.second = static_cast<uint8_t>(second);
    return CDeviceSimulator::m_helper.getSecurityData()->SetCurrentTime(time, 1) != 0;
}
