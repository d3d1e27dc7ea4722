#include <algorithm>

#include <spdlog/spdlog.h>

#include "hardware/CDeviceSimulator.h"

namespace {
CDeviceSimulator* model()
{
    return CDeviceSimulator::getInstance();
}

// Distinct board types of the boards, in list order of their first board.
template <typename Board>
std::vector<uint8_t> distinctTypes(const std::vector<std::shared_ptr<Board>>& boards)
{
    std::vector<uint8_t> types;
    for (const auto& board : boards) {
        if (std::find(types.begin(), types.end(), board->GetBoardType()) == types.end()) {
            types.push_back(board->GetBoardType());
        }
    }
    return types;
}

// The first present output board with (or without) next-level ports.
std::shared_ptr<COutputBoardSimulator> firstOutputBoard(bool withNextLevel)
{
    for (const auto& board : model()->getOutputBoardSimulators(1)) {
        if (board->isWithNextLevelPort() == withNextLevel) {
            return board;
        }
    }
    return nullptr;
}
}  // namespace

std::vector<std::shared_ptr<CBaseBoard>> CDeviceSimulatorHelper::getBoards() const
{
    return model()->getSubBoardSimulators(0);
}

std::vector<std::shared_ptr<CBaseBoard>> CDeviceSimulatorHelper::getBoards(tagEBoardSET boardSet) const
{
    std::vector<std::shared_ptr<CBaseBoard>> boards;
    for (const auto& board : model()->getSubBoardSimulators(1)) {
        if (board->getBoardSet() == boardSet) {
            boards.push_back(board);
        }
    }
    if (boards.size() > getAssertBoardCnt(boardSet)) {
        spdlog::error("实际板卡数量与预设板卡数量不符{}", boards.size());
    }
    return boards;
}

std::shared_ptr<CBaseBoard> CDeviceSimulatorHelper::getBoard(uint16_t slot, uint8_t boardType) const
{
    return model()->getSubBoardSimulator(slot, boardType, 1);
}

uint32_t CDeviceSimulatorHelper::getAssertBoardCnt(tagEBoardSET boardSet) const
{
    switch (boardSet) {
    case EBoardSet_MainBoard:
    case EBoardSet_BackBoard:
    case EBoardSet_FrontBoard:
    case EBoardSet_PreviewOutBoard:
        return 1;
    case EBoardSet_VideoInputBoard:
        return 6;
    case EBoardSet_VideoOutputBoard:
        return 2;
    default:
        spdlog::warn("Assert Board Count: {}", 0);
        return 0;
    }
}

tagSBoardCntAndSlot CDeviceSimulatorHelper::getBoardCntAndSlot() const
{
    std::shared_ptr<const CBackBoardSimulator> back = model()->getBackBoardSimulator(1);
    return back != nullptr ? back->getBoardCntAndSlot() : tagSBoardCntAndSlot{};
}

std::vector<tagSEachBoardTypeAndIdx> CDeviceSimulatorHelper::GetBoardsIncludeInValid() const
{
    std::vector<tagSEachBoardTypeAndIdx> positions = {
        {EBoardSet_MainBoard, 0, 240, 240, 0},
        {EBoardSet_FrontBoard, 0, 248, 248, 0},
        {EBoardSet_BackBoard, 0, 241, 241, 0},
    };
    const tagSBoardCntAndSlot ranges = getBoardCntAndSlot();
    auto addRange = [&positions](uint16_t start, uint16_t end, tagEBoardSET boardSet) {
        const uint32_t last = std::min<uint32_t>(end, 255);
        for (uint32_t slot = start & 0xFF; slot <= last; ++slot) {
            positions.push_back({static_cast<uint8_t>(boardSet), 0, static_cast<uint16_t>(slot), 0, 0});
        }
    };
    addRange(ranges.inputSlotStart, ranges.inputSlotEnd, EBoardSet_VideoInputBoard);
    addRange(ranges.outputSlotStart, ranges.outputSlotEnd, EBoardSet_VideoOutputBoard);
    for (const auto& board : getBoards()) {
        auto position = std::find_if(positions.begin(), positions.end(), [&board](const tagSEachBoardTypeAndIdx& p) {
            return p.slot == board->GetSlot();
        });
        if (position != positions.end()) {
            *position = {static_cast<uint8_t>(board->getBoardSet()), static_cast<uint8_t>(board->isBoardValid() ? 1 : 0),
                         board->GetSlot(), board->GetBoardType(), 0};
        }
    }
    return positions;
}

