#pragma once

#include <cstdint>

// Serial ports of the processor board; index 4 is the front panel.
class CUsart {
public:
    static constexpr int kPortCount = 5;
    static constexpr int kFrontPanelIndex = 4;
    static constexpr uint16_t kMaxFrame = 10240;

    static CUsart* getInstance();

    void FrontUartInit();
    int GetFrontPanelUsartFd() const { return m_usartFd[kFrontPanelIndex]; }
    int UartCmdParsing(int portIndex);
    void SendDataToUart(int fd, const uint8_t* data, uint16_t length);
    void UsartInit(uint8_t index, uint32_t baud);

    CUsart(const CUsart&) = delete;
    CUsart& operator=(const CUsart&) = delete;

private:
    CUsart();

    int m_usartFd[kPortCount] = {};
    char m_usartName[kPortCount][20] = {};
};
