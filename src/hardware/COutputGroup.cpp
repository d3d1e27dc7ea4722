/*
 * Keeps the state of one output group in two separately locked halves. The settings record, the
 * port records and the cyclic-loading record sit behind m_lock; the layers and the computed 3D
 * layout sit behind m_layerLock. Setters hand a small lambda or a member pointer to changeInfo,
 * changePort or setLayerPart, which take the lock, check the index where there is one and pass
 * back the answer of the store. Getters return copies, so no caller holds a reference into guarded
 * data. The init and hot-plug methods query the device simulator before they lock and then rebuild
 * or filter the lists.
 */
#include "hardware/COutputGroup.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "hardware/CDeviceSimulator.h"

namespace {
// The settings record as the factory leaves it.
tagSOGInfo factoryInfo()
{
    tagSOGInfo info;
    info.edid.rate = 6000;
    info.edid.width = 1920;
    info.edid.height = 1080;
    info.edid.mode = 0x0100;
    // The subtitle parameters are filled as raw bytes at fixed offsets. The multi-byte values
    // start at odd offsets (65, 69, 73), so they go in by memcpy, because a write through a wider
    // pointer would be misaligned. They land in the byte order of the host.
    uint8_t* subtitle = info.subtitle.param.bytes;
    // The Hei typeface, in GB2312.
    static constexpr uint8_t kTypeface[] = {0xBA, 0xDA, 0xCC, 0xE5};
    std::memcpy(subtitle + 1, kTypeface, sizeof(kTypeface));
    const uint16_t size = 32;
    std::memcpy(subtitle + 65, &size, sizeof(size));
    subtitle[67] = 8;
    const uint32_t colour = 0x00FF00FF;
    std::memcpy(subtitle + 69, &colour, sizeof(colour));
    const uint16_t alpha = 255;
    std::memcpy(subtitle + 73, &alpha, sizeof(alpha));
    subtitle[75] = 8;
    return info;
}

// The layer a new or reset group starts with, and the base for the one built from an input board.
// Position and restore size agree with each other, so restoring an untouched layer does not change
// its size.
tagSOGLayerInfoData defaultLayer()
{
    tagSOGLayerInfoData layer;
    layer.info.flag = 8;
    layer.info.width = 1920;
    layer.info.height = 1080;
    layer.restore.width = 1920;
    layer.restore.height = 1080;
    return layer;
}

// Clears the name and copies the text up to its first zero byte; 1 when the
// 64 given bytes differed from the stored ones.
int storeName(tagSOGName& stored, const tagSOGName& given) { return storeText(stored.name, given.name); }

// Compares the raw bytes of the two records, so every field has to match, not just slot and board
// type.
bool sameVideo(const tagSOGLayerVideo& a, const tagSOGLayerVideo& b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}
}  // namespace

// A new group has one default layer and no port records, so every port index is invalid until a
// port list is created. The argument is ignored.
COutputGroup::COutputGroup(uint8_t /*unused*/)
{
    m_info = factoryInfo();
    m_layers.push_back(defaultLayer());
}

// The scenes go first, before the layer lock is taken, which keeps to the order of preset lock
// before layer lock. The layer lock is then held for both the layers and the 3D data, as
// clear3DInfoTempLocked requires.
COutputGroup::~COutputGroup()
{
    ClearPresetSceneInfo();
    CWriteLocker layers(&m_layerLock);
    m_layers.clear();
    clear3DInfoTempLocked();
}

// Copies everything out of the other group into locals, releases its locks and only then locks
// this group. No thread ever holds locks of both groups here, so a = b and b = a running at once
// cannot deadlock. The preset scenes and the reset counter of this group stay as they were.
COutputGroup& COutputGroup::operator=(const COutputGroup& other)
{
    if (this == &other) {
        return *this;
    }
    tagSOGInfo info;
    tagSOGLoadPresetSceneCyclically cyclic;
    std::vector<std::unique_ptr<tagSOGOutputPortInfo>> ports;
    {
        std::shared_lock<std::shared_mutex> lock(other.m_lock);
        info = other.m_info;
        cyclic = other.m_cyclic;
        // The records are owned through unique_ptr, so each one is cloned; the two groups never
        // share a port record.
        for (const auto& port : other.m_outputPorts) {
            ports.push_back(std::make_unique<tagSOGOutputPortInfo>(*port));
        }
    }
    std::vector<tagSOGLayerInfoData> layers = other.GetOGLayersInfo();
    {
        std::unique_lock<std::shared_mutex> lock(m_lock);
        m_info = info;
        m_cyclic = cyclic;
        m_outputPorts = std::move(ports);
    }
    CWriteLocker lock(&m_layerLock);
    m_layers = std::move(layers);
    return *this;
}