std::vector<uint8_t> CDeviceSimulatorHelper::getInputBoardTypes() const
{
    return distinctTypes(model()->getInputBoardSimulators(1));
}

std::vector<uint8_t> CDeviceSimulatorHelper::getOutputBoardTypes() const
{
    return distinctTypes(model()->getOutputBoardSimulators(1));
}

std::vector<std::shared_ptr<COutputBoardSimulator>> CDeviceSimulatorHelper::getOutputBoardTypesSimulators() const
{
    std::vector<std::shared_ptr<COutputBoardSimulator>> firsts;
    for (const auto& board : model()->getOutputBoardSimulators(1)) {
        const bool seen = std::any_of(firsts.begin(), firsts.end(), [&board](const auto& b) {
            return b->GetBoardType() == board->GetBoardType();
        });
        if (!seen) {
            firsts.push_back(board);
        }
    }
    return firsts;
}

uint8_t CDeviceSimulatorHelper::getFiberCntOfFiberBoard() const
{
    const auto board = firstOutputBoard(true);
    return board != nullptr ? board->getFiberCntOfFiberBoard() : 0;
}

uint8_t CDeviceSimulatorHelper::getNetportCntOfFiberPort() const
{
    const auto board = firstOutputBoard(true);
    return board != nullptr ? board->getNetportCntOfFiberPort() : 0;
}

uint8_t CDeviceSimulatorHelper::getNetportCntOfNetportBoard() const
{
    const auto board = firstOutputBoard(false);
    return board != nullptr ? board->getNetportCntOfNetportBoard() : 0;
}

std::array<uint32_t, 8> CDeviceSimulatorHelper::getOutputPortCntInfo() const
{
    const uint32_t b = getBoardCntAndSlot().outputBoardCnt;
    const uint32_t f = getFiberCntOfFiberBoard();
    const uint32_t n = getNetportCntOfFiberPort();
    const uint32_t p = getNetportCntOfNetportBoard();
    const uint32_t perBoard = f > 0 ? f * n : p;
    const uint32_t device = b * perBoard;
    const uint32_t typed = (GetOutputType() & 0x01) != 0 ? b * 4 : device;
    return {device, device, device, 0, f > 0 ? b * f : 0, perBoard, perBoard, typed};
}

uint8_t CDeviceSimulatorHelper::getMaxLayerCnt() const
{
    std::shared_ptr<const CMainBoardSimulator> main = model()->getMainBoardSimulator(1);
    return main != nullptr ? main->getMaxLayerCnt() : 0;
}

int CDeviceSimulatorHelper::GetOutputType() const
{
    std::shared_ptr<const CMainBoardSimulator> main = model()->getMainBoardSimulator(1);
    return main != nullptr ? main->GetOutputType() : 0;
}

int CDeviceSimulatorHelper::getRkChipTemperature() const
{
    std::shared_ptr<const CMainBoardSimulator> main = model()->getMainBoardSimulator(1);
    return main != nullptr ? main->GetRkChipTemperature() : 0;
}

void CDeviceSimulatorHelper::CreateOutputGroup()
{
    m_outputGroups.push_back(std::make_shared<COutputGroup>(0));
}

void CDeviceSimulatorHelper::ClearOutputGroupVector()
{
    m_outputGroups.clear();
}

std::shared_ptr<COutputGroup> CDeviceSimulatorHelper::outputGroup(uint8_t group) const
{
    return group < m_outputGroups.size() ? m_outputGroups[group] : nullptr;
}

uint16_t CDeviceSimulatorHelper::takeFlashInterval()
{
    if (m_flashIntervals.empty()) {
        return 0;
    }
    const uint16_t interval = m_flashIntervals.front();
    m_flashIntervals.pop_front();
    return interval;
}

std::shared_ptr<COutputGroup> CDeviceSimulatorHelper::currentOutputGroup() const
{
    return outputGroup(m_curOutputGroupIdx);
}

template <typename Record>
bool CDeviceSimulatorHelper::copyFromGroup(uint8_t group, Record& out, Record (COutputGroup::*get)() const) const
{
    std::shared_ptr<COutputGroup> og = outputGroup(group);
    if (og == nullptr) {
        return false;
    }
    out = (*og.*get)();
    return true;
}

bool CDeviceSimulatorHelper::applies3D(const COutputGroup& group) const
{
    return m_basicData.GetFreqMultInfo().frameRemapping3DEnable != 0 && group.GetOG3DInfo().enable != 0;
}

