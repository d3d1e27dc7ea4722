#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

// Plain value records shared by the device model, the request handlers,
// project storage and the hardware model.

struct SUUID {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {0, 0, 0, 0, 0, 0, 0, 0};

    SUUID() = default;
    // Reads the 8-4-4-16 text form the way "%02X" fields are scanned;
    // fields after the first mismatch stay 0.
    explicit SUUID(const std::string& text);

    // "XXXXXXXX-XXXX-XXXX-XXXXXXXXXXXXXXXX", 35 upper-case characters.
    std::string ToString() const;
    bool isEmpty() const;

    bool operator==(const SUUID& other) const;
    bool operator!=(const SUUID& other) const { return !(*this == other); }
    bool operator<(const SUUID& other) const;
};

// The null id (process-wide constant).
const SUUID& GetNULL_UUID();

struct SDColorGamutInfo {
    float rb = 244.0f, rx = 0.687f, ry = 0.3128f;
    float gb = 584.0f, gx = 0.188f, gy = 0.711f;
    float bb = 55.0f, bx = 0.137f, by = 0.051f;
    float wb = 883.0f, wx = 0.3127f, wy = 0.3295f;

    // Each value within 1e-6 of its counterpart.
    bool operator==(const SDColorGamutInfo& other) const;
    bool operator!=(const SDColorGamutInfo& other) const { return !(*this == other); }
    // True when at least one value lies in its range.
    bool IsValid() const;
};

// Signed 32-bit fields: year (full), month 1..12, day, hour, minute, second.
struct SDDateTime {
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;

    static SDDateTime Now();
    bool operator==(const SDDateTime& o) const = default;
};

// Key of an output port or fibre; the default value is "no port".
struct SOutputMask {
    int32_t slot_number = 0;
    int32_t board_type = 0;
    int32_t port_index = 0;        // index on the board
    int32_t global_port_index = -1;

    bool operator==(const SOutputMask& o) const = default;
    bool operator<(const SOutputMask& o) const
    {
        return std::tie(slot_number, board_type, port_index, global_port_index) <
               std::tie(o.slot_number, o.board_type, o.port_index, o.global_port_index);
    }
};

struct SDRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const SDRect& o) const = default;
};

struct SSize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const SSize& o) const = default;
};

struct SPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const SPoint& o) const = default;
};

struct SColor {
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    int32_t alpha = 0;
    bool operator==(const SColor& o) const = default;
};

// Video bit depth on the LED network.
enum ENetworkBitDepth : int32_t {
    ENetworkBitDepth_8Bit = 0,
    ENetworkBitDepth_10Bit = 1,
    ENetworkBitDepth_12Bit = 2,
};

struct SDModuleInfo {
    int32_t jx_index = -1;  // index in the card's chain
    int32_t in_index = -1;  // input index
    std::string module_id;
    bool valid = false;     // calibration data present
    int16_t manufacture_id = -1;
    int16_t product_family = -1;
    int16_t quendaTVSID = -1;  // product id
    int32_t offset_x = -1;
    int32_t offset_y = -1;
    int32_t width = -1;
    int32_t height = -1;
    int32_t red_gain = 0;
    int32_t green_gain = 0;
    int32_t blue_gain = 0;
    int32_t global_gain = 0;
    SDColorGamutInfo origin_gamut;  // before calibration
    SDColorGamutInfo after_gamut;   // after calibration

    SDModuleInfo() = default;
    SDModuleInfo(const SDModuleInfo&) = default;
    SDModuleInfo& operator=(const SDModuleInfo& other);
    bool operator==(const SDModuleInfo& other) const;
};

struct SDVoltageInfo {
    int32_t type = 0;
    int32_t index = 0;
    bool valid = false;
    double voltage = 0.0;
};

struct SDPowerInfo {
    int32_t type = 0;
    int32_t index = 0;
    bool valid = false;
    bool normal = false;
};

struct SDFanInfo {
    int32_t type = 0;
    int32_t index = 0;
    bool valid = false;
    int32_t speed = 0;
};