// Resets settings, cyclic loading, scenes and layers, and counts the reset. The port records and
// the computed 3D layout are not touched. The steps take their locks one after the other, never
// nested.
void COutputGroup::outputGroupDataInit(const uint8_t& /*index*/)
{
    ClearPresetSceneInfo();
    {
        std::unique_lock<std::shared_mutex> lock(m_lock);
        m_info = factoryInfo();
        m_cyclic = tagSOGLoadPresetSceneCyclically{};
        ++m_initCount;
    }
    CWriteLocker lock(&m_layerLock);
    m_layers.assign(1, defaultLayer());
}

uint32_t COutputGroup::initCount() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_initCount;
}

// ---- Name, canvas and output timing ----

int COutputGroup::SetOGName(const tagSOGName& name)
{
    return changeInfo([&](tagSOGInfo& info) { return storeName(info.name, name); });
}

tagSOGName COutputGroup::GetOGName() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_info.name;
}

int COutputGroup::SetOGCanvasSize(const tagSOGCanvasSize& size)
{
    return changeInfo([&](tagSOGInfo& info) { return storeBytes(info.canvasSize, size); });
}

int COutputGroup::SetOGCanvasCalculationMethod(const tagUOGCanvasCalculation& calculation)
{
    return changeInfo([&](tagSOGInfo& info) { return storeBytes(info.canvasCalculation, calculation); });
}

int COutputGroup::SetOGBoxDistribution(const tagSOGBoxDistribution& box)
{
    return changeInfo([&](tagSOGInfo& info) { return storeBytes(info.boxDistribution, box); });
}

// Gathers the three parts, which have separate setters, under one lock, so the result cannot mix
// parts from before and after a single change.
tagSOGCanvas COutputGroup::GetOGCanvas() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    tagSOGCanvas canvas;
    canvas.size = m_info.canvasSize;
    canvas.calculation = m_info.canvasCalculation;
    canvas.box = m_info.boxDistribution;
    return canvas;
}

int COutputGroup::SetOGEDID(const tagSOGEDID& edid)
{
    return changeInfo([&](tagSOGInfo& info) { return storeBytes(info.edid, edid); });
}

tagSOGEDID COutputGroup::GetOGEDID() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_info.edid;
}

// ---- Output ports ----

bool COutputGroup::portIndexValid(uint8_t i) const
{
    return i < kReachablePorts && i < m_outputPorts.size();
}

// The index is checked under the same exclusive lock as the change, so the list cannot shrink in
// between. A 0 can therefore mean either an invalid index or a value that was already stored.
template <typename Change>
int COutputGroup::changePort(uint8_t i, Change change)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    if (!portIndexValid(i)) {
        return 0;
    }
    return change(*m_outputPorts[i]);
}

// Answers 0 without calling read for an invalid index, so the caller's output argument keeps its
// old content.
template <typename Read>
int COutputGroup::readPort(uint8_t i, Read read) const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    if (!portIndexValid(i)) {
        return 0;
    }
    read(*m_outputPorts[i]);
    return 1;
}

// The port list is rebuilt with fresh records even when the joint equals the stored one, so names,
// positions and backups set earlier are lost and must be set again afterwards. The answer covers
// the joint record alone. The rebuild takes m_lock itself, so it has to stay outside the
// changeInfo lambda: the mutex is not recursive.
int COutputGroup::SetOGOutputPortJoint(const tagSOGOutputPortJoint& joint)
{
    createOutputPortInfoVector(joint.outputPortCnt);
    return changeInfo([&](tagSOGInfo& info) { return storeBytes(info.joint, joint); });
}

// Returns the first four bytes of the joint record as one number, in host byte order.
uint32_t COutputGroup::GetOGOutputPortJoint() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    uint32_t value = 0;
    std::memcpy(&value, &m_info.joint, sizeof(value));
    return value;
}

uint8_t COutputGroup::GetOutputPortCnt() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return static_cast<uint8_t>(m_outputPorts.size());
}

int COutputGroup::SetOGOutputPortName(uint8_t i, const tagSOGOutputPortName& name)
{
    return changePort(i, [&](tagSOGOutputPortInfo& port) { return storeName(port.name, name); });
}

