#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/frameWrapper.h"

class CBaseFrame;

// Registry of frame classes by name.
class CObjectFactory {
public:
    using Creator = void* (*)(std::string className);

    static void RegisterClass(const char* className, Creator creator);
    static void* CreateObject(std::string className);
    // Names of every registered class, in order.
    static std::vector<std::string> ClassNames();

private:
    static std::map<std::string, Creator>& registry();
};

// Names the frame class of an envelope and creates its object.
class CBaseFrameFactory {
public:
    static const std::string TAG;

    static std::string frameCls(const std::shared_ptr<_stFrameWrapper>& wrapper);
    static std::shared_ptr<CBaseFrame> createFrame(std::shared_ptr<_stFrameWrapper> wrapper);
    // The object of a class named by frameCls; null when no such class is
    // registered.
    static std::shared_ptr<CBaseFrame> createFrame(const std::string& name);
};

// Declares the creator companion of a frame class and registers it before main.
#define BEXON_REGISTER_FRAME(cls)                                                                  \
    class cls##Register {                                                                          \
    public:                                                                                        \
        static void* NewInstance(std::string name) { return static_cast<CBaseFrame*>(new cls(std::move(name))); } \
    };                                                                                             \
    namespace {                                                                                    \
    const bool cls##Registered = (CObjectFactory::RegisterClass(#cls, &cls##Register::NewInstance), true); \
    }
