#include "service/libevent.h"

#include <csignal>
#include <cstring>

#include <event2/event.h>

#include <spdlog/spdlog.h>

#include "service/BoardFrameTap.h"
#include "service/CenterManager.h"
#include "service/DataManager.h"
#include "core/Spi.h"
#include "core/Usart.h"
#include "platform/FpgaLink.h"
#include "platform/Platform.h"

namespace {

void spiSignalCallBack(evutil_socket_t, short, void* arg)
{
    spdlog::debug("SPISignalCallBack thread id : {}\n", static_cast<unsigned long>(pthread_self()));
    auto wrapper = std::make_shared<_stFrameWrapper>();
    if (static_cast<CSpi*>(arg)->FpgaExtiInterupthandler(*wrapper) != 0) {
        CCenterManager::getInstance()->getDataManager()->setInputFrame(wrapper);
    }
}

void uartCallBack(evutil_socket_t, short, void* arg)
{
    spdlog::debug("UartCallBack thread id : {}\n", static_cast<unsigned long>(pthread_self()));
    static_cast<CUsart*>(arg)->UartCmdParsing(CUsart::kFrontPanelIndex);
}

void rawReadCallback(evutil_socket_t, short, void* arg) { static_cast<CLibevent*>(arg)->onRawReadable(); }

} // namespace

void CLibevent::createSPISignal(event_base* base)
{
    m_spiSignalEvent = evsignal_new(base, SIGIO, spiSignalCallBack, CSpi::getInstance());
    if (m_spiSignalEvent == nullptr || event_add(m_spiSignalEvent, nullptr) < 0) {
        spdlog::error("Could not create/add a spi fpga signal event !\n");
    }
}

void CLibevent::destroySPISignal()
{
    if (m_spiSignalEvent != nullptr) {
        event_free(m_spiSignalEvent);
        m_spiSignalEvent = nullptr;
    }
}

void CLibevent::createFrontUart(event_base* base)
{
    m_frontUartFd = CUsart::getInstance()->GetFrontPanelUsartFd();
    // Descriptor 0 means the line is not open (it would be standard input).
    if (m_frontUartFd > 0) {
        m_frontUartEvent = event_new(base, m_frontUartFd, EV_READ | EV_PERSIST, uartCallBack, CUsart::getInstance());
        if (m_frontUartEvent != nullptr) {
            event_add(m_frontUartEvent, nullptr);
        }
    }
}

void CLibevent::destroyFrontUart()
{
    if (m_frontUartEvent != nullptr) {
        event_free(m_frontUartEvent);
        m_frontUartEvent = nullptr;
    }
    if (m_frontUartFd > 0) {
        platform::CloseDevice(m_frontUartFd);
    }
}

void CLibevent::createRaw(event_base* base)
{
    m_rawSocket = -1;
    // No event on an unopened socket.
    if (m_rawSocket >= 0) {
        m_rawEvent = event_new(base, m_rawSocket, EV_READ | EV_PERSIST, rawReadCallback, this);
        if (m_rawEvent != nullptr) {
            event_add(m_rawEvent, nullptr);
        }
    }
    static const uint8_t header[14] = {0x30, 0x22, 0x33, 0x44, 0x55, 0x66, 0x40, 0x22, 0x33, 0x44, 0x55, 0x66,
                                       0x0A, 0x00};
    std::memset(m_rawContextMac.bytes, 0, sizeof(m_rawContextMac.bytes));
    std::memcpy(m_rawContextMac.bytes, header, sizeof(header));
}

void CLibevent::destroyRaw()
{
    if (m_rawEvent != nullptr) {
        event_free(m_rawEvent);
        m_rawEvent = nullptr;
    }
    if (m_rawSocket >= 0) {
        platform::CloseDevice(m_rawSocket);
    }
    m_rawSocket = -1;
}

int CLibevent::createRawSocket(const std::string& interfaceName) { return platform::OpenRawSocket(interfaceName); }

void CLibevent::getRawSocketRkMac(taSRawContextMac& mac) const { mac = m_rawContextMac; }

