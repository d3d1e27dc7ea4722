#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/frameWrapper.h"

struct bufferevent;

// 32-byte raw-Ethernet header of FPGA command frames.
struct taSRawContextMac {
    uint8_t bytes[32] = {};
};

using tagEInterfaceSource = uint32_t;

// What lower code asks of the links to the desktop client and the boards,
// installed by the service's event loop. Until then there is no client, no
// connection of a frame, no login, the raw-Ethernet header is zeros and a
// frame sent is dropped.
class IDeviceLinks {
public:
    virtual ~IDeviceLinks() = default;
    virtual bufferevent* getTcpClientContextBev(tagEInterfaceSource source) = 0;
    // Every valid connection of that source; by default the one client.
    virtual std::vector<bufferevent*> getAllTcpClientContextBev(tagEInterfaceSource source)
    {
        bufferevent* bev = getTcpClientContextBev(source);
        return bev != nullptr ? std::vector<bufferevent*>{bev} : std::vector<bufferevent*>{};
    }
    virtual bufferevent* tcpClientOf(const _stFrameWrapper& frame) = 0;
    virtual void setTcpClientSource(bufferevent* bev, tagEInterfaceSource source) = 0;
    virtual void setTcpClientLoginVerified(const _stFrameWrapper& frame, bool verified) = 0;
    virtual bool isTcpClientLoginVerified(const _stFrameWrapper& frame) = 0;
    virtual void getRawSocketRkMac(taSRawContextMac& mac) const = 0;
    // Sends one wrapper over the link its channel type names.
    virtual void sendData(const std::shared_ptr<_stFrameWrapper>& wrapper) = 0;
    // Sends wrappers that leave together, in order; a link may join those
    // to one peer into one write. By default one by one.
    virtual void sendJoined(const std::vector<std::shared_ptr<_stFrameWrapper>>& wrappers)
    {
        for (const auto& wrapper : wrappers) {
            sendData(wrapper);
        }
    }
    // On the thread that read the frame, while it hands the frame in: the
    // TCP connection it came over stops being read at this frame, which the
    // intake keeps and hands in again when reading resumes. Null (nothing
    // paused) when the frame came over no open TCP connection.
    virtual bufferevent* pauseReading(const _stFrameWrapper&) { return nullptr; }
    // From any thread: a connection paused so is read again. One gone since
    // is left alone.
    virtual void resumeReading(bufferevent*) {}
};

namespace devicelinks {

// Null removes the links.
void install(IDeviceLinks* links);
IDeviceLinks* installed();

// The connection of the client of that source, null when none.
bufferevent* clientOf(tagEInterfaceSource source);
// Every connection of that source, empty when none.
std::vector<bufferevent*> allClientsOf(tagEInterfaceSource source);
// The TCP connection a frame came over, null for any other frame.
bufferevent* connectionOf(const _stFrameWrapper& frame);
void setSource(bufferevent* bev, tagEInterfaceSource source);
void setLoginVerified(const _stFrameWrapper& frame, bool verified);
bool isLoginVerified(const _stFrameWrapper& frame);
void rawEthernetHeader(taSRawContextMac& mac);
void sendData(const std::shared_ptr<_stFrameWrapper>& wrapper);
void sendJoined(const std::vector<std::shared_ptr<_stFrameWrapper>>& wrappers);
bufferevent* pauseReading(const _stFrameWrapper& frame);
void resumeReading(bufferevent* bev);

}  // namespace devicelinks
