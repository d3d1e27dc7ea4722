#include "core/ValueTypes.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

bool nearlyEqual(double a, double b, double tolerance)
{
    // NaN compares as not different, like the stored records expect.
    return !(std::fabs(a - b) > tolerance);
}

}  // namespace

SUUID::SUUID(const std::string& text)
{
    unsigned int f[16] = {0};
    std::sscanf(text.c_str(),
                "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X%02X%02X",
                &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7], &f[8], &f[9],
                &f[10], &f[11], &f[12], &f[13], &f[14], &f[15]);
    uint8_t b[16];
    for (int i = 0; i < 16; ++i)
        b[i] = static_cast<uint8_t>(f[i] & 0xFF);
    data1 = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
    data2 = static_cast<uint16_t>((b[4] << 8) | b[5]);
    data3 = static_cast<uint16_t>((b[6] << 8) | b[7]);
    std::memcpy(data4, b + 8, 8);
}

std::string SUUID::ToString() const
{
    char buf[40];
    std::snprintf(buf, sizeof(buf),
                  "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X%02X%02X",
                  (data1 >> 24) & 0xFF, (data1 >> 16) & 0xFF, (data1 >> 8) & 0xFF, data1 & 0xFF,
                  (data2 >> 8) & 0xFF, data2 & 0xFF, (data3 >> 8) & 0xFF, data3 & 0xFF,
                  data4[0], data4[1], data4[2], data4[3], data4[4], data4[5], data4[6], data4[7]);
    return buf;
}

bool SUUID::isEmpty() const { return ToString() == "00000000-0000-0000-0000000000000000"; }

bool SUUID::operator==(const SUUID& other) const
{
    return data1 == other.data1 && data2 == other.data2 && data3 == other.data3 &&
           std::memcmp(data4, other.data4, 8) == 0;
}

bool SUUID::operator<(const SUUID& other) const
{
    if (data1 != other.data1)
        return data1 < other.data1;
    if (data2 != other.data2)
        return data2 < other.data2;
    if (data3 != other.data3)
        return data3 < other.data3;
    return std::memcmp(data4, other.data4, 8) < 0;
}

const SUUID& GetNULL_UUID()
{
    static const SUUID nullId;
    return nullId;
}

bool SDColorGamutInfo::operator==(const SDColorGamutInfo& o) const
{
    const float a[12] = {rb, rx, ry, gb, gx, gy, bb, bx, by, wb, wx, wy};
    const float b[12] = {o.rb, o.rx, o.ry, o.gb, o.gx, o.gy, o.bb, o.bx, o.by, o.wb, o.wx, o.wy};
    for (int i = 0; i < 12; ++i) {
        if (!nearlyEqual(a[i], b[i], 1e-6))
            return false;
    }
    return true;
}

bool SDColorGamutInfo::IsValid() const
{
    auto lumInRange = [](float v) { return static_cast<double>(v) >= 1e-6 && v <= 100000.0f; };
    auto xyInRange = [](float v) { return static_cast<double>(v) >= 1e-6 && v <= 1.0f; };
    return lumInRange(rb) || xyInRange(rx) || xyInRange(ry) || lumInRange(gb) || xyInRange(gx) ||
           xyInRange(gy) || lumInRange(bb) || xyInRange(bx) || xyInRange(by) || lumInRange(wb) ||
           xyInRange(wx) || xyInRange(wy);
}

SDDateTime SDDateTime::Now()
{
    std::time_t t = std::time(nullptr);
    std::tm tmLocal{};
    localtime_r(&t, &tmLocal);
    SDDateTime d;
    d.year = tmLocal.tm_year + 1900;
    d.month = tmLocal.tm_mon + 1;
    d.day = tmLocal.tm_mday;
    d.hour = tmLocal.tm_hour;
    d.minute = tmLocal.tm_min;
    d.second = tmLocal.tm_sec;
    return d;
}

