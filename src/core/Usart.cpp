#include "core/Usart.h"

#include <unistd.h>

#include <cstring>

#include <spdlog/spdlog.h>

#include "platform/Platform.h"

CUsart* CUsart::getInstance()
{
    static CUsart instance;
    return &instance;
}

CUsart::CUsart()
{
    std::strncpy(m_usartName[kFrontPanelIndex], "/dev/ttyS4", sizeof(m_usartName[kFrontPanelIndex]) - 1);
    FrontUartInit();
}

void CUsart::FrontUartInit()
{
    // The front panel's line is not opened; its descriptor stays 0.
    spdlog::info("FrontUartInit\n");
}

int CUsart::UartCmdParsing(int) { return 0; }

void CUsart::SendDataToUart(int fd, const uint8_t* data, uint16_t length)
{
    if (data == nullptr || length > kMaxFrame) {
        return;
    }
    bool known = false;
    for (int port : m_usartFd) {
        if (port >= 1 && port == fd) {
            known = true;
            break;
        }
    }
    if (!known) {
        spdlog::error("SendDataToUart failed with invalid fd: {}", fd);
        return;
    }
    [[maybe_unused]] ssize_t written = ::write(fd, data, length);
}

void CUsart::UsartInit(uint8_t index, uint32_t baud)
{
    if (index >= kPortCount) {
        return;
    }
    int fd = platform::OpenSerial(m_usartName[index]);
    m_usartFd[index] = fd;
    if (fd < 0) {
        spdlog::info("open usart port {} fail\n", index);
        return;
    }
    platform::ConfigureSerial(fd, baud);
    spdlog::info("open serial port done,fd={} com={}", fd, index);
}
