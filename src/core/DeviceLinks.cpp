#include "core/DeviceLinks.h"

#include <atomic>

namespace devicelinks {

namespace {
std::atomic<IDeviceLinks*> g_links{nullptr};
}

void install(IDeviceLinks* links) { g_links = links; }

IDeviceLinks* installed() { return g_links.load(); }

bufferevent* clientOf(tagEInterfaceSource source)
{
    IDeviceLinks* links = g_links.load();
    return links != nullptr ? links->getTcpClientContextBev(source) : nullptr;
}

std::vector<bufferevent*> allClientsOf(tagEInterfaceSource source)
{
    IDeviceLinks* links = g_links.load();
    return links != nullptr ? links->getAllTcpClientContextBev(source) : std::vector<bufferevent*>{};
}

bufferevent* connectionOf(const _stFrameWrapper& frame)
{
    IDeviceLinks* links = g_links.load();
    return links != nullptr ? links->tcpClientOf(frame) : nullptr;
}

void setSource(bufferevent* bev, tagEInterfaceSource source)
{
    if (IDeviceLinks* links = g_links.load()) {
        links->setTcpClientSource(bev, source);
    }
}

void setLoginVerified(const _stFrameWrapper& frame, bool verified)
{
    if (IDeviceLinks* links = g_links.load()) {
        links->setTcpClientLoginVerified(frame, verified);
    }
}

bool isLoginVerified(const _stFrameWrapper& frame)
{
    IDeviceLinks* links = g_links.load();
    return links != nullptr && links->isTcpClientLoginVerified(frame);
}

void rawEthernetHeader(taSRawContextMac& mac)
{
    if (IDeviceLinks* links = g_links.load()) {
        links->getRawSocketRkMac(mac);
    } else {
        mac = taSRawContextMac{};
    }
}

void sendData(const std::shared_ptr<_stFrameWrapper>& wrapper)
{
    if (IDeviceLinks* links = g_links.load()) {
        links->sendData(wrapper);
    }
}

void sendJoined(const std::vector<std::shared_ptr<_stFrameWrapper>>& wrappers)
{
    if (IDeviceLinks* links = g_links.load()) {
        links->sendJoined(wrappers);
    }
}

bufferevent* pauseReading(const _stFrameWrapper& frame)
{
    IDeviceLinks* links = g_links.load();
    return links != nullptr ? links->pauseReading(frame) : nullptr;
}

void resumeReading(bufferevent* bev)
{
    if (IDeviceLinks* links = g_links.load()) {
        links->resumeReading(bev);
    }
}

}  // namespace devicelinks
