/*
 * Checks which device calls raise the project-modified flag and which leave it alone. A table
 * pairs each call with the return value and the flag state it should give, and one test runs every
 * row on a new device whose flag has just been cleared. IsProjectModify(true) reads the flag and
 * clears it, while IsProjectModify(false) only reads it; setup that marks by itself therefore has
 * to be followed by a clearing read before the call of interest. WithSignal and WithLayer prepare
 * a device for rows that need an input signal or a layer. Two more tests cover getters and the
 * flag's own set and clear behaviour.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "device/CProcessorKestin.h"
#include "device/DeviceTestUtil.h"

namespace {

// A device with two output ports and a listed, current project.
struct SFixture {
    CProcessorKestin device{SUUID("01020304-0506-0708-090A0B0C0D0E0F10"), true};

    // Gives the rows something to act on: ports 0 and 1 exist, while port 5 is used by a row as
    // one that does not. No cabinet layer, group, library pack or input signal is added here. The
    // layout rows that use GetLayerID(0) rely on a layer the device has by itself, and rows that
    // need one of the others add it in their own lambda.
    SFixture()
    {
        std::vector<SOutputPort> ports(2);
        ports[0].mask = TestPortMask(0);
        ports[1].mask = TestPortMask(1);
        device.SetOutputPortInfos(ports);
        SNewProjectInfo info;
        info.project_id = SUUID("AAAAAAAA-0000-0000-0000000000000001");
        device.AddProject(info);
        // Clears whatever the setup above raised; the returned old state is of no interest. It
        // must stay the last step, because the table test asserts a clear flag before it makes the
        // row's call.
        device.IsProjectModify(true);
    }
};

// One table entry. The return value and the flag are checked separately because they can differ:
// SetProcessorName returns true for a new name yet must not mark, as the name is not a project
// setting. A row that expects false for the result also expects no mark.
struct SMarkRow {
    // Shown by SCOPED_TRACE when the row fails; the text has no influence on the check.
    const char* name;
    // Performs any extra setup and then the call under test, and returns the value to compare with
    // result. Usable with captureless lambdas only because each gets its device as the argument.
    std::function<bool(CDeviceBase&)> call;
    bool result;
    // Expected flag after the call. It says something about the call only if the flag was clear
    // just before it, which is why lambdas with marking setup clear it themselves.
    bool marks;
};

// Filler of 1000 equal bytes for the picture setters, whose rows need a non-empty buffer rather
// than a real image. It has static lifetime, so the pointer handed to a device stays valid for as
// long as the tests run.
const std::string kPicture(1000, 'p');

// Adds input signal `source` (reported state: never marks); returns its mask.
SSignalMask WithSignal(CDeviceBase& d, int source = 0)
{
    // Only sourceIndex varies, so two calls with different source values give two distinct masks
    // on one device. The mask is the key by which the later setters find the signal. Rows often
    // write the call as an argument, as in SetEDID(WithSignal(d), ...); arguments are evaluated
    // first, so the signal is there when the setter runs.
    SInputSignal signal;
    signal.mask.slotNum = 1;
    signal.mask.boardType = 12;
    signal.mask.sourceIndex = source;
    signal.mask.eSignalType = 2;
    d.AddInputSignalInfo(signal);
    return signal.mask;
}

// Adds layer 1 on input signal 0.
SUUID WithLayer(CDeviceBase& d)
{
    SSignalLayer layer;
    layer.id = SUUID("0000000A-0000-0000-0000000000000001");
    // The signal has to exist before the layer is added: the row "AddSignalLayer no input" shows
    // that a layer without a matching input is refused.
    layer.mask = WithSignal(d);
    d.AddSignalLayer(layer.id, layer);
    // Adding a layer marks the project, as the row "AddSignalLayer new" expects. Clearing here
    // lets callers see only the mark of their own call; otherwise a row such as
    // "SetSignalLayerZValue same" would fail on the leftover mark.
    d.IsProjectModify(true);
    return layer.id;
}

// The table is a function-local static, so it is built once, at the first call, and the returned
// reference stays valid afterwards. Its lambdas capture nothing and get their device as an
// argument, so the order of the rows does not matter and a new row can go wherever it fits by
// topic.
const std::vector<SMarkRow>& rows()
{
    // Many "same" rows pass a literal that must equal the device's initial value, for example
    // scaler on, test pattern type 7, canvas 8192 x 2160, strength 100.0 or fade time 0.2;
    // changing such a default means changing its row too. Others read the held value through the
    // getter and pass it back, which needs no upkeep. Giving back the held value is not always
    // free of effect: SetCurvesPosition and SetReferencePosition are expected to return true and
    // mark even then, and so are CancelPreset on an empty slot and ClearAllSignalLayer without
    // layers.
    static const std::vector<SMarkRow> table = {
        // Processor information: nothing marks but the factory restore.
        {"SetProcessorName new", [](CDeviceBase& d) { return d.SetProcessorName("Other"); }, true, false},
        {"SetProcessorVsyncFrameRate new", [](CDeviceBase& d) { return d.SetProcessorVsyncFrameRate(50.0); }, true,
         false},
        {"SetExistOtherSoftwareConnect new", [](CDeviceBase& d) { return d.SetExistOtherSoftwareConnect(true); },
         true, false},
        {"SetCurrentProjectID null", [](CDeviceBase& d) { return d.SetCurrentProjectID(SUUID()); }, true, false},
        {"SetPrcImportingProgress new", [](CDeviceBase& d) { return d.SetPrcImportingProgress(40); }, true, false},
        {"AddPrcLog", [](CDeviceBase& d) { return d.AddPrcLog("line"); }, true, false},
        {"SetProjectDefault", [](CDeviceBase& d) { return d.SetProjectDefault(); }, true, false},
        {"SetRecoverFactory", [](CDeviceBase& d) { return d.SetRecoverFactory(SRecoverFactory()); }, true, true},
        // Output ports.
        {"SetNetworkPortBackup new",
         [](CDeviceBase& d) { return d.SetNetworkPortBackup(TestPortMask(1), true, TestPortMask(0)); }, true, true},
        {"SetNetworkPortBackup same",
         [](CDeviceBase& d) { return d.SetNetworkPortBackup(TestPortMask(1), false, SOutputMask()); }, false, false},
        {"SetNetworkPortColor new",
         [](CDeviceBase& d) { return d.SetNetworkPortColor(TestPortMask(0), SColor{1, 2, 3, 255}); }, true, true},
        {"SetNetworkPortColor same",
         [](CDeviceBase& d) { return d.SetNetworkPortColor(TestPortMask(0), d.GetNetworkPortColor(TestPortMask(0))); },
         false, false},
        {"SetNetworkPortColor no port",
         [](CDeviceBase& d) { return d.SetNetworkPortColor(TestPortMask(5), SColor{1, 2, 3, 255}); }, false, false},
        {"SetNetworkBanPortOutput new", [](CDeviceBase& d) { return d.SetNetworkBanPortOutput(TestPortMask(0), true); },
         true, true},
        {"SetNetworkBanPortOutput same", [](CDeviceBase& d) { return d.SetNetworkBanPortOutput(TestPortMask(0), false); },
         false, false},
        {"SetNetworkportConnected new", [](CDeviceBase& d) { return d.SetNetworkportConnected(TestPortMask(0), true); },
         true, false},
        {"SetOutputPortType new", [](CDeviceBase& d) { return d.SetOutputPortType(TestPortMask(0), 2); }, true, false},
        {"SetNetworkPortSpeed new", [](CDeviceBase& d) { return d.SetNetworkPortSpeed(TestPortMask(0), 5.0); }, true,
         false},
        {"SetOutputPortInfos new",
         [](CDeviceBase& d) {
             // Hands over a list with one port, index 4, in place of the fixture's ports 0 and 1.
             // The call returns true but must not mark, in line with the connected, type and speed
             // rows above it and unlike port backup, colour and output ban, which do mark.
             std::vector<SOutputPort> ports(1);
             ports[0].mask = TestPortMask(4);
             return d.SetOutputPortInfos(ports);
         },
         true, false},
        // Scaler.
        {"SetScalerOnOff same", [](CDeviceBase& d) { return d.SetScalerOnOff(true); }, false, false},
        {"SetScalerOnOff new", [](CDeviceBase& d) { return d.SetScalerOnOff(false); }, true, true},
        {"SetViewportRect new", [](CDeviceBase& d) { return d.SetViewportRect(SDRect{1, 0, 1920, 1080}); }, true,
         true},
        {"SetViewportRect same", [](CDeviceBase& d) { return d.SetViewportRect(SDRect{0, 0, 1920, 1080}); }, false,
         false},
        {"SetViewportScalerMode new", [](CDeviceBase& d) { return d.SetViewportScalerMode(2); }, true, true},
        {"SetActiveAreaAspectRatio new", [](CDeviceBase& d) { return d.SetActiveAreaAspectRatio(1); }, true, true},
        {"SetActiveAreaRect new", [](CDeviceBase& d) { return d.SetActiveAreaRect(SDRect{0, 0, 10, 10}); }, true,
         true},
        // Test pattern.
        {"SetTestPatternOnOff new", [](CDeviceBase& d) { return d.SetTestPatternOnOff(true); }, true, true},
        {"SetTestPatternOnOff same", [](CDeviceBase& d) { return d.SetTestPatternOnOff(false); }, false, false},
        {"SetTestPatternType new", [](CDeviceBase& d) { return d.SetTestPatternType(3); }, true, true},
        {"SetTestPatternType same", [](CDeviceBase& d) { return d.SetTestPatternType(7); }, false, false},
        {"SetPictureInfo new", [](CDeviceBase& d) { return d.SetPictureInfo(SPictureInfo{1, true}); }, true, true},
        {"SetTestAdjustment new", [](CDeviceBase& d) { return d.SetTestAdjustment(STestAdjustment{51, 8, 1}); },
         true, true},
        {"SetTestAdjustment same", [](CDeviceBase& d) { return d.SetTestAdjustment(STestAdjustment{50, 8, 1}); },
         false, false},
        {"SetCustomColor new", [](CDeviceBase& d) { return d.SetCustomColor(SColor{1, 2, 3, 4}); }, true, true},
        {"SetTestPatternPicture new",
         [](CDeviceBase& d) { return d.SetTestPatternPicture(kPicture.data(), kPicture.size()); }, true, true},
        {"SetTestPatternPicture clear empty", [](CDeviceBase& d) { return d.SetTestPatternPicture(nullptr, 0); },
         false, false},
        // Network.
        {"SetVideoNetworkBitDepth new", [](CDeviceBase& d) { return d.SetVideoNetworkBitDepth(ENetworkBitDepth_12Bit); }, true, true},
        {"SetVideoNetworkBitDepth same",
         [](CDeviceBase& d) { return d.SetVideoNetworkBitDepth(d.GetVideoNetworkBitDepth()); }, false, false},
        {"SetAdditionalVideoDelay new", [](CDeviceBase& d) { return d.SetAdditionalVideoDelay(3); }, true, true},
        {"SetGenlockSource same", [](CDeviceBase& d) { return d.SetGenlockSource(d.GetGenlockSource()); }, false,
         false},
        {"SetGenLockFrameMulti new", [](CDeviceBase& d) { return d.SetGenLockFrameMulti(4); }, true, true},
        {"SetPhaseOffset same", [](CDeviceBase& d) { return d.SetPhaseOffset(d.GetPhaseOffset()); }, false, false},
        {"SetFramerateMultiplication same",
         [](CDeviceBase& d) { return d.SetFramerateMultiplication(d.GetFramerateMultiplication()); }, false, false},
        {"SetFrameMultiplexing same", [](CDeviceBase& d) { return d.SetFrameMultiplexing(d.GetFrameMultiplexing()); },
         false, false},
        {"SetFrameMultiplexing seventh of entry 9",
         [](CDeviceBase& d) {
             // Starts from the held value and alters one colour component of entry 9, so the row
             // passes only if the comparison reaches that field of that entry. A comparison that
             // stopped earlier would take the two values as equal and return false. The image
             // setter below refuses index 10, the one after it.
             SFrameMultiplexing m = d.GetFrameMultiplexing();
             m.items[9].color.alpha = 254;
             return d.SetFrameMultiplexing(m);
         },
         true, true},
        {"SetFrameMultiplexingImage new",
         [](CDeviceBase& d) { return d.SetFrameMultiplexingImage(2, kPicture.data(), kPicture.size()); }, true,
         true},
        {"SetFrameMultiplexingImage index 10",
         [](CDeviceBase& d) { return d.SetFrameMultiplexingImage(10, kPicture.data(), kPicture.size()); }, false,
         false},
        {"SetShuttersync same", [](CDeviceBase& d) { return d.SetShuttersync(d.GetShuttersync()); }, false, false},
        {"SetLowLatency new", [](CDeviceBase& d) { return d.SetLowLatency(true); }, true, true},
        {"SetVirtualPixels same", [](CDeviceBase& d) { return d.SetVirtualPixels(d.GetVirtualPixels()); }, false,
         false},
        {"Set3DInfo same", [](CDeviceBase& d) { return d.Set3DInfo(d.Get3DInfo()); }, false, false},
        {"Set3DInfo new",
         [](CDeviceBase& d) {
             // Changes a single field of the held value. With the "same" row above, which passes
             // the value back untouched, this pins the mark to eType alone.
             S3DInfo info = d.Get3DInfo();
             info.eType = 1;
             return d.Set3DInfo(info);
         },
         true, true},
        // Failover.
        {"SetFailOverRole same", [](CDeviceBase& d) { return d.SetFailOverRole(0); }, false, false},
        {"SetFailOverRole new", [](CDeviceBase& d) { return d.SetFailOverRole(1); }, true, true},
        {"SetFailOverBehavior new", [](CDeviceBase& d) { return d.SetFailOverBehavior(2); }, true, true},
        {"SetForbiddenVSyncSwitch new", [](CDeviceBase& d) { return d.SetForbiddenVSyncSwitch(true); }, true, true},
        // View parameters.
        {"SetCanvasSelectItem new", [](CDeviceBase& d) { return d.SetCanvasSelectItem(3); }, true, true},
        {"SetCanvasSize same", [](CDeviceBase& d) { return d.SetCanvasSize(SSize{8192, 2160}); }, false, false},
        {"SetCanvasSize new", [](CDeviceBase& d) { return d.SetCanvasSize(SSize{1920, 1080}); }, true, true},
        {"SetBackgroundInfo same", [](CDeviceBase& d) { return d.SetBackgroundInfo(d.GetBackgroundInfo()); }, false,
         false},
        {"SetBackgroundPicInfo new",
         [](CDeviceBase& d) { return d.SetBackgroundPicInfo(kPicture.data(), kPicture.size()); }, true, true},
        {"SetGridInfo same", [](CDeviceBase& d) { return d.SetGridInfo(d.GetGridInfo()); }, false, false},
        {"SetHDREnable new", [](CDeviceBase& d) { return d.SetHDREnable(true); }, true, true},
        {"SetCanvasEditEnable same", [](CDeviceBase& d) { return d.SetCanvasEditEnable(true); }, false, false},
        {"SetShowGroupName new", [](CDeviceBase& d) { return d.SetShowGroupName(true); }, true, true},
        {"SetViewScaling below minimum is 0.5", [](CDeviceBase& d) { return d.SetViewScaling(0.00005); }, false,
         false},
        {"SetViewScaling new", [](CDeviceBase& d) { return d.SetViewScaling(2.0); }, true, true},
        {"SetViewStartPos new", [](CDeviceBase& d) { return d.SetViewStartPos(SPoint{1, 1}); }, true, true},
        // Presets.
        {"CancelPreset empty slot", [](CDeviceBase& d) { return d.CancelPreset(5); }, true, true},
        {"CancelPreset 128", [](CDeviceBase& d) { return d.CancelPreset(128); }, false, false},
        {"SetPresetName same", [](CDeviceBase& d) { return d.SetPresetName(3, ""); }, false, false},
        {"SetPresetName new", [](CDeviceBase& d) { return d.SetPresetName(3, "Show"); }, true, true},
        {"SetPresetConfig new",
         [](CDeviceBase& d) {
             // Fills slot 4 with values that differ from the empty preset. Slots 3, 4 and 5 are
             // used as good indexes in this group, while 128 has to be refused without a mark by
             // both CancelPreset and SetPresetConfig.
             SPresetConfig config;
             config.bValid = true;
             config.bColorMask = true;
             config.sName = "A";
             return d.SetPresetConfig(4, config);
         },
         true, true},
        {"SetPresetConfig index 128", [](CDeviceBase& d) { return d.SetPresetConfig(128, SPresetConfig()); }, false,
         false},
        // On-screen colour management never marks.
        {"SetEnterOSCM new", [](CDeviceBase& d) { return d.SetEnterOSCM(true); }, true, false},
        {"SetGlobalCalibration new", [](CDeviceBase& d) { return d.SetGlobalCalibration(2); }, true, false},
        {"SetScreenShowMode new", [](CDeviceBase& d) { return d.SetScreenShowMode(1); }, true, false},
        {"AddSeamArea", [](CDeviceBase& d) { return d.AddSeamArea(SSeamData()); }, true, false},
        {"SetSeamDataPercent", [](CDeviceBase& d) { return d.SetSeamDataPercent(3, 0.5); }, true, false},
        {"ClearSeam", [](CDeviceBase& d) { return d.ClearSeam(); }, true, false},
        // Cabinet library.
        {"SetCabinetLibData", [](CDeviceBase& d) { return d.SetCabinetLibData(nullptr, 0); }, true, true},
        {"AddCabinetLibPackInfo", [](CDeviceBase& d) { return d.AddCabinetLibPackInfo(SCabinetLibPackInfo()); },
         true, true},
        {"DeleteCabinetLibPack absent", [](CDeviceBase& d) { return d.DeleteCabinetLibPack(SUUID()); }, false, false},
        {"DeleteAllCabinetLibPack empty", [](CDeviceBase& d) { return d.DeleteAllCabinetLibPack(); }, false, false},
        {"SetCabinetPackZOrder unchanged",
         [](CDeviceBase& d) {
             // The pack is added with default info, and the empty SUUID() then addresses it. On a
             // device without packs the same id is absent, as the DeleteCabinetLibPack row shows.
             d.AddCabinetLibPackInfo(SCabinetLibPackInfo());
             // Adding the pack has marked already, so the flag is cleared to leave the z-order
             // call as the only possible source of a mark. That call is expected to mark although
             // the order stays the same, so it does not follow the pattern of the "same" rows.
             d.IsProjectModify(true);
             return d.SetCabinetPackZOrder(SUUID(), 0);
         },
         true, true},
        {"ResetCabinetLibrary", [](CDeviceBase& d) { return d.ResetCabinetLibrary(); }, true, true},
        {"AddCabinetParam", [](CDeviceBase& d) { return d.AddCabinetParam(SCabinetParam()); }, true, false},
        {"SetCabinetFirstUsePack", [](CDeviceBase& d) { return d.SetCabinetFirstUsePack(7, SUUID()); }, true, false},
        {"AddProjectTempCabinetParam", [](CDeviceBase& d) { return d.AddProjectTempCabinetParam(7); }, false, false},
        // Cabinet layout.
        {"AddNewLayer", [](CDeviceBase& d) { return d.AddNewLayer(SCanvasLayerInfo()); }, true, true},
        {"DeleteLayer held", [](CDeviceBase& d) { return d.DeleteLayer(d.GetLayerID(0)); }, true, false},
        {"SetLayerName new", [](CDeviceBase& d) { return d.SetLayerName(d.GetLayerID(0), "x"); }, true, true},
        {"SetLayerShowOnOff same", [](CDeviceBase& d) { return d.SetLayerShowOnOff(d.GetLayerID(0), true); }, false,
         false},
        {"AddNewGroup", [](CDeviceBase& d) { return d.AddNewGroup(SGroupInfo()); }, true, true},
        {"DeleteGroup absent", [](CDeviceBase& d) { return d.DeleteGroup(SUUID()); }, false, false},
        {"DeleteAllGroup empty", [](CDeviceBase& d) { return d.DeleteAllGroup(); }, false, false},
        {"SetGroupSelect new",
         [](CDeviceBase& d) {
             // A group with default info is added so that SUUID() finds one; without it the id
             // would be absent, as in the DeleteGroup row.
             d.AddNewGroup(SGroupInfo());
             // AddNewGroup marks by itself. Without this line its mark would still be set and the
             // expected false would fail, although selecting a group does not mark.
             d.IsProjectModify(true);
             return d.SetGroupSelect(SUUID(), true);
         },
         true, false},
        {"SetGroupColor new",
         [](CDeviceBase& d) {
             d.AddNewGroup(SGroupInfo());
             // Here a missing clear would go unnoticed: the mark of AddNewGroup would satisfy the
             // expected true even if SetGroupColor marked nothing.
             d.IsProjectModify(true);
             return d.SetGroupColor(SUUID(), SColor{1, 0, 0, 255});
         },
         true, true},
        {"DeleteAllCabinet empty", [](CDeviceBase& d) { return d.DeleteAllCabinet(false); }, false, false},
        {"SetCabinetZOrder absent", [](CDeviceBase& d) { return d.SetCabinetZOrder(SUUID(), 3); }, false, false},
        {"SetUsedParamColorspace absent",
         [](CDeviceBase& d) { return d.SetUsedParamColorspace(7, SCabinetColorSpace()); }, false, false},
        {"SetHasDiffColorGamut new", [](CDeviceBase& d) { return d.SetHasDiffColorGamut(7, true); }, true, false},
        // Dynamic gamut.
        {"SetDynaOnOff new", [](CDeviceBase& d) { return d.SetDynaOnOff(true); }, true, true},
        {"SetDynaColorSpace same", [](CDeviceBase& d) { return d.SetDynaColorSpace(d.GetDynaColorSpace()); }, false,
         false},
        {"SetDynaColorTempAdjust new", [](CDeviceBase& d) { return d.SetDynaColorTempAdjust(true); }, true, true},
        {"SetCustomColorGamut new",
         [](CDeviceBase& d) {
             // Only rx is moved away from the default gamut. The new value is accepted with true
             // but must not mark, whereas the on/off switch and the colour temperature setting of
             // the same group do.
             SDColorGamutInfo gamut;
             gamut.rx = 0.6f;
             return d.SetCustomColorGamut(gamut);
         },
         true, false},
        {"SetUseCustomColorGamut new", [](CDeviceBase& d) { return d.SetUseCustomColorGamut(3, false); }, true,
         false},
        // Colour.
        {"SetColorReplaceOnOff new", [](CDeviceBase& d) { return d.SetColorReplaceOnOff(true); }, true, true},
        {"SetColorReplaceRule within 1e-6",
         [](CDeviceBase& d) {
             // A default rule stands for the one the device holds. The tolerance is moved by 5e-7,
             // less than the 1e-6 below which two values count as equal, so the call reports no
             // change. The gamma rows use the same margin: 2.4000005 against a held 2.4 differs by
             // 5e-7 and is ignored, while 2.41 differs by 0.01 and marks.
             SReplaceRule rule;
             rule.dColorTolerance += 5e-7;
             return d.SetColorReplaceRule(rule);
         },
         false, false},
        {"SetColorReplaceRule 2e-6 away",
         [](CDeviceBase& d) {
             // The other side of the limit: 2e-6 is more than 1e-6, so the same field now counts
             // as changed. Together the two rows fail if the comparison becomes exact or much
             // coarser.
             SReplaceRule rule;
             rule.dColorTolerance += 2e-6;
             return d.SetColorReplaceRule(rule);
         },
         true, true},
        {"SetColorHSV same", [](CDeviceBase& d) { return d.SetColorHSV(3, SColorMagicHSV()); }, false, false},
        {"SetColorRGB new", [](CDeviceBase& d) { return d.SetColorRGB(1, SColorMagicRGB{1.0, 0.0, 0.0}); }, true,
         true},
        {"SetCurvesPosition same", [](CDeviceBase& d) { return d.SetCurvesPosition(ECurvesType_0, d.GetCurvesPosition(ECurvesType_0)); },
         true, true},
        {"SetCurvesPosition type 7", [](CDeviceBase& d) { return d.SetCurvesPosition(ECurvesType(7), {}); }, true, true},
        {"SetReferencePosition same",
         [](CDeviceBase& d) { return d.SetReferencePosition(d.GetReferencePosition()); }, true, true},
        {"SetCurveLock same", [](CDeviceBase& d) { return d.SetCurveLock(false); }, false, false},
        {"CalcCurveTable", [](CDeviceBase& d) { return !d.CalcCurveTable(ECurvesType_0, ENetworkBitDepth_8Bit).empty(); },
         false, false},
        {"SetStrength same", [](CDeviceBase& d) { return d.SetStrength(100.0); }, false, false},
        {"SetStrength new", [](CDeviceBase& d) { return d.SetStrength(99.9); }, true, true},
        {"Set3DLUTData zeros", [](CDeviceBase& d) { return d.Set3DLUTData(d.Get3DLUTData().data()); }, false, false},
        {"Set3DLUTTitle new", [](CDeviceBase& d) { return d.Set3DLUTTitle("lut"); }, true, true},
        {"SetFreezeOnOff new", [](CDeviceBase& d) { return d.SetFreezeOnOff(true); }, true, true},
        {"SetBlackoutOnOff new", [](CDeviceBase& d) { return d.SetBlackoutOnOff(true); }, true, true},
        {"SetBlackoutFadeTime same", [](CDeviceBase& d) { return d.SetBlackoutFadeTime(0.2); }, false, false},
        {"SetBlackoutFadeTime new", [](CDeviceBase& d) { return d.SetBlackoutFadeTime(0.5); }, true, true},
        {"SetGamma within 1e-6", [](CDeviceBase& d) { return d.SetGamma(2.4000005); }, false, false},
        {"SetGamma new", [](CDeviceBase& d) { return d.SetGamma(2.41); }, true, true},
        {"SetPeakBrightness new", [](CDeviceBase& d) { return d.SetPeakBrightness(SPeakBrightness{false, 9}); }, true,
         true},
        // Receiving cards.
        {"AddReceiverInfo", [](CDeviceBase& d) { return d.AddReceiverInfo(TestPortMask(0), SReceiverStatus()); }, true,
         false},
        {"SetReceiverBeacon no card", [](CDeviceBase& d) { return d.SetReceiverBeacon(TestPortMask(0), 0, true); }, false,
         false},
        {"SetSeamEnable new", [](CDeviceBase& d) { return d.SetSeamEnable(true); }, true, true},
        // Input signals: the reported state and the layout type never mark.
        {"SetReferenceInStatus new",
         [](CDeviceBase& d) {
             // Differs from the state the device starts with, so the call returns true; as
             // reported state it must leave the project unmarked.
             SReferenceInStatus status{true, 50.0};
             return d.SetReferenceInStatus(status);
         },
         true, false},
        {"SetInputSignalInfos new",
         [](CDeviceBase& d) {
             // Replaces the whole list by one signal in slot 4. The fixture has no signals, so
             // this is a change, yet signal lists come from reported state and do not mark.
             std::vector<SInputSignal> list(1);
             list[0].mask.slotNum = 4;
             return d.SetInputSignalInfos(list);
         },
         true, false},
        {"AddInputSignalInfo new",
         [](CDeviceBase& d) {
             // A default signal is enough to count as new on a device without any. That adding
             // does not mark is what allows WithSignal to go without a clearing read of its own.
             SInputSignal signal;
             return d.AddInputSignalInfo(signal);
         },
         true, false},
        {"RemoveInputSignalInfo held",
         [](CDeviceBase& d) {
             // The signal is added first so that there is something to remove. Neither the adding
             // nor the removal may mark, so a clear flag at the end vouches for both steps.
             SSignalMask mask = WithSignal(d);
             return d.RemoveInputSignalInfo(mask);
         },
         true, false},
        {"SetSignalConnected new", [](CDeviceBase& d) { return d.SetSignalConnected(WithSignal(d), false); }, true,
         false},
        {"SetEDIDSupport new",
         [](CDeviceBase& d) { return d.SetEDIDSupport(WithSignal(d), SEDIDSupport{1, 2, 3}); }, true, false},
        {"SetSignalStatus",
         [](CDeviceBase& d) {
             // The result of this row is not what the setter returns but whether the status can be
             // read back: a width of 7 is stored under the signal's mask and GetStatus must give 7
             // again.
             SCnntSignalStatus status;
             status.iWidth = 7;
             SSignalMask mask = WithSignal(d);
             d.SetSignalStatus(mask, status);
             return d.GetStatus(mask).iWidth == 7;
         },
         true, false},
        {"SetSignalLayerLayoutType new", [](CDeviceBase& d) { return d.SetSignalLayerLayoutType(2); }, true, false},
        // Input signals: the project settings mark when they change.
        {"SetEDID same", [](CDeviceBase& d) { return d.SetEDID(WithSignal(d), SSignalEDID()); }, false, false},
        {"SetEDID new", [](CDeviceBase& d) { return d.SetEDID(WithSignal(d), SSignalEDID{3840, 2160, 60.0, 1, 0}); },
         true, true},
        {"SetEDID no signal", [](CDeviceBase& d) { return d.SetEDID(SSignalMask(), SSignalEDID{1, 1, 1.0, 1, 1}); },
         false, false},
        {"SetColorFormat new", [](CDeviceBase& d) { return d.SetColorFormat(WithSignal(d), SColorFormat{1, 0}); }, true,
         true},
        {"SetColorAdjust new",
         [](CDeviceBase& d) { return d.SetColorAdjust(WithSignal(d), SColorAdjust{1, 2, 3, 4}); }, true, true},
        {"SetColorHighlight same",
         [](CDeviceBase& d) { return d.SetColorHighlight(WithSignal(d), SColorHighlight()); }, false, false},
        {"SetColorShadow new",
         [](CDeviceBase& d) {
             // One component is changed and the rest keep their defaults, so a difference in red
             // alone has to be noticed.
             SColorShadow shadow;
             shadow.red = 50.0;
             return d.SetColorShadow(WithSignal(d), shadow);
         },
         true, true},
        {"SetBalance new", [](CDeviceBase& d) { return d.SetBalance(WithSignal(d), SBalance{1, 1, 1}); }, true, true},
        {"SetSignalLowLatency new", [](CDeviceBase& d) { return d.SetSignalLowLatency(WithSignal(d), true); }, true,
         true},
        {"SetColorSpace new",
         [](CDeviceBase& d) {
             // Changes just the quick-set choice; the other members keep the defaults that a newly
             // added signal is taken to hold.
             SInputColorSpace space;
             space.enQuickSet = 2;
             return d.SetColorSpace(WithSignal(d), space);
         },
         true, true},
        {"SetViewportRt new", [](CDeviceBase& d) { return d.SetViewportRt(WithSignal(d), SDRect{0, 0, 10, 10}); },
         true, true},
        {"SetViewportType new", [](CDeviceBase& d) { return d.SetViewportType(WithSignal(d), 1); }, true, true},
        {"SetViewportCropEnable new", [](CDeviceBase& d) { return d.SetViewportCropEnable(WithSignal(d), true); },
         true, true},
        {"SetGlobalHDRInfo same", [](CDeviceBase& d) { return d.SetGlobalHDRInfo(SGlobalHDRInfo()); }, false, false},
        {"SetGlobalHDRInfo new",
         [](CDeviceBase& d) {
             // The row above passes a default SGlobalHDRInfo and expects no change, so the gain of
             // 2.0 is the sole difference that can cause the mark here.
             SGlobalHDRInfo hdr;
             hdr.dPQGain = 2.0;
             return d.SetGlobalHDRInfo(hdr);
         },
         true, true},
        // Signal layers.
        {"AddSignalLayer no input",
         [](CDeviceBase& d) {
             // Type 2 is set first so that a later 6 can only come from the refused add. Setting
             // it does not mark, as the layout type row above shows.
             d.SetSignalLayerLayoutType(2);
             bool added = d.AddSignalLayer(SUUID(), SSignalLayer());
             // Folds two checks into one bool: the result is false only if the layer was refused
             // and the layout type went to 6. With added false and type 6 it is false || false =
             // false, as the row expects; had the type stayed 2, it would be false || true = true
             // and the row would fail.
             return added || d.GetSignalLayerLayoutType() != 6;
         },
         false, false},
        {"AddSignalLayer new",
         [](CDeviceBase& d) {
             // The mask must come from a signal the device knows, otherwise the add is refused as
             // in the row before. The id passed is the layer's own default one.
             SSignalLayer layer;
             layer.mask = WithSignal(d);
             return d.AddSignalLayer(layer.id, layer);
         },
         true, true},
        {"AddSignalLayer same",
         [](CDeviceBase& d) {
             // WithLayer returns with the flag clear, and the layer is read back from the device,
             // so the second add brings an existing id with identical content. It must count as no
             // change rather than as a second layer.
             SUUID id = WithLayer(d);
             return d.AddSignalLayer(id, d.GetSignalLayer(id));
         },
         false, false},
        {"RemoveSignalLayer held", [](CDeviceBase& d) { return d.RemoveSignalLayer(WithLayer(d)); }, true, true},
        {"RemoveSignalLayer absent", [](CDeviceBase& d) { return d.RemoveSignalLayer(SUUID()); }, false, false},
        {"ClearAllSignalLayer empty", [](CDeviceBase& d) { return d.ClearAllSignalLayer(); }, true, true},
        {"SetSignalLayerRect new", [](CDeviceBase& d) { return d.SetSignalLayerRect(WithLayer(d), SDRect{1, 1, 1, 1}); },
         true, true},
        {"SetSignalLayerRect absent", [](CDeviceBase& d) { return d.SetSignalLayerRect(SUUID(), SDRect{1, 1, 1, 1}); },
         false, false},
        {"SetSignalLayerAspectRatio new", [](CDeviceBase& d) { return d.SetSignalLayerAspectRatio(WithLayer(d), 1); },
         true, true},
        {"SetSignalLayerZValue same", [](CDeviceBase& d) { return d.SetSignalLayerZValue(WithLayer(d), 0); }, false,
         false},
        {"SetSignalLayerZValue new", [](CDeviceBase& d) { return d.SetSignalLayerZValue(WithLayer(d), 3); }, true,
         true},
        {"SetSignalLayerLock new", [](CDeviceBase& d) { return d.SetSignalLayerLock(WithLayer(d), true); }, true, true},
        {"SetSignalLayerSignalMask new",
         [](CDeviceBase& d) {
             // The layer starts on signal 0 and is moved to signal 1, which is added just before
             // the call. That add comes after the clearing read in WithLayer but does not mark, so
             // the mark belongs to SetSignalLayerSignalMask.
             SUUID id = WithLayer(d);
             return d.SetSignalLayerSignalMask(id, WithSignal(d, 1));
         },
         true, true},
        // Health settings.
        {"SetBAlwaysDisplay new", [](CDeviceBase& d) { return d.SetBAlwaysDisplay(true); }, true, true},
        {"SetRcvHumidity same", [](CDeviceBase& d) { return d.SetRcvHumidity(SRcvHumidity()); }, false, false},
        {"SetSenderMail new",
         [](CDeviceBase& d) { return d.SetSenderMail(SSenderMail{"a@b.c", "x", "smtp", false, 25}); }, true, true},
        {"SetInputSignalInfo", [](CDeviceBase& d) { return d.SetInputSignalInfo(SInputInfo()); }, true, true},
    };
    return table;
}

}  // namespace

// Every row gets its own SFixture, so a value set by one row cannot turn a "new" row into a "same"
// row later on. This costs one device per row but keeps the expectations independent of each
// other.
TEST(DeviceMarking, SettersMarkExactlyWhenTheyChangeProjectSettings)
{
    for (const SMarkRow& row : rows()) {
        // All rows fail on the same source lines, so the row name is attached to each failure
        // message.
        SCOPED_TRACE(row.name);
        SFixture fixture;
        // Guards the premise of the table: with a flag already set, rows that expect a mark would
        // pass without testing anything. Being an ASSERT, it ends the test at the first such row,
        // while the EXPECT checks below let the remaining rows run.
        ASSERT_FALSE(fixture.device.IsProjectModify(false));
        // The call has to come before the flag is read in the next statement; the two checks are
        // separate so that a failure tells a wrong return value from a wrong mark.
        EXPECT_EQ(row.call(fixture.device), row.result);
        EXPECT_EQ(fixture.device.IsProjectModify(false), row.marks);
    }
}

// Calls a selection of getters on one device and looks at the flag once at the end. A failure
// therefore says that one of them marked, but not which.
TEST(DeviceMarking, GettersNeverMark)
{
    SFixture fixture;
    CDeviceBase& d = fixture.device;
    // An import error that asks the user; the getter then takes the question.
    SUpgradeErrorEx askError;
    askError.uiErrorKind = 2;
    d.SetUpgradeImportError(askError);
    // Placed after the setup, so that a mark left by SetUpgradeImportError cannot be blamed on a
    // getter.
    d.IsProjectModify(true);
    std::vector<SFirmwareInfo> firmware;
    d.GetFirmwareInfos(firmware);
    d.GetProcessorName();
    d.GetCurrentProjectID();
    // The one getter here whose value is checked: true confirms that the question was pending and
    // is taken by this call. So even a getter that changes device state is covered by the flag
    // check at the end.
    EXPECT_TRUE(d.GetPrcImportNeedAskInfo());
    d.GetScalerOnOff();
    d.GetCustomPicture();
    d.GetFrameImageMd5();
    d.GetViewScaling();
    d.GetPresetConfig(0);
    std::vector<SSeamData> seams;
    d.GetAllSeam(seams);
    EXPECT_FALSE(d.IsProjectModify(false));
}

// Walks through the flag's whole cycle. SetProjectModify returns whether the flag changed, not its
// new state, and IsProjectModify returns the state before any clearing.
TEST(DeviceMarking, ModifiedFlagSetAndClear)
{
    SFixture fixture;
    CDeviceBase& d = fixture.device;
    EXPECT_TRUE(d.SetProjectModify(true));
    EXPECT_FALSE(d.SetProjectModify(true));
    EXPECT_TRUE(d.IsProjectModify(false));
    // Returns the old state, true, and clears the flag in the same call, so the plain read that
    // follows gives false.
    EXPECT_TRUE(d.IsProjectModify(true));
    EXPECT_FALSE(d.IsProjectModify(false));
    EXPECT_FALSE(d.SetProjectModify(false));
    // A setter given the held value leaves a set flag set and a clear one clear.
    EXPECT_FALSE(d.SetScalerOnOff(true));
    EXPECT_FALSE(d.IsProjectModify(false));
    // Repeats the no-change call with the flag set: a setter that stored its own "changed" result
    // in the flag would wipe out an earlier mark, and the last check would catch that.
    d.SetProjectModify(true);
    EXPECT_FALSE(d.SetScalerOnOff(true));
    EXPECT_TRUE(d.IsProjectModify(false));
}
