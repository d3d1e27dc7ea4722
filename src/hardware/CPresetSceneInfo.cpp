#include "hardware/CPresetSceneInfo.h"

#include <algorithm>
#include <cstring>

#include <spdlog/spdlog.h>

#include "hardware/CDeviceSimulator.h"
#include "hardware/COutputGroup.h"

namespace {
bool usableInputBoard(const CInputBoardSimulator& board)
{
    return board.getBoardSet() == EBoardSet_VideoInputBoard && board.isBoardValid();
}

bool sameBoard(const CInputBoardSimulator& board, uint16_t slot, uint8_t boardType)
{
    return board.GetSlot() == slot && board.GetBoardType() == boardType;
}

// The video source of the layer's port on its own board, or null.
CVideoSource* layerSource(const std::vector<std::shared_ptr<CInputBoardSimulator>>& boards, const tagSOGLayerVideo& video)
{
    for (const auto& board : boards) {
        if (!usableInputBoard(*board) || !sameBoard(*board, video.slot, video.boardType)) {
            continue;
        }
        const CInputPortSimulator* port = board->getInputPortSimulator(video.videoIdx);
        if (port != nullptr && port->getVideoSource() != nullptr) {
            return port->getVideoSource();
        }
    }
    return nullptr;
}

bool hasClip(const CVideoSource& source, uint8_t clipId)
{
    const tagSVibVideoMultiClips clips = source.GetVideoMultiClips();
    return std::any_of(clips.clips.begin(), clips.clips.end(),
                       [clipId](const tagSVibVideoMultiClip& clip) { return clip.clipId == clipId; });
}

// The window's far edges are summed in 64 bits so a huge window never wraps inside.
bool insideCanvas(const tagSOGLayerInfo& window, const tagSOGCanvasSize& canvas)
{
    return uint64_t{window.x} + window.width <= canvas.canvasWidth &&
           uint64_t{window.y} + window.height <= canvas.canvasHeight;
}
}  // namespace

tagSPresetSceneOGParam emptyPresetSceneOGParam()
{
    tagSPresetSceneOGParam param;
    std::memset(static_cast<void*>(&param), 0, sizeof(param));
    param.preciseColorManagement.enable = 1;
    return param;
}

CPresetSceneInfo::CPresetSceneInfo() : m_param(emptyPresetSceneOGParam()) {}

CPresetSceneInfo::~CPresetSceneInfo()
{
    m_layers.clear();
    m_vib.clear();
}

int CPresetSceneInfo::SetPresetLoadColorAndBrightParam(uint8_t flag)
{
    return storeBytes(m_loadColorAndBright, flag);
}

void CPresetSceneInfo::GetPresetLoadColorAndBrightParam(uint8_t& flag) const { flag = m_loadColorAndBright; }

int CPresetSceneInfo::ModifyPresetSceneName(const SPresetSceneName& name) { return storeText(m_name.name, name.name); }

void CPresetSceneInfo::GetPresetSceneName(SPresetSceneName& name) const { name = m_name; }

std::string CPresetSceneInfo::nameText() const
{
    return std::string(reinterpret_cast<const char*>(m_name.name), textLength(m_name.name));
}

void CPresetSceneInfo::SavePresetScene(COutputGroup& group)
{
    // Brightness, colour and the canvas split lines, read together.
    m_param = group.presetSceneParam();

    // One copy under the layer lock, so a layer change never tears the snapshot.
    const std::vector<tagSOGLayerInfoData> layers = group.GetOGLayersInfo();
    CreateLayerInPresetScene(static_cast<uint8_t>(layers.size()));
    std::copy(layers.begin(), layers.end(), m_layers.begin());

    m_vib.clear();
    for (const auto& board : CDeviceSimulator::getInstance()->getInputBoardSimulators(1)) {
        const std::vector<CInputPortSimulator*> ports = board->getInputPortSimulators();
        if (ports.empty()) {
            continue;
        }
        const tagSBoardKey key{board->GetSlot(), board->GetBoardType()};
        CreateInputBoardColorAndBrightMap(key, static_cast<uint8_t>(std::min<size_t>(ports.size(), 0xFF)));
        std::vector<SInputBoardPortColorAndBrightData>& records = m_vib[key];
        for (size_t i = 0; i < records.size(); ++i) {
            SInputBoardPortColorAndBrightData& record = records[i];
            const CInputPortSimulator* port = ports[i];
            record.slot = key.slot;
            record.boardType = key.boardType;
            record.reserved = 0;
            record.portType = port->GetPortType();
            record.portIdx = port->GetPortIdx();
            if (const CVideoSource* source = port->getVideoSource()) {
                record.bright = source->getVideoBright();
                record.colorAdjust = source->getVideoColorAdjust();
                record.colorTemp = source->getVideoColorTemp();
            }
        }
    }
}

