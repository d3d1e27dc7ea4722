#include "core/frameFactory.h"

#include <cstdio>

#include <spdlog/spdlog.h>

#include "core/baseFrame.h"

const std::string CBaseFrameFactory::TAG = "CBaseFrameFactory";

std::map<std::string, CObjectFactory::Creator>& CObjectFactory::registry()
{
    static std::map<std::string, Creator> classes;
    return classes;
}

void CObjectFactory::RegisterClass(const char* className, Creator creator)
{
    if (className == nullptr || creator == nullptr) {
        return;
    }
    registry()[className] = creator;
}

void* CObjectFactory::CreateObject(std::string className)
{
    auto& classes = registry();
    auto it = classes.find(className);
    if (it == classes.end()) {
        return nullptr;
    }
    return it->second(std::move(className));
}

std::vector<std::string> CObjectFactory::ClassNames()
{
    std::vector<std::string> names;
    for (const auto& entry : registry()) {
        names.push_back(entry.first);
    }
    return names;
}

std::string CBaseFrameFactory::frameCls(const std::shared_ptr<_stFrameWrapper>& wrapper)
{
    if (!wrapper) {
        return {};
    }
    char name[64];
    switch (wrapper->channelType) {
    case FrameChannelType_HTA_LAN:
    case FrameChannelType_HTA_USB:
    case FrameChannelType_HTA_RS232:
    case FrameChannelType_FATA_RS232:
        if (wrapper->data == nullptr || wrapper->bufferSize < 3) {
            spdlog::warn("{}/{} host frame of {} bytes is too short", TAG, "frameCls", wrapper->bufferSize);
            return {};
        }
        std::snprintf(name, sizeof(name), "CHostToArmFrame%02x%02x%02x", wrapper->data[1], wrapper->data[0],
                      wrapper->data[2]);
        return name;
    case FrameChannelType_FTA_SPI:
    case FrameChannelType_FTA_LAN:
        if (wrapper->data == nullptr || wrapper->bufferSize < 17) {
            spdlog::warn("{}/{} fpga frame of {} bytes is too short", TAG, "frameCls", wrapper->bufferSize);
            return {};
        }
        std::snprintf(name, sizeof(name), "CFpgaToArmFrame%02x", wrapper->data[16]);
        return name;
    default:
        spdlog::warn("Unknown FrameType, simulator ??");
        return {};
    }
}

std::shared_ptr<CBaseFrame> CBaseFrameFactory::createFrame(std::shared_ptr<_stFrameWrapper> wrapper)
{
    return createFrame(frameCls(wrapper));
}

std::shared_ptr<CBaseFrame> CBaseFrameFactory::createFrame(const std::string& name)
{
    spdlog::debug("{}/{}: {}", TAG, "createFrame", name);
    if (name.empty()) {
        return {};
    }
    return std::shared_ptr<CBaseFrame>(static_cast<CBaseFrame*>(CObjectFactory::CreateObject(name)));
}
