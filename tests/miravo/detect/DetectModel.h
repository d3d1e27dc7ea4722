#pragma once

#include <vector>

#include "core/ValueTypes.h"
#include "device/CDeviceBase.h"

// The device model as the simulator's default data fills it (identity,
// status and inventory; no receivers, no files).
namespace detectmodel {

inline const char* kProjectId = "E4F8FE5F-5188-4933-B6450699940B9F58";

inline void fillDefaults(CDeviceBase& device)
{
    device.SetProcessorMACAddr("00-00-00-00-00-00");
    SFirmwareInfo main;
    main.board_type = 240;
    main.chip_type = 2;
    main.main_version = 1;
    main.svn_version = 9527;
    SFirmwareInfo back;
    back.slot_number = 1;
    back.board_type = 241;
    back.chip_type = 1;
    back.main_version = 1;
    device.SetFirmwareInfos({main, back});
    device.SetPreEchoViewAddress("rtsp://127.0.0.1:8000/preview/data");
    device.SetProcessorName("Simulator");
    SDeviceTemperature t1;
    t1.iBoardType = 240;
    t1.iChipType = 2;
    t1.bValid = 1;
    t1.dTemperature = 50.0;
    SDeviceTemperature t2;
    t2.iSlotNum = 1;
    t2.iBoardType = 241;
    t2.iChipType = 1;
    t2.bValid = 1;
    t2.dTemperature = 52.0;
    device.SetTemperatureInfo(std::vector<SDeviceTemperature>{t1, t2});
    SProjectBasicInfo project;
    project.project_id = SUUID(kProjectId);
    project.project_name = "123456";
    project.first_version = 1;
    project.modify_time = SDDateTime{2022, 7, 16, 10, 20, 20};
    project.file_size = 5000;
    device.SetProjectBasicInfos({{project.project_id, project}});
    device.SetCurrentProjectID(project.project_id);
    SNetworkControl network;
    network.uiIPAddress = 0x7F000001;
    network.uiSubnetMask = 0xFFFFFF00;
    network.uiDefaultGateway = 0x7F000001;
    device.SetNetworkControl(network);
    device.SetCabinetBackLed(true);
    device.SetOnlyRearIndicator(true);
    SProcessorSupportInfo support;
    support.bImportImage = true;
    support.iMaxExtraDelayCount = 3;
    support.b3D = true;
    // The list the initial copy derives from the maximum canvas.
    support.vecCanvasSupportList = {0, 1, 2, 4, 5, 6, 3, 7};
    device.SetSupportInfos(support);
    std::vector<SInputSignal> signals;
    const int keys[4][5] = {{17, 0, 0, 1, 2}, {16, 27, 0, 1, 1}, {17, 0, 0, 0, 2}, {16, 27, 0, 0, 1}};
    for (const auto& k : keys) {
        SInputSignal signal;
        signal.mask = SSignalMask{k[0], k[1], k[2], k[3], k[4]};
        signal.status.iInterfaceType = 0;
        signal.status.iWidth = 3840;
        signal.status.iHeight = 2160;
        signal.status.dFrameRate = 60.0;
        signal.status.iColorDepth = 10;
        signal.status.iSampling = 2;
        signals.push_back(signal);
    }
    device.SetInputSignalInfos(signals);
    std::vector<SOutputPort> ports;
    for (int i = 0; i < 40; ++i) {
        SOutputPort port;
        port.mask = SOutputMask{i / 10, 0, 0, i};
        port.bConnected = i < 20;
        port.dSpeed = 1.0;
        port.color = SColor{193, 203, 206, 255};
        port.fixedBackup.dSpeed = 1.0;
        ports.push_back(port);
    }
    device.SetOutputPortInfos(ports);
    std::vector<SOutputFiber> fibers;
    for (int j = 0; j < 4; ++j) {
        SOutputFiber fiber;
        fiber.mask = SOutputMask{0, 0, 0, j};
        fiber.bConnected = j < 2;
        for (int k = 0; k < 10; ++k) {
            fiber.vecNetPorts.push_back(SOutputMask{j, 0, 0, 10 * j + k});
        }
        fibers.push_back(fiber);
    }
    device.SetFiberInfos(fibers);
}

}  // namespace detectmodel