bool CDeviceSimulatorHelper::GetOGLogoInfo(uint8_t group, tagSOGLogoInfo& out) const
{
    return copyFromGroup(group, out, &COutputGroup::GetOGLogoInfo);
}

bool CDeviceSimulatorHelper::GetOGSubtitleInfo(uint8_t group, tagSOGSubtitleInfo& out) const
{
    return copyFromGroup(group, out, &COutputGroup::GetOGSubtitleInfo);
}

bool CDeviceSimulatorHelper::GetLayerInfoToFpga(uint8_t group, uint8_t layer, tagSOGLayerInfoData& out) const
{
    std::shared_ptr<COutputGroup> og = outputGroup(group);
    if (og == nullptr) {
        return false;
    }
    return (applies3D(*og) ? og->GetOG3DLayerInfo(layer, out) : og->GetOGLayerInfo(layer, out)) != 0;
}

std::vector<tagSOGLayerInfoData> CDeviceSimulatorHelper::GetLayerInfosToFpga(uint8_t group) const
{
    std::shared_ptr<COutputGroup> og = outputGroup(group);
    if (og == nullptr) {
        return {};
    }
    return applies3D(*og) ? og->GetOG3DLayersInfo() : og->GetOGLayersInfo();
}

int CDeviceSimulatorHelper::GetLayerVibVideoClipInfoToFpga(uint8_t group, uint8_t layer,
                                                           tagSVibVideoMultiClip& out) const
{
    std::shared_ptr<COutputGroup> og = outputGroup(group);
    if (og == nullptr) {
        return 0;
    }
    if (applies3D(*og)) {
        return og->GetOG3DLayerVibVideoClipInfo(layer, out);
    }
    tagSOGLayerInfoData record;
    if (og->GetOGLayerInfo(layer, record) == 0) {
        return 0;
    }
    std::shared_ptr<CInputPortSimulator> port =
        model()->getInputPortSimulator(record.video.slot, record.video.boardType, record.video.videoIdx, 1);
    if (port == nullptr || port->getVideoSource() == nullptr) {
        return 0;
    }
    return port->getVideoSource()->GetVideoMultiClipAutoScaleByClipId(record.video.clipId, out);
}

tagSOG3DRightEyeOffset CDeviceSimulatorHelper::Get3DRightEyeOffsetByPort(uint8_t group, uint8_t port) const
{
    std::shared_ptr<COutputGroup> og = outputGroup(group);
    const std::shared_ptr<COutputPortSimulator> outputPort =
        og != nullptr ? model()->getOutputPortSimulator(port, 1) : nullptr;
    if (outputPort == nullptr) {
        return {};
    }
    const std::vector<tagSOG3DRightEyeOffset> offsets = og->GetOG3DRightEyeOffset();
    if (offsets.empty()) {
        return {};
    }
    if (og->GetOG3DModeLayer() == 1) {
        return offsets.front();
    }
    const tagSFobOrNobOutputPortArea area = outputPort->GetFobOrNobOutputPortArea();
    if (area.width == 0 || area.height == 0) {
        return {};
    }
    // Strict overlap on all four sides, without overflow of x + width.
    auto overlaps = [&area](const tagSOGLayerInfo& w) {
        return uint64_t{area.x} < uint64_t{w.x} + w.width && uint64_t{w.x} < uint64_t{area.x} + area.width &&
               uint64_t{area.y} < uint64_t{w.y} + w.height && uint64_t{w.y} < uint64_t{area.y} + area.height;
    };
    const std::vector<tagSOGLayerInfoData> layers = og->GetOGLayersInfo();
    for (size_t k = 0; k < layers.size(); ++k) {
        if (overlaps(layers[k].info)) {
            return k < offsets.size() ? offsets[k] : tagSOG3DRightEyeOffset{};
        }
    }
    return {};
}

void CDeviceSimulatorHelper::CalcOutputNetportBright()
{
    tagSNetportGroups groups;
    m_basicData.GetNetPortGroups(groups);
    if (groups.enable == 0) {
        return;
    }
    CDeviceSimulator* hardware = model();
    for (const tagSNetportGroup& group : groups.groups) {
        for (uint32_t b = 0; b < sizeof(group.content); ++b) {
            for (uint32_t k = 0; k < 8; ++k) {
                if (((group.content[b] >> k) & 0x01) == 0) {
                    continue;
                }
                if (std::shared_ptr<COutputPortSimulator> port = hardware->getOutputPortSimulator(static_cast<uint8_t>(8 * b + k), 1)) {
                    port->SetBright(group.brightness);
                }
            }
        }
    }
}