void CPresetSceneInfo::LoadPresetScene(COutputGroup& group) const
{
    group.restorePresetSceneLayers(m_layers);
    const bool colour = m_loadColorAndBright != 0;
    group.restorePresetSceneParam(m_param, colour);
    if (!colour) {
        return;
    }
    CDeviceSimulator* model = CDeviceSimulator::getInstance();
    for (const auto& [key, records] : m_vib) {
        for (const SInputBoardPortColorAndBrightData& record : records) {
            std::shared_ptr<CInputPortSimulator> port = model->getInputPortSimulator(key.slot, key.boardType, record.portIdx, 1);
            if (port == nullptr || port->getVideoSource() == nullptr) {
                continue;
            }
            CVideoSource* source = port->getVideoSource();
            source->setVideoBright(record.bright);
            source->setVideoColorTemp(record.colorTemp);
            source->setVideoColorAdjust(record.colorAdjust);
        }
    }
}

int CPresetSceneInfo::ModifyPresetSceneHotplug(COutputGroup& group) const
{
    const auto boards = CDeviceSimulator::getInstance()->getInputBoardSimulators(1);
    const tagSOGCanvasSize canvas = group.GetOGCanvas().size;
    for (const tagSOGLayerInfoData& layer : m_layers) {
        const CVideoSource* source = layerSource(boards, layer.video);
        const bool clip = source != nullptr && hasClip(*source, layer.video.clipId);
        const bool inside = source != nullptr && insideCanvas(layer.info, canvas);
        if (source == nullptr || !clip || !inside) {
            spdlog::debug("invalid Preset = {}, matchClipId= {}, inBackGround = {}", nameText(), clip ? 1 : 0,
                          inside ? 1 : 0);
            return 0;
        }
    }
    if (m_loadColorAndBright != 0) {
        for (const auto& entry : m_vib) {
            const tagSBoardKey& key = entry.first;
            const bool present = std::any_of(boards.begin(), boards.end(), [&key](const auto& board) {
                return usableInputBoard(*board) && sameBoard(*board, key.slot, key.boardType);
            });
            if (!present) {
                spdlog::debug("invalid Preset = {}, matchBoard= {}", nameText(), 0);
                return 0;
            }
        }
    }
    return 1;
}

void CPresetSceneInfo::CreateLayerInPresetScene(uint8_t n)
{
    if (m_layers.size() != n) {
        m_layers.assign(n, tagSOGLayerInfoData{});
    }
}

void CPresetSceneInfo::ClearLayerInfoInPresetScene() { m_layers.clear(); }

void CPresetSceneInfo::CreateInputBoardColorAndBrightMap(const tagSBoardKey& key, uint8_t n)
{
    m_vib.try_emplace(key, n);
}

void CPresetSceneInfo::ClearInputBoardColorAndBrightMap() { m_vib.clear(); }

void CPresetSceneInfo::SavePresetSceneOGInfo(const tagSPresetSceneOGInfo& info)
{
    m_layers = info.layers;
    m_param = info.param;
}

void CPresetSceneInfo::GetPresetSceneOGInfo(tagSPresetSceneOGInfo& info) const
{
    info.layers = m_layers;
    info.param = m_param;
}

void CPresetSceneInfo::SavePresetSceneVibInfo(const PresetSceneVibMap& vib)
{
    m_vib.clear();
    for (const auto& [key, given] : vib) {
        // A board has far fewer ports; the count is kept in one byte.
        const size_t n = std::min<size_t>(given.size(), 0xFF);
        CreateInputBoardColorAndBrightMap(key, static_cast<uint8_t>(n));
        std::copy_n(given.begin(), n, m_vib[key].begin());
    }
}

void CPresetSceneInfo::GetPresetSceneVibInfo(PresetSceneVibMap& vib) const
{
    for (const auto& [key, records] : m_vib) {
        std::vector<SInputBoardPortColorAndBrightData>& out = vib[key];
        out.insert(out.end(), records.begin(), records.end());
    }
}