int COutputGroup::GetOutputPortName(uint8_t i, tagSOGOutputPortName& out) const
{
    return readPort(i, [&](const tagSOGOutputPortInfo& port) { out = port.name; });
}

int COutputGroup::SetOGOutputPortVideoIdx(uint8_t i, const tagSVideoPortIdx& video)
{
    return changePort(i, [&](tagSOGOutputPortInfo& port) { return storeBytes(port.port, video); });
}

int COutputGroup::GetOutputPortIdx(uint8_t i, tagSVideoPortIdx& out) const
{
    return readPort(i, [&](const tagSOGOutputPortInfo& port) { out = port.port; });
}

int COutputGroup::SetOGOutputPortPos(uint8_t i, const tagSOGOutputPortPos& pos)
{
    return changePort(i, [&](tagSOGOutputPortInfo& port) { return storeBytes(port.pos, pos); });
}

int COutputGroup::GetOGOutputPortPos(uint8_t i, tagSOGOutputPortPos& out) const
{
    return readPort(i, [&](const tagSOGOutputPortInfo& port) { out = port.pos; });
}

int COutputGroup::SetOGOutputPortBackUp(uint8_t i, const tagSOGOutputPortBackUp& backup)
{
    return changePort(i, [&](tagSOGOutputPortInfo& port) { return storeBytes(port.backup, backup); });
}

int COutputGroup::GetOGOutputPortBackUp(uint8_t i, tagSOGOutputPortBackUp& out) const
{
    return readPort(i, [&](const tagSOGOutputPortInfo& port) { out = port.backup; });
}

// The answer holds only for the moment of the call. The port setters and getters check the index
// again themselves.
int COutputGroup::CheckOutPortIdxValidity(uint8_t i) const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return portIndexValid(i) ? 1 : 0;
}

// Drops all existing records and creates n default ones; n = 0 leaves the list empty. The answer
// is 1 in every case.
int COutputGroup::createOutputPortInfoVector(uint8_t n)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_outputPorts.clear();
    for (uint8_t i = 0; i < n; ++i) {
        m_outputPorts.push_back(std::make_unique<tagSOGOutputPortInfo>());
    }
    return 1;
}

int COutputGroup::ClearOutputPortInfoVector()
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    const bool had = !m_outputPorts.empty();
    m_outputPorts.clear();
    return had ? 1 : 0;
}

// Builds the list without holding m_lock and moves it in at the end, so readers see the old list
// or the complete new one. When no board qualifies, the list becomes empty. The joint in the
// settings record is not adjusted.
void COutputGroup::OutputGroupOutputInfoInit()
{
    std::vector<std::unique_ptr<tagSOGOutputPortInfo>> ports;
    for (const auto& board : CDeviceSimulator::getInstance()->getOutputBoardSimulators(1)) {
        if (board->getBoardSet() != EBoardSet_VideoOutputBoard || !board->isBoardValid()) {
            continue;
        }
        std::vector<COutputPortSimulator*> boardPorts = board->getOutputPortSimulators();
        if (boardPorts.empty()) {
            continue;
        }
        for (size_t n = 0; n < boardPorts.size(); ++n) {
            const auto i = static_cast<uint8_t>(n);
            auto record = std::make_unique<tagSOGOutputPortInfo>();
            record->port.slot = board->GetSlot();
            record->port.boardType = board->GetBoardType();
            record->port.videoType = boardPorts[n]->GetPortType();
            // The index is the position in this board's port list, starting at 0, not a
            // device-wide number.
            record->port.videoIdx = i;
            // Lays the ports out in two columns of 1920x1080 tiles, row by row: the low bit picks
            // the column and the rest the row. Port 3 gets x = 1920, y = 1080; port 4 starts the
            // third row at x = 0, y = 2160.
            record->pos.x = static_cast<uint32_t>(i & 1) * 1920;
            record->pos.y = static_cast<uint32_t>(i >> 1) * 1080;
            record->pos.width = 1920;
            record->pos.height = 1080;
            ports.push_back(std::move(record));
        }
        // Only the first board that has ports is used; boards after it are ignored.
        break;
    }
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_outputPorts = std::move(ports);
}

// ---- Layers ----

bool COutputGroup::createLayerLocked(uint8_t i, const tagSOGLayerInfoData& layer)
{
    if (i >= kMaxLayers || i > m_layers.size()) {
        return false;
    }
    if (i == m_layers.size()) {
        m_layers.push_back(layer);
    }
    return true;
}

