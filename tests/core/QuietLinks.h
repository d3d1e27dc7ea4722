#pragma once

#include "core/DeviceLinks.h"

// Links that have no client, no login and send nothing: a base for test
// links that override only what they watch.
class CQuietLinks : public IDeviceLinks {
public:
    bufferevent* getTcpClientContextBev(tagEInterfaceSource) override { return nullptr; }
    bufferevent* tcpClientOf(const _stFrameWrapper&) override { return nullptr; }
    void setTcpClientSource(bufferevent*, tagEInterfaceSource) override {}
    void setTcpClientLoginVerified(const _stFrameWrapper&, bool) override {}
    bool isTcpClientLoginVerified(const _stFrameWrapper&) override { return false; }
    void getRawSocketRkMac(taSRawContextMac&) const override {}
    void sendData(const std::shared_ptr<_stFrameWrapper>&) override {}
};
