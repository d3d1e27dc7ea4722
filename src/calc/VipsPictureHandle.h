#pragma once
// Picture handle that packs decoded RGB rows into the FPGA pixel formats on
// row workers.

#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "calc/AbsPictureHandle.h"

class CVipsPictureHandle : public CAbsPictureHandle {
public:
    static constexpr int kWorkerCount = 8;

    CVipsPictureHandle() = default;
    ~CVipsPictureHandle() override = default;

    bool ScaleProcess(const std::string& sourcePath, const std::string& targetPath,
                      const int& width, const int& height) override;
    uint8_t* GetPicData(const std::string& path) override;
    int GetPictureWidth(const std::string& path) override;
    int GetPictureHeight(const std::string& path) override;
    bool ReleasePicImage() override;
    bool MultiThreadingReadPicData(uint8_t* source, uint32_t width, uint32_t height,
                                   uint8_t* destination, uint8_t mode) override;

    // Packs rows firstRow .. endRow - 1, numbering destination pixels from firstPixel.
    bool MultiThreadingReadPicData(uint8_t* source, uint32_t width, uint32_t firstPixel,
                                   uint32_t firstRow, uint32_t endRow, uint8_t* destination,
                                   uint8_t mode);

    // Bytes per destination pixel of a mode; 0 for an unknown mode.
    static int BytesPerPixel(uint8_t mode);

protected:
    // Starts one row worker; false when the thread cannot be started.
    virtual bool StartWorker(std::thread& thread, std::function<void()> job);
};