struct SRcvUpgradeStatus {
    int32_t cur_status = 0;  // 2 upgrading, 3 upgraded, 4 failed
    bool crc_check = false;
    int32_t op_flash_type = 0;
    int32_t op_flash_frame = 0;
    bool b_support_sdram = false;
    bool b_has_golden_backup = false;
    bool b_support_sel_part = false;
    bool b_support_golden_upgrade = false;
    int32_t golden_start_addr = 0;
    int32_t start_addr = 0;
    int32_t real_length = 0;
    int32_t file_length = 0;

    bool operator==(const SRcvUpgradeStatus& o) const = default;
};

struct SReceiverStatus {
    SOutputMask mask;        // port feeding the card
    int32_t rcv_index = 0;   // index in the port's chain
    int32_t rcv_type = 0;
    std::string serial_number;
    std::string cabinet_type;
    int32_t arm_main_version = 0;
    int32_t arm_sub_version = 0;
    int32_t fpga_main_version = 0;
    int32_t fpga_sub_version = 0;
    bool temperature_valid = false;
    double temperature = 0.0;
    bool humidity_valid = false;
    double humidity = 0.0;
    int32_t error_frame_count = 0;
    int32_t frame_sum = 0;
    int32_t work_time = 0;
    bool beacon = false;
    bool support_22a = true;
    bool support_reserved = false;
    bool support_brightness_calib = false;
    bool support_color_calib = false;
    bool support_pemra_bit = true;
    int32_t calibration_type = 0;
    int32_t test_module_type = 0;
    float test_value = 0.0f;
    bool osd_enable = false;
    bool osd_large_font = false;
    int32_t manufacture_id = 0;
    int32_t product_family = 0;
    int32_t quenda_tv_sid = 0;
    int32_t max_brightness = 4000;
    float brightness = 1.0f;
    bool seam_enable = false;
    int32_t module_rows = 0;
    int32_t module_cols = 0;
    std::map<int32_t, SDModuleInfo> module_infos;
    std::map<int32_t, SDVoltageInfo> voltage_infos;
    std::map<int32_t, SDPowerInfo> power_infos;
    std::map<int32_t, SDFanInfo> fan_infos;
    SRcvUpgradeStatus upgrade_status;
    SDColorGamutInfo origin_gamut;  // before calibration
    SDColorGamutInfo after_gamut;   // stored gamut, after calibration
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;
    int32_t reserved3 = 0;

    // After gamut of the first valid module, else the card's stored gamut.
    SDColorGamutInfo GetAfterGamut() const;
    // Origin gamut of the first valid module, else the card's own.
    SDColorGamutInfo GetOriginGamut() const;
    // Cabinet parameter id of the card.
    uint32_t GetCabinetParamId() const;
    // Equal in everything but the measured values.
    bool CompareWithoutPrecision(const SReceiverStatus& other) const;
    // Takes every field of source except the module map, the module rows
    // and columns and the upgrade status, of which only the CRC flag.
    void CopyRcvBasicInfo(const SReceiverStatus& source);
};

// (manufacturer << 16) | ((family << 8) & 0xFFFF) | (product & 0xFF)
uint32_t MakeCabinetParamId(int32_t manufacturer, int32_t family, int32_t product);

struct SCabinetColorSpace {
    int32_t selected_space = 0;
    int32_t red_space = 0;
    double red_x = static_cast<double>(0.68f);
    double red_y = static_cast<double>(0.32f);
    double red_luminance = static_cast<double>(33.08f);
    double red_custom_x = static_cast<double>(0.708f);
    double red_custom_y = static_cast<double>(0.292f);
    int32_t green_space = 0;
    double green_x = static_cast<double>(0.265f);
    double green_y = static_cast<double>(0.69f);
    double green_luminance = 100.0;
    double green_custom_x = static_cast<double>(0.17f);
    double green_custom_y = static_cast<double>(0.797f);
    int32_t blue_space = 0;
    double blue_x = static_cast<double>(0.15f);
    double blue_y = static_cast<double>(0.06f);
    double blue_luminance = static_cast<double>(11.45f);
    double blue_custom_x = static_cast<double>(0.131f);
    double blue_custom_y = static_cast<double>(0.046f);
    int32_t white_space = 0;
    double white_x = static_cast<double>(0.3127f);
    double white_y = static_cast<double>(0.329f);
    double white_luminance = static_cast<double>(144.53f);
    double full_color = 0.0;

    bool operator!=(const SCabinetColorSpace& other) const;
    bool operator==(const SCabinetColorSpace& other) const { return !(*this != other); }
};

