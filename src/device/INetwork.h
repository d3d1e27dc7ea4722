/*
 * Abstract access to video network settings: bit depth, delay, genlock, frame rate and
 * multiplexing, shutter sync, latency, virtual pixels and 3D. Settings with several fields travel
 * as whole records, while the multiplexing images are handled apart from their record, by index.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device/CNetwork.h"

// Video network and sync settings of the current project.
class INetwork {
public:
    virtual bool SetVideoNetworkBitDepth(ENetworkBitDepth depth) = 0;
    virtual ENetworkBitDepth GetVideoNetworkBitDepth() = 0;
    virtual bool SetAdditionalVideoDelay(int delay) = 0;
    virtual int GetAdditionalVideoDelay() = 0;
    virtual bool SetGenlockSource(SGenlockSource source) = 0;
    virtual SGenlockSource GetGenlockSource() = 0;
    virtual bool SetGenLockFrameMulti(int multi) = 0;
    virtual int GetGenLockFrameMulti() = 0;
    virtual bool SetPhaseOffset(SPhaseOffset offset) = 0;
    virtual SPhaseOffset GetPhaseOffset() = 0;
    virtual bool SetFramerateMultiplication(SFrameMultiInfo info) = 0;
    virtual SFrameMultiInfo GetFramerateMultiplication() = 0;
    virtual bool SetFrameMultiplexing(SFrameMultiplexing info) = 0;
    virtual SFrameMultiplexing GetFrameMultiplexing() = 0;
    // Data and length go together, so an image may contain zero bytes.
    virtual bool SetFrameMultiplexingImage(int index, const char* data, unsigned long long length) = 0;
    // The string serves as a byte container; use its size, because a C string function would stop
    // at the first zero byte.
    virtual std::string GetFrameImageBuff(int index) = 0;
    // The pointer carries no size; ask GetFrameImageLength with the same index before reading from
    // it.
    virtual const char* GetFrameImage(int index) = 0;
    virtual unsigned long long GetFrameImageLength(int index) = 0;
    virtual std::vector<std::string> GetFrameImageMd5() = 0;
    virtual bool SetShuttersync(SShuttersync sync) = 0;
    virtual SShuttersync GetShuttersync() = 0;
    virtual bool SetLowLatency(bool on) = 0;
    virtual bool GetLowLatency() = 0;
    virtual bool SetVirtualPixels(SVirtualPixels pixels) = 0;
    virtual SVirtualPixels GetVirtualPixels() = 0;
    virtual bool Set3DInfo(S3DInfo info) = 0;
    virtual S3DInfo Get3DInfo() = 0;

protected:
    ~INetwork() = default;
};