int COutputGroup::createNewLayerInfoToLayerVector(uint8_t i)
{
    CWriteLocker lock(&m_layerLock);
    return createLayerLocked(i, tagSOGLayerInfoData{}) ? 1 : 0;
}

int COutputGroup::createNewLayerInfoToLayerVector(const tagSOGLayerInfoData& layer, const int& i)
{
    // Checked before the narrowing cast, since 256 would otherwise turn into index 0.
    if (i < 0 || i > 0xFF) {
        return 0;
    }
    CWriteLocker lock(&m_layerLock);
    return createLayerLocked(static_cast<uint8_t>(i), layer) ? 1 : 0;
}

// Writes one member of a layer, chosen by the member pointer, and leaves the others alone. An
// index equal to the layer count first appends a blank layer, which stays even if the value then
// equals the blank one and the answer is 0.
template <typename Part>
int COutputGroup::setLayerPart(uint8_t i, Part tagSOGLayerInfoData::*part, const Part& value)
{
    CWriteLocker lock(&m_layerLock);
    if (!createLayerLocked(i, tagSOGLayerInfoData{})) {
        return 0;
    }
    return storeBytes(m_layers[i].*part, value);
}

int COutputGroup::SetOGLayerVideo(uint8_t i, const tagSOGLayerVideo& video)
{
    return setLayerPart(i, &tagSOGLayerInfoData::video, video);
}

int COutputGroup::SetOGLayerInfo(uint8_t i, const tagSOGLayerInfo& info)
{
    return setLayerPart(i, &tagSOGLayerInfoData::info, info);
}

int COutputGroup::SetOGLayerInfoReStore(uint8_t i, const tagSOGLayerInfoRestore& restore)
{
    return setLayerPart(i, &tagSOGLayerInfoData::restore, restore);
}

void COutputGroup::SetOGLayerInfoData(uint8_t i, const tagSOGLayerInfoData& layer)
{
    CWriteLocker lock(&m_layerLock);
    if (createLayerLocked(i, tagSOGLayerInfoData{})) {
        m_layers[i] = layer;
    }
}

int COutputGroup::GetOGLayerInfo(uint8_t i, tagSOGLayerInfoData& out) const
{
    CReadLocker lock(&m_layerLock);
    if (i >= kMaxLayers || i >= m_layers.size()) {
        return 0;
    }
    out = m_layers[i];
    return 1;
}

std::vector<tagSOGLayerInfoData> COutputGroup::GetOGLayersInfo() const
{
    CReadLocker lock(&m_layerLock);
    return m_layers;
}

int COutputGroup::CheckLayerIdxValidity(uint8_t i) const
{
    CReadLocker lock(&m_layerLock);
    return i < kMaxLayers && i < m_layers.size() ? 1 : 0;
}

int COutputGroup::DeleteLayerInfoInLayerVector(uint8_t i)
{
    CWriteLocker lock(&m_layerLock);
    // Has to come before the range check, which would reject 255. Deleting all answers 1 even if
    // there were no layers, unlike ClearLayerInfoVector.
    if (i == kAllLayers) {
        m_layers.clear();
        return 1;
    }
    if (i >= kMaxLayers || i >= m_layers.size()) {
        return 0;
    }
    // The layers behind the removed one move down by one, so indices a caller remembered may now
    // name a different layer.
    m_layers.erase(m_layers.begin() + i);
    return 1;
}

int COutputGroup::DeleteOGLayer(uint8_t i)
{
    return DeleteLayerInfoInLayerVector(i);
}

int COutputGroup::DeleteAllLayer()
{
    CWriteLocker lock(&m_layerLock);
    m_layers.clear();
    return 1;
}

int COutputGroup::ClearLayerInfoVector()
{
    CWriteLocker lock(&m_layerLock);
    const bool had = !m_layers.empty();
    m_layers.clear();
    return had ? 1 : 0;
}