SDModuleInfo& SDModuleInfo::operator=(const SDModuleInfo& other)
{
    if (this == &other)
        return *this;
    jx_index = other.jx_index;
    in_index = other.in_index;
    module_id = other.module_id;
    valid = other.valid;
    manufacture_id = other.manufacture_id;
    product_family = other.product_family;
    quendaTVSID = other.quendaTVSID;
    offset_x = other.offset_x;
    offset_y = other.offset_y;
    width = other.width;
    height = other.height;
    red_gain = other.red_gain;
    green_gain = other.green_gain;
    blue_gain = other.blue_gain;
    global_gain = other.global_gain;
    origin_gamut = other.origin_gamut;
    after_gamut = other.after_gamut;
    return *this;
}

bool SDModuleInfo::operator==(const SDModuleInfo& o) const
{
    return jx_index == o.jx_index && in_index == o.in_index && module_id == o.module_id &&
           valid == o.valid && manufacture_id == o.manufacture_id &&
           product_family == o.product_family && quendaTVSID == o.quendaTVSID &&
           offset_x == o.offset_x && offset_y == o.offset_y && width == o.width &&
           height == o.height && red_gain == o.red_gain && green_gain == o.green_gain &&
           blue_gain == o.blue_gain && global_gain == o.global_gain &&
           origin_gamut == o.origin_gamut && after_gamut == o.after_gamut;
}

uint32_t MakeCabinetParamId(int32_t manufacturer, int32_t family, int32_t product)
{
    return (static_cast<uint32_t>(manufacturer) << 16) |
           ((static_cast<uint32_t>(family) << 8) & 0xFFFFu) |
           (static_cast<uint32_t>(product) & 0xFFu);
}

SDColorGamutInfo SReceiverStatus::GetAfterGamut() const
{
    for (const auto& [key, module] : module_infos) {
        if (module.valid)
            return module.after_gamut;
    }
    return after_gamut;
}

SDColorGamutInfo SReceiverStatus::GetOriginGamut() const
{
    for (const auto& [key, module] : module_infos) {
        if (module.valid)
            return module.origin_gamut;
    }
    return origin_gamut;
}

uint32_t SReceiverStatus::GetCabinetParamId() const
{
    int32_t product = quenda_tv_sid;
    for (const auto& [key, module] : module_infos) {
        if (module.valid && module.quendaTVSID > 0) {
            product = module.quendaTVSID;
            break;
        }
    }
    return MakeCabinetParamId(manufacture_id, product_family, product);
}

void SReceiverStatus::CopyRcvBasicInfo(const SReceiverStatus& source)
{
    if (this == &source)
        return;
    std::map<int32_t, SDModuleInfo> modules = std::move(module_infos);
    const int32_t rows = module_rows;
    const int32_t cols = module_cols;
    SRcvUpgradeStatus upgrade = upgrade_status;
    *this = source;
    module_infos = std::move(modules);
    module_rows = rows;
    module_cols = cols;
    upgrade.crc_check = source.upgrade_status.crc_check;
    upgrade_status = upgrade;
}