struct SCabinetParam {
    uint32_t param_id = 0;
    SUUID pack_id;
    std::string company_name;
    std::string param_name;
    std::string status;
    std::string version;
    std::map<uint8_t, std::string> fpga_firmwares;  // card type -> file name
    int32_t width = 128;
    int32_t height = 128;
    int32_t module_cols = 1;  // modules across
    int32_t module_rows = 1;  // modules down
    int32_t power_count = 0;
    int32_t max_luminance = 1000;
    double max_frame_rate = 120.0;
    int32_t chip_type = 0;
    int32_t calibration_source = 0;
    SCabinetColorSpace color_space;
    std::string color_space_text;
    bool support_virtual_pixel = false;
    bool support_temperature_drift = false;
    bool support_shutter_lock = true;
    int32_t gamma_support = 0;
    bool support_grayscale_optimize = true;
    bool first_use = true;
    int32_t physical_width = 0;
    int32_t physical_height = 0;
    std::string decode_ic;
    int32_t scan_mode = -1;
    int32_t split_mode = -1;
    int32_t split_style = -1;
    int32_t refresh_rate = -1;
    int32_t gray_level = -1;
    double dclk = -1.0;
    double brightness_efficiency = -1.0;
    std::string capability;
    std::string image_name;
    std::string extra_text;

    bool operator==(const SCabinetParam& other) const;
    bool operator!=(const SCabinetParam& other) const { return !(*this == other); }
};

struct SProjectBasicInfo {
    SUUID project_id;
    std::string project_name;
    int32_t first_version = 0;
    int32_t second_version = 0;
    SDDateTime modify_time = SDDateTime::Now();
    int64_t file_size = 0;
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;
};

struct SBackupEntry {
    int32_t global_index = 0;
    bool is_backup = false;
    int32_t primary_index = 0;
    bool operator==(const SBackupEntry& o) const = default;
};

struct SNewProjectInfo {
    SUUID project_id;
    SUUID layer_id;
    std::string layer_name;
    std::string project_name;
    int32_t resolution_index = 0;
    int32_t canvas_width = 8192;
    int32_t canvas_height = 2160;
    bool hdr_on = false;
    int32_t failover_role = 0;
    int32_t first_version = 0;
    int32_t second_version = 0;
    SDDateTime create_time = SDDateTime::Now();
    int64_t file_size = 0;
    bool fiber_backup = false;  // true: fiber_backups apply, false: port_backups
    std::vector<SBackupEntry> fiber_backups;
    std::vector<SBackupEntry> port_backups;
};

struct SFirmwareInfo {
    int32_t slot_number = 0;
    int32_t board_type = 0;
    int32_t board_index = 0;  // among boards of the same type
    int32_t chip_index = 0;
    int32_t chip_type = 0;
    int32_t main_version = 0;
    int32_t sub_version = 0;
    int32_t svn_version = 0;
    std::string pcb_version;
    std::string chip_version;
    std::string software_version;
    std::string fpga_version;

    bool operator==(const SFirmwareInfo& o) const = default;
};

// Key of an input signal. The device model treats two masks as the same
// signal when slot, board type, source index and signal type agree
// (see IsSameSignal); operator< orders by all five fields.
struct SSignalMask {
    int32_t slotNum = 0;
    int32_t boardType = 0;
    int32_t sameBoardIndex = 0;
    int32_t sourceIndex = 0;
    int32_t eSignalType = -1;  // 0, 0, 0, 0, -1 is the null mask

    bool IsSameSignal(const SSignalMask& o) const
    {
        return slotNum == o.slotNum && boardType == o.boardType && sourceIndex == o.sourceIndex &&
               eSignalType == o.eSignalType;
    }
    bool operator==(const SSignalMask& o) const { return IsSameSignal(o); }
    bool operator!=(const SSignalMask& o) const { return !IsSameSignal(o); }
    bool operator<(const SSignalMask& o) const
    {
        return std::tie(slotNum, boardType, sameBoardIndex, sourceIndex, eSignalType) <
               std::tie(o.slotNum, o.boardType, o.sameBoardIndex, o.sourceIndex, o.eSignalType);
    }
};

// One receiving card: its port and its index on the port's chain.
struct SReceiverMask {
    SOutputMask port;
    int32_t rcv_index = 0;
};