// Takes the layer out and inserts it again at a position counted in the shortened list. Answers 1
// for any valid index and direction, even when the layer ends up where it was.
int COutputGroup::MoveOGLayer(uint8_t i, uint8_t op)
{
    CWriteLocker lock(&m_layerLock);
    if (i >= m_layers.size() || op < EMoveOGLayer_ToEnd || op > EMoveOGLayer_Earlier) {
        return 0;
    }
    // A copy, because the erase destroys the element.
    const tagSOGLayerInfoData layer = m_layers[i];
    m_layers.erase(m_layers.begin() + i);
    size_t at = 0;
    switch (op) {
    case EMoveOGLayer_ToEnd:
        at = m_layers.size();
        break;
    case EMoveOGLayer_ToFront:
        at = 0;
        break;
    case EMoveOGLayer_Later:
        // After the erase, i + 1 is one place further back: moving A in A B C gives B C, then
        // position 1, so B A C. The minimum keeps the last layer at the end: i = 2 gives min(3, 2)
        // = 2.
        at = std::min<size_t>(static_cast<size_t>(i) + 1, m_layers.size());
        break;
    default:
        // Index 0 stays at the front; subtracting 1 from an unsigned 0 would wrap to a huge
        // position.
        at = i == 0 ? 0 : static_cast<size_t>(i) - 1;
        break;
    }
    m_layers.insert(m_layers.begin() + static_cast<std::ptrdiff_t>(at), layer);
    return 1;
}

int COutputGroup::FindLayer(tagSOGLayerVideo video) const
{
    CReadLocker lock(&m_layerLock);
    return std::any_of(m_layers.begin(), m_layers.end(),
                       [&](const tagSOGLayerInfoData& layer) { return sameVideo(layer.video, video); })
               ? 1
               : 0;
}

// Drops the layers first, so the group is left without any when no valid input board with ports is
// found. The layer lock is not held while the boards are queried.
void COutputGroup::OutputGroupLayerInfoInit()
{
    {
        CWriteLocker lock(&m_layerLock);
        m_layers.clear();
    }
    for (const auto& board : CDeviceSimulator::getInstance()->getInputBoardSimulators(1)) {
        if (board->getBoardSet() != EBoardSet_VideoInputBoard || !board->isBoardValid()) {
            continue;
        }
        std::vector<CInputPortSimulator*> ports = board->getInputPortSimulators();
        if (ports.empty()) {
            continue;
        }
        tagSOGLayerInfoData layer = defaultLayer();
        layer.video.slot = board->GetSlot();
        layer.video.boardType = board->GetBoardType();
        layer.video.videoType = ports.front()->GetPortType();
        CWriteLocker lock(&m_layerLock);
        m_layers.push_back(layer);
        return;
    }
}

// The board list is fetched before the layer lock is taken. Since it covers all sub-boards, the
// lambda also tests the board set, then validity, slot and type. A different board type in the
// same slot therefore removes the layer too.
void COutputGroup::ModifyOutputGroupLayerInfoHotplug()
{
    const auto boards = CDeviceSimulator::getInstance()->getSubBoardSimulators(1);
    auto present = [&boards](const tagSOGLayerVideo& video) {
        return std::any_of(boards.begin(), boards.end(), [&video](const auto& board) {
            return board->getBoardSet() == EBoardSet_VideoInputBoard && board->isBoardValid() &&
                   board->GetSlot() == video.slot && board->GetBoardType() == video.boardType;
        });
    };
    CWriteLocker lock(&m_layerLock);
    std::erase_if(m_layers, [&](const tagSOGLayerInfoData& layer) { return !present(layer.video); });
}

// Stops at the first layer without a board of the same slot and type; it changes nothing. A group
// without layers answers 0.
uint16_t COutputGroup::JudgeOutputGroupLayerInfoValidity() const
{
    const auto boards = CDeviceSimulator::getInstance()->getInputBoardSimulators(1);
    CReadLocker lock(&m_layerLock);
    for (const tagSOGLayerInfoData& layer : m_layers) {
        const bool found = std::any_of(boards.begin(), boards.end(), [&layer](const auto& board) {
            return board->GetSlot() == layer.video.slot && board->GetBoardType() == layer.video.boardType;
        });
        if (!found) {
            return 50;
        }
    }
    return 0;
}

// The caller must hold m_layerLock for writing. Clearing the clips also frees them, as the vector
// owns them. The background is kept.
void COutputGroup::clear3DInfoTempLocked()
{
    m_3DInfoTemp.layers.clear();
    m_3DInfoTemp.clips.clear();
    m_3DInfoTemp.modeLayer = 0;
    m_3DInfoTemp.rightEyeOffsets.clear();
}

// ---- Brightness, colour, screen state and preset ids ----

uint32_t COutputGroup::GetOGBright() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return (static_cast<uint32_t>(m_info.maxBright) << 16) | m_info.bright;
}

int COutputGroup::SetOGBright(uint16_t bright)
{
    return changeInfo([&](tagSOGInfo& info) { return storeBytes(info.bright, bright); });
}

