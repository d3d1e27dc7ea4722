#pragma once
// Picture handle interface: decoding, scaling and packing of pictures for the FPGA.

#include <cstdint>
#include <string>

class CAbsPictureHandle {
public:
    virtual ~CAbsPictureHandle() = default;

    virtual bool ScaleProcess(const std::string& sourcePath, const std::string& targetPath,
                              const int& width, const int& height) = 0;
    virtual uint8_t* GetPicData(const std::string& path) = 0;
    virtual int GetPictureWidth(const std::string& path) = 0;
    virtual int GetPictureHeight(const std::string& path) = 0;
    virtual bool ReleasePicImage() = 0;
    // Packs a whole picture of 8-bit RGB pixels into the pixel format of mode
    // (0: 3 bytes, 1: 10-bit in 4 bytes, 2: 12-bit in 5 bytes).
    virtual bool MultiThreadingReadPicData(uint8_t* source, uint32_t width, uint32_t height,
                                           uint8_t* destination, uint8_t mode) = 0;
};
