#include "frames/output/Frame07.h"

#include <spdlog/spdlog.h>

std::shared_ptr<CSubFrame07Base> CFrame07::subFrameFor(int detectType, int subCmd)
{
    const auto sub = static_cast<uint8_t>(subCmd);
    switch (detectType) {
    case 0xFF:
        return nullptr;
    case 0x09:
        return std::make_shared<CSubFrame0709>(sub);
    case 0x0A:
        return std::make_shared<CSubFrame070a>();
    case 0x0B:
        return std::make_shared<CSubFrame070b>(sub);
    case 0x0D:
        return std::make_shared<CSubFrame070d>();
    case 0x0E:
        return std::make_shared<CSubFrame070e>();
    case 0x0F:
        return std::make_shared<CSubFrame070f>(sub);
    default:
        spdlog::warn("detectRcvCard header byte unrecognize! {}", detectType);
        return nullptr;
    }
}

int CFrame07::serialze(std::vector<uint8_t>& out) const
{
    const size_t start = out.size();
    CLeWriter w(out);
    w.u8(frameType);
    w.u16(second);
    w.u16(third);
    w.u8(fourth);
    w.u8(fifth);
    w.u8(sixth);
    if (raw.size() > kMaxRawBytes) {
        out.insert(out.end(), raw.begin(), raw.begin() + kMaxRawBytes);
    } else {
        w.bytes(raw);
    }
    if (subFrame) {
        subFrame->write(w);
    }
    w.u32(trailer);
    return static_cast<int>(out.size() - start);
}