int COutputGroup::SetOGMaxBright(uint16_t bright)
{
    return changeInfo([&](tagSOGInfo& info) { return storeBytes(info.maxBright, bright); });
}

uint16_t COutputGroup::GetOGBrightNits() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_info.brightNits;
}

int COutputGroup::SetOGBrightNits(uint16_t nits)
{
    return changeInfo([&](tagSOGInfo& info) { return storeBytes(info.brightNits, nits); });
}

tagSOGColorTemperature COutputGroup::GetOGColorTemperature() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_info.colorTemperature;
}

void COutputGroup::SetOGColorTemperatureInfo(const tagSOGColorTemperature& temperature)
{
    // changeInfo needs an int from the lambda; the 0 is discarded, so callers do not learn whether
    // the value changed.
    changeInfo([&](tagSOGInfo& info) {
        info.colorTemperature = temperature;
        return 0;
    });
}

tagSOGColorAdjust COutputGroup::GetOGColorAdjust() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_info.colorAdjust;
}

void COutputGroup::SetOGColorAdjustInfo(const tagSOGColorAdjust& adjust)
{
    changeInfo([&](tagSOGInfo& info) {
        info.colorAdjust = adjust;
        return 0;
    });
}

uint16_t COutputGroup::GetOGHdr() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    // Mode 2 with calibration 1 reads as 0x0102.
    return static_cast<uint16_t>(m_info.hdr.mode | (m_info.hdr.dynamicCali << 8));
}

int COutputGroup::SetOGHDRMode(uint8_t mode)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.hdr.mode, mode); });
}

int COutputGroup::SetOGHDRDynamicCali(uint8_t cali)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.hdr.dynamicCali, cali); });
}

tagSOGRealTimeParam COutputGroup::GetOGRealTimeParam() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_info.realTime;
}

int COutputGroup::EnableScreen(uint8_t enable)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.realTime.screenEnable, enable); });
}

int COutputGroup::FreezeScreen(uint8_t freeze)
{
    return changeInfo([&](tagSOGInfo& info) { return STORE_FIELD(info.realTime.freeze, freeze); });
}

int COutputGroup::SetTestMode(uint8_t mode, uint8_t measuringColorSpace)
{
    return changeInfo([&](tagSOGInfo& info) {
        // Uses | and not ||, because both fields must be stored; || would skip the second one
        // whenever the first had changed. The answer is nonzero if either differed.
        return STORE_FIELD(info.realTime.mode, mode) | STORE_FIELD(info.realTime.measuringColorSpace, measuringColorSpace);
    });
}

int COutputGroup::SetTestModeRGB(uint16_t r, uint16_t g, uint16_t b)
{
    return changeInfo([&](tagSOGInfo& info) {
        // The three colours are set on a copy that is then stored as a whole, so one comparison
        // yields one answer and the other real-time fields keep their values.
        tagSOGRealTimeParam next = info.realTime;
        next.r = r;
        next.g = g;
        next.b = b;
        return storeBytes(info.realTime, next);
    });
}

tagSPresetSceneCnt COutputGroup::GetPresetSceneCnt() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_info.presetScenes;
}

// Edits the id list only; the stored scenes are not touched. The lookup finds the first entry with
// the id.
void COutputGroup::SetPresetSceneCnt(uint16_t id, uint8_t op)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    auto& list = m_info.presetScenes.list;
    auto entry = std::find_if(list.begin(), list.end(), [id](const tagSPresetSceneCntValid& e) { return e.id == id; });
    switch (op) {
    case 0:
        if (entry != list.end()) {
            entry->valid = 1;
        } else {
            // A new id goes to the end of the list, without sorting.
            list.push_back({id, 1});
        }
        break;
    case 1:
        // 0xFFFF is tested before the lookup result, so it empties the list whether or not such an
        // id is listed.
        if (id == 0xFFFF) {
            list.clear();
        } else if (entry != list.end()) {
            list.erase(entry);
        }
        break;
    case 2:
        // Unlike op 0, this does not add an id that is missing; the same goes for the invalid mark
        // below.
        if (entry != list.end()) {
            entry->valid = 1;
        }
        break;
    default:
        if (entry != list.end()) {
            entry->valid = 0;
        }
        break;
    }
}

// Copies the whole record under one lock, so its fields belong together; calling several single
// getters could straddle a change.
tagSOGInfo COutputGroup::GetOGInfo() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_info;
}

tagSOGLoadPresetSceneCyclically COutputGroup::GetLoadPresetSceneCyclically() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_cyclic;
}
