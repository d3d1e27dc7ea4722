#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/frameWrapper.h"

struct event;
struct event_base;
struct evconnlistener;
struct bufferevent;
class CUdpServer;

// 32-byte raw-Ethernet header of FPGA command frames.
struct taSRawContextMac {
    uint8_t bytes[32] = {};
};

// One accepted TCP connection.
struct tagSTcpClientContext {
    bufferevent* bev = nullptr;
    uint32_t interfaceSource = 0xFF;
    std::string ip;
    uint16_t port = 0;
    bool bValid = false;
};

// Network front end of the service and owner of the main event loop.
class CLibevent {
public:
    static CLibevent* getInstance();

    void run(uint16_t tcpPort, uint32_t udpPort);
    void sendData(const std::shared_ptr<_stFrameWrapper>& wrapper);
    void sendDataToHost(const std::shared_ptr<_stFrameWrapper>& wrapper);
    void sendDataToFrontPanel(const std::shared_ptr<_stFrameWrapper>& wrapper);
    void sendDataToFPGA(const std::shared_ptr<_stFrameWrapper>& wrapper);

    int32_t getUDPPort() const { return m_udpPort; }
    int32_t getTcpPort() const { return m_tcpPort; }
    event* getTimeContext() const { return m_timerEvent; }

    void createTcp(uint16_t port, event_base* base);
    void destroyTcp();
    void createDelayInit(event_base* base);
    void destroyDelayInit();
    void createTimer(event_base* base);
    void destroyTimer();
    void createSPISignal(event_base* base);
    void destroySPISignal();
    void createFrontUart(event_base* base);
    void destroyFrontUart();
    void createRaw(event_base* base);
    void destroyRaw();
    void createUdpDiscover();
    void destroyUdpDiscover();
    void createNetlink() {}
    void destroyNetlink() {}
    void delayInit();
    int createUdpSocket(uint16_t port);

    tagSTcpClientContext* getTcpClientContext(bufferevent* bev);
    void clearTcpClientContext();

    // Event callbacks.
    void onDelayInit();
    void onTestFileTimer();

    CLibevent(const CLibevent&) = delete;
    CLibevent& operator=(const CLibevent&) = delete;

private:
    CLibevent();
    ~CLibevent();

    class CGarbo {
    public:
        ~CGarbo();
    };
    static CGarbo m_garbo;
    static CLibevent* m_pInstance;

    int m_rawSocket = -1;
    event* m_rawEvent = nullptr;
    taSRawContextMac m_rawContextMac;
    event* m_timerEvent = nullptr;
    event* m_delayInitEvent = nullptr;
    event* m_spiSignalEvent = nullptr;
    int m_frontUartFd = -1;
    event* m_frontUartEvent = nullptr;
    evconnlistener* m_listener = nullptr;
    event* m_signalEvent = nullptr;
    int32_t m_tcpPort = 0;
    int32_t m_udpPort = 0;
    bool m_bDelayInit = false;
    std::mutex m_mutex;
    std::map<bufferevent*, tagSTcpClientContext*> m_tcpClientsContext;
    CUdpServer* m_udpServer = nullptr;
    std::string m_className;
    event_base* m_base = nullptr;
};