std::shared_ptr<_stFrameWrapper> CLibevent::rawDatagramToFrame(const uint8_t* data, int64_t len,
                                                              const uint8_t peer[16]) const
{
    if (data == nullptr || len <= 32 || std::memcmp(data, m_rawContextMac.bytes + 6, 6) != 0) {
        return nullptr;
    }
    auto wrapper = std::make_shared<_stFrameWrapper>();
    wrapper->fd = m_rawSocket;
    std::memcpy(wrapper->peer, peer, sizeof(wrapper->peer));
    wrapper->channelType = FrameChannelType_FTA_LAN;
    wrapper->setData(data + 32, len - 32);
    return wrapper;
}

void CLibevent::onRawReadable()
{
    static uint8_t buffer[1536];
    spdlog::debug("rawReadCallback thread id : {}\n", static_cast<unsigned long>(pthread_self()));
    sockaddr_storage from{};
    socklen_t fromLen = sizeof(from);
    ssize_t len = ::recvfrom(m_rawSocket, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
    if (len <= 0) {
        spdlog::error("rawReadCallback error:{},{}\n", std::strerror(errno), errno);
        return;
    }
    spdlog::debug("rawReadCallback rcv: len={}", len);
    uint8_t peer[16] = {};
    std::memcpy(peer, &from, sizeof(peer));
    if (auto wrapper = rawDatagramToFrame(buffer, len, peer)) {
        CCenterManager::getInstance()->getDataManager()->setInputFrame(wrapper);
    }
}

namespace {

// The link record of one wrapper.
platform::SFpgaLinkFrame linkFrameOf(platform::EFpgaLink link, const _stFrameWrapper& wrapper)
{
    platform::SFpgaLinkFrame frame;
    frame.link = link;
    frame.channelType = wrapper.channelType;
    frame.controlType = wrapper.controlType;
    frame.slot = wrapper.slot;
    frame.boardType = wrapper.boardType;
    frame.interval = wrapper.interval;
    frame.sequence = wrapper.tm;
    frame.time = wrapper.time;
    frame.fd = wrapper.fd;
    if (wrapper.data != nullptr && wrapper.bufferSize > 0) {
        frame.bytes.assign(wrapper.data, wrapper.data + wrapper.bufferSize);
    }
    return frame;
}

} // namespace

void CLibevent::sendDataToFrontPanel(const std::shared_ptr<_stFrameWrapper>& wrapper)
{
    spdlog::debug("CLibevent/sendDataToFrontPanel {}", wrapper->toString());
    if (wrapper->channelType == FrameChannelType_FATA_RS232 || wrapper->channelType == FrameChannelType_ATFA_RS232) {
        platform::SendFpgaLinkFrame(linkFrameOf(platform::EFpgaLink::FrontPanel, *wrapper));
    }
    if (wrapper->fd == m_frontUartFd) {
        CUsart::getInstance()->SendDataToUart(m_frontUartFd, wrapper->data, static_cast<uint16_t>(wrapper->bufferSize));
    }
}

void CLibevent::sendDataToFPGA(const std::shared_ptr<_stFrameWrapper>& wrapper)
{
    spdlog::debug("CLibevent/sendDataToFPGA {}", wrapper->toString());
    const bool spi = wrapper->channelType == FrameChannelType_ATF_SPI;
    if (spi || wrapper->channelType == FrameChannelType_ATF_LAN) {
        CBoardFrameTap::instance().record(spi ? "spi" : "lan", wrapper->debug, wrapper->slot, wrapper->boardType,
                                          wrapper->data, wrapper->data == nullptr || wrapper->bufferSize <= 0 ? 0 : static_cast<size_t>(wrapper->bufferSize));
    }
    if (spi) {
        platform::SendFpgaLinkFrame(linkFrameOf(platform::EFpgaLink::Spi, *wrapper));
        CSpi::getInstance()->SendDataToFpga(wrapper->data, static_cast<uint16_t>(wrapper->bufferSize));
    } else if (wrapper->channelType == FrameChannelType_ATF_LAN) {
        platform::SendFpgaLinkFrame(linkFrameOf(platform::EFpgaLink::Lan, *wrapper));
    }
}