bool SReceiverStatus::CompareWithoutPrecision(const SReceiverStatus& o) const
{
    if (!(mask == o.mask && rcv_index == o.rcv_index && rcv_type == o.rcv_type &&
          serial_number == o.serial_number && cabinet_type == o.cabinet_type &&
          arm_main_version == o.arm_main_version && arm_sub_version == o.arm_sub_version &&
          fpga_main_version == o.fpga_main_version && fpga_sub_version == o.fpga_sub_version &&
          temperature_valid == o.temperature_valid && humidity_valid == o.humidity_valid &&
          beacon == o.beacon && support_22a == o.support_22a &&
          support_reserved == o.support_reserved &&
          support_brightness_calib == o.support_brightness_calib &&
          support_color_calib == o.support_color_calib &&
          support_pemra_bit == o.support_pemra_bit && calibration_type == o.calibration_type &&
          test_module_type == o.test_module_type))
        return false;
    if (std::fabs(test_value - o.test_value) > 0.00001f)
        return false;
    if (!(osd_enable == o.osd_enable && osd_large_font == o.osd_large_font &&
          manufacture_id == o.manufacture_id && product_family == o.product_family &&
          quenda_tv_sid == o.quenda_tv_sid && max_brightness == o.max_brightness &&
          seam_enable == o.seam_enable && module_rows == o.module_rows &&
          module_cols == o.module_cols))
        return false;
    if (module_infos != o.module_infos)
        return false;
    auto sameMap = [](const auto& a, const auto& b, auto same) {
        if (a.size() != b.size())
            return false;
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
            if (i->first != j->first || !same(i->second, j->second))
                return false;
        }
        return true;
    };
    if (!sameMap(voltage_infos, o.voltage_infos, [](const SDVoltageInfo& a, const SDVoltageInfo& b) {
            return a.type == b.type && a.index == b.index && a.valid == b.valid &&
                   std::fabs(a.voltage - b.voltage) <= 0.000001;
        }))
        return false;
    if (!sameMap(power_infos, o.power_infos, [](const SDPowerInfo& a, const SDPowerInfo& b) {
            return a.type == b.type && a.index == b.index && a.valid == b.valid &&
                   a.normal == b.normal;
        }))
        return false;
    if (!sameMap(fan_infos, o.fan_infos, [](const SDFanInfo& a, const SDFanInfo& b) {
            return a.type == b.type && a.index == b.index && a.valid == b.valid &&
                   a.speed == b.speed;
        }))
        return false;
    return upgrade_status == o.upgrade_status && reserved1 == o.reserved1 &&
           reserved2 == o.reserved2 && reserved3 == o.reserved3 &&
           origin_gamut == o.origin_gamut && after_gamut == o.after_gamut;
}

bool SCabinetColorSpace::operator!=(const SCabinetColorSpace& o) const
{
    if (selected_space != o.selected_space || red_space != o.red_space ||
        green_space != o.green_space || blue_space != o.blue_space || white_space != o.white_space)
        return true;
    const double a[] = {red_x,   red_y,   red_custom_x,   red_custom_y,   green_x, green_y,
                        green_custom_x,   green_custom_y, blue_x,         blue_y,  blue_custom_x,
                        blue_custom_y,    white_x,        white_y,        white_luminance,
                        full_color};
    const double b[] = {o.red_x,   o.red_y,   o.red_custom_x,   o.red_custom_y,   o.green_x,
                        o.green_y, o.green_custom_x,   o.green_custom_y, o.blue_x, o.blue_y,
                        o.blue_custom_x,   o.blue_custom_y,    o.white_x,        o.white_y,
                        o.white_luminance, o.full_color};
    for (size_t i = 0; i < sizeof(a) / sizeof(a[0]); ++i) {
        if (std::fabs(a[i] - b[i]) > 1e-6)
            return true;
    }
    return false;
}

bool SCabinetParam::operator==(const SCabinetParam& o) const
{
    return param_id == o.param_id && pack_id == o.pack_id && company_name == o.company_name &&
           param_name == o.param_name && status == o.status && version == o.version &&
           width == o.width && height == o.height && module_cols == o.module_cols &&
           module_rows == o.module_rows && power_count == o.power_count &&
           max_luminance == o.max_luminance &&
           nearlyEqual(max_frame_rate, o.max_frame_rate, 1e-6) && chip_type == o.chip_type &&
           calibration_source == o.calibration_source && !(color_space != o.color_space) &&
           color_space_text == o.color_space_text &&
           support_virtual_pixel == o.support_virtual_pixel &&
           support_temperature_drift == o.support_temperature_drift &&
           support_shutter_lock == o.support_shutter_lock && gamma_support == o.gamma_support &&
           support_grayscale_optimize == o.support_grayscale_optimize &&
           first_use == o.first_use && physical_width == o.physical_width &&
           physical_height == o.physical_height && decode_ic == o.decode_ic &&
           scan_mode == o.scan_mode && split_mode == o.split_mode &&
           split_style == o.split_style && refresh_rate == o.refresh_rate &&
           gray_level == o.gray_level && nearlyEqual(dclk, o.dclk, 1e-6) &&
           nearlyEqual(brightness_efficiency, o.brightness_efficiency, 1e-6) &&
           capability == o.capability && image_name == o.image_name;
}
