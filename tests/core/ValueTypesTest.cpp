/*
 * Pins down the defaults, comparisons, text forms and derived ids of plain value types. Many tests
 * start from a default object, change one field and check whether equality, emptiness or validity
 * reacts, so a failure points at that field. Some fields are compared with a tolerance and some
 * are left out of a comparison, and the tests hold both rules in place. The expected numbers are
 * part of the contract: a changed default or packing order has to be changed here too.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "core/ValueTypes.h"

TEST(SUUIDText, NullId)
{
    const SUUID& n = GetNULL_UUID();
    EXPECT_EQ(n.ToString(), "00000000-0000-0000-0000000000000000");
    EXPECT_TRUE(n.isEmpty());
    // The text has three dashes, not the usual four: 8 + 4 + 4 + 16 digits and 3 dashes make 35.
    EXPECT_EQ(n.ToString().size(), 35u);
    EXPECT_EQ(&GetNULL_UUID(), &n);
}

TEST(SUUIDText, AnyNonZeroByteIsNotEmpty)
{
    // i walks over the sixteen bytes: 0-3 lie in data1, 4-5 in data2, 6-7 in data3 and the rest in
    // data4. For i = 5 data2 becomes 1 << 8 = 0x0100, so a check of the low byte alone would fail.
    for (int i = 0; i < 16; ++i) {
        SUUID id;
        if (i < 4)
            id.data1 = 1u << (8 * i);
        else if (i < 6)
            id.data2 = static_cast<uint16_t>(1u << (8 * (i - 4)));
        else if (i < 8)
            id.data3 = static_cast<uint16_t>(1u << (8 * (i - 6)));
        else
            id.data4[i - 8] = 1;
        EXPECT_FALSE(id.isEmpty()) << i;
        EXPECT_FALSE(id == GetNULL_UUID()) << i;
    }
}

TEST(SUUIDText, FormatAndRoundTrip)
{
    // All sixteen bytes differ, so a swapped, repeated or dropped byte shows in the text.
    SUUID id;
    id.data1 = 0x0A1B2C3D;
    id.data2 = 0x4E5F;
    id.data3 = 0x6071;
    const uint8_t tail[8] = {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9};
    std::memcpy(id.data4, tail, 8);
    const std::string text = id.ToString();
    EXPECT_EQ(text, "0A1B2C3D-4E5F-6071-8293A4B5C6D7E8F9");
    EXPECT_TRUE(SUUID(text) == id);

    std::string lower = text;
    // The cast is needed because tolower is defined only for unsigned char values and EOF.
    for (auto& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(SUUID(lower) == id);
}

TEST(SUUIDText, ParseQuirks)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // In the 36-character form the tail is read two characters at a time: 11, 22, -5, 67, 89, 0A,
    // BC, DE. The -5 is stored as FB, and the last F is left over. The text 1234zz78 gives
    // 12340000, not 00001234, so the first group is filled byte by byte from the left.
    const Case cases[] = {
        {"", "00000000-0000-0000-0000000000000000"},
        // 36-character processor id form: byte 10 is "-5" read as -5.
        {"12345678-9ABC-DEF0-1122-567890ABCDEF", "12345678-9ABC-DEF0-1122FB67890ABCDE"},
        // A dash and E as one field is -14, stored as F2.
        {"-E", "F2000000-0000-0000-0000000000000000"},
        // Reading stops at the first mismatch; the rest stays 0.
        {"1234zz78-9ABC-DEF0-1122334455667788", "12340000-0000-0000-0000000000000000"},
        {"12345678+9ABC-DEF0-1122334455667788", "12345678-0000-0000-0000000000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SUUID(c.text).ToString(), c.expected) << c.text;
}

TEST(SUUIDText, OrderFollowsText)
{
    // Listed in ascending order. 80000000 comes last, so the first group must compare as unsigned,
    // and a 1 in an earlier group outweighs an 8 at the top of a later one.
    const char* texts[] = {
        "00000000-0000-0000-0000000000000001", "00000000-0000-0000-8000000000000000",
        "00000000-0000-0001-0000000000000000", "00000000-0001-0000-0000000000000000",
        "00000001-0000-0000-0000000000000000", "80000000-0000-0000-0000000000000000",
    };
    std::map<SUUID, int> ordered;
    // Filled from last to first, so the map's own ordering has to produce the ascending sequence.
    for (int i = 5; i >= 0; --i)
        ordered[SUUID(texts[i])] = i;
    int expected = 0;
    for (const auto& [id, index] : ordered) {
        EXPECT_EQ(index, expected);
        EXPECT_EQ(id.ToString(), texts[expected]);
        ++expected;
    }
}

TEST(ColorGamut, DefaultsAndTolerance)
{
    SDColorGamutInfo a;
    EXPECT_FLOAT_EQ(a.rb, 244.0f);
    EXPECT_FLOAT_EQ(a.wy, 0.3295f);
    SDColorGamutInfo b = a;
    // A difference of 5e-7 counts as equal and one of 1e-5 does not; the limit lies between them.
    b.wx = a.wx + 5e-7f;
    EXPECT_TRUE(a == b);
    b.wx = a.wx + 1e-5f;
    EXPECT_FALSE(a == b);
    b = a;
    b.gb = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(a == b);  // a NaN never makes two gamuts differ
}

TEST(ColorGamut, IsValid)
{
    SDColorGamutInfo zero{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(zero.IsValid());
    EXPECT_TRUE(SDColorGamutInfo().IsValid());

    // One usable field is enough to make the whole gamut valid.
    SDColorGamutInfo onlyWhiteX = zero;
    onlyWhiteX.wx = 0.3f;
    EXPECT_TRUE(onlyWhiteX.IsValid());

    // Each group of three is a luminance followed by two chromaticities. All twelve values are
    // above their upper bound, so none is left to make the gamut valid.
    SDColorGamutInfo outOfRange{200000, 1.5f, 1.5f, 200000, 1.5f, 1.5f,
                                200000, 1.5f, 1.5f, 200000, 1.5f, 1.5f};
    EXPECT_FALSE(outOfRange.IsValid());

    // Each check sets a single field on an all-zero gamut, so that field alone decides. The upper
    // bounds 100000 and 1 are themselves in range, while 5e-7 is too close to zero to count.
    SDColorGamutInfo bounds = zero;
    bounds.rb = 100000.0f;
    EXPECT_TRUE(bounds.IsValid());
    bounds = zero;
    bounds.ry = 1.0f;
    EXPECT_TRUE(bounds.IsValid());
    bounds = zero;
    bounds.ry = 5e-7f;
    EXPECT_FALSE(bounds.IsValid());
    bounds = zero;
    bounds.bb = 2.0f;  // a luminance above 1 is in range, a chromaticity is not
    EXPECT_TRUE(bounds.IsValid());
    bounds = zero;
    bounds.bx = 2.0f;
    EXPECT_FALSE(bounds.IsValid());
}

TEST(ReceiverStatus, Defaults)
{
    SReceiverStatus s;
    EXPECT_TRUE(s.support_22a);
    EXPECT_FALSE(s.support_reserved);
    EXPECT_FALSE(s.support_brightness_calib);
    EXPECT_FALSE(s.support_color_calib);
    EXPECT_TRUE(s.support_pemra_bit);
    EXPECT_EQ(s.max_brightness, 4000);
    EXPECT_FLOAT_EQ(s.brightness, 1.0f);
    EXPECT_TRUE(s.origin_gamut == SDColorGamutInfo());
    EXPECT_TRUE(s.after_gamut == SDColorGamutInfo());
    EXPECT_EQ(s.mask.global_port_index, -1);
    EXPECT_TRUE(s.serial_number.empty());
    EXPECT_TRUE(s.module_infos.empty());
}

TEST(ReceiverStatus, CabinetParamId)
{
    // The id packs one byte each: 0x12 << 16, 0x34 << 8 and 0x56 give 0x00123456.
    SReceiverStatus card;
    card.manufacture_id = 0x12;
    card.product_family = 0x34;
    card.quenda_tv_sid = 0x56;
    EXPECT_EQ(card.GetCabinetParamId(), 0x00123456u);

    SDModuleInfo zeroProduct;
    zeroProduct.valid = true;
    zeroProduct.quendaTVSID = 0;
    SDModuleInfo invalid;
    invalid.valid = false;
    invalid.quendaTVSID = 0x11;
    SDModuleInfo good;
    good.valid = true;
    good.quendaTVSID = 0x1AB;  // only its low byte counts
    // Module 1 has a zero product and module 2 is not valid, so both are passed over and the
    // card's own 0x56 stays. Module 3 then replaces it with 0x1AB & 0xFF = 0xAB.
    card.module_infos[1] = zeroProduct;
    card.module_infos[2] = invalid;
    EXPECT_EQ(card.GetCabinetParamId(), 0x00123456u);
    card.module_infos[3] = good;
    EXPECT_EQ(card.GetCabinetParamId(), 0x001234ABu);

    // The family is shifted into the second byte and cut at 16 bits.
    EXPECT_EQ(MakeCabinetParamId(1, 0x1FF, 2), 0x0001FF02u);
}

TEST(ReceiverStatus, GamutsOfFirstValidModule)
{
    // Without modules the card's own gamuts are returned.
    SReceiverStatus card;
    card.after_gamut.rb = 1;
    card.origin_gamut.rb = 2;
    EXPECT_FLOAT_EQ(card.GetAfterGamut().rb, 1);
    EXPECT_FLOAT_EQ(card.GetOriginGamut().rb, 2);

    // m2 is never marked valid, so its lower key does not win and module 5 supplies 50 and 51.
    SDModuleInfo m2;
    m2.after_gamut.rb = 20;
    m2.origin_gamut.rb = 21;
    SDModuleInfo m5;
    m5.valid = true;
    m5.quendaTVSID = 0;  // the product id is not looked at here
    m5.after_gamut.rb = 50;
    m5.origin_gamut.rb = 51;
    card.module_infos[2] = m2;
    card.module_infos[5] = m5;
    EXPECT_FLOAT_EQ(card.GetAfterGamut().rb, 50);
    EXPECT_FLOAT_EQ(card.GetOriginGamut().rb, 51);
}

TEST(ReceiverStatus, CompareWithoutPrecisionIgnoresMeasurements)
{
    SReceiverStatus a;
    a.module_infos[0] = SDModuleInfo();
    a.voltage_infos[0] = SDVoltageInfo{1, 0, true, 5.0};
    SReceiverStatus b = a;
    // The six fields from temperature to brightness are ignored however far they move. test_value
    // and voltage are compared, but differences of about 5e-6 and 5e-7 are within tolerance.
    b.temperature = 40;
    b.humidity = 20;
    b.error_frame_count = 3;
    b.frame_sum = 9;
    b.work_time = 100;
    b.brightness = 0.5f;
    b.test_value = a.test_value + 0.000005f;
    b.voltage_infos[0].voltage = 5.0000005;
    EXPECT_TRUE(a.CompareWithoutPrecision(b));

    struct Change {
        const char* name;
        void (*apply)(SReceiverStatus&);
    };
    // Each entry changes one field of a fresh copy, and its name is printed on failure.
    // temperature_valid counts although temperature does not, and the fan entry shows that an
    // added record counts even with default contents.
    const Change changes[] = {
        {"serial", [](SReceiverStatus& s) { s.serial_number = "x"; }},
        {"temperature valid", [](SReceiverStatus& s) { s.temperature_valid = true; }},
        {"test value", [](SReceiverStatus& s) { s.test_value += 0.001f; }},
        {"module", [](SReceiverStatus& s) { s.module_infos[0].red_gain = 1; }},
        {"voltage", [](SReceiverStatus& s) { s.voltage_infos[0].voltage = 5.1; }},
        {"fan", [](SReceiverStatus& s) { s.fan_infos[1] = SDFanInfo(); }},
        {"upgrade", [](SReceiverStatus& s) { s.upgrade_status.file_length = 1; }},
        {"gamut", [](SReceiverStatus& s) { s.after_gamut.wx += 0.01f; }},
        {"mask", [](SReceiverStatus& s) { s.mask.global_port_index = 3; }},
        {"trailing", [](SReceiverStatus& s) { s.reserved3 = 1; }},
    };
    for (const auto& c : changes) {
        SReceiverStatus changed = a;
        c.apply(changed);
        EXPECT_FALSE(a.CompareWithoutPrecision(changed)) << c.name;
    }
}

TEST(CabinetParam, Defaults)
{
    SCabinetParam p;
    EXPECT_EQ(p.param_id, 0u);
    EXPECT_TRUE(p.pack_id.isEmpty());
    EXPECT_EQ(p.width, 128);
    EXPECT_EQ(p.height, 128);
    EXPECT_EQ(p.max_luminance, 1000);
    EXPECT_DOUBLE_EQ(p.max_frame_rate, 120.0);
    EXPECT_TRUE(p.support_shutter_lock);
    EXPECT_TRUE(p.support_grayscale_optimize);
    EXPECT_TRUE(p.first_use);
    EXPECT_EQ(p.scan_mode, -1);
    EXPECT_DOUBLE_EQ(p.dclk, -1.0);
    // Compared exactly: the default is the float 0.68f widened to double, which is not the double
    // 0.68. The same holds for 144.53f below.
    EXPECT_EQ(p.color_space.red_x, 0.6800000071525574);
    EXPECT_EQ(p.color_space.white_luminance, static_cast<double>(144.53f));
    EXPECT_EQ(p.color_space.green_luminance, 100.0);
}

TEST(CabinetParam, Equality)
{
    SCabinetParam a;
    SCabinetParam b = a;
    b.fpga_firmwares[1] = "x.bin";  // takes no part
    b.extra_text = "y";            // takes no part
    b.color_space.red_luminance = 1;  // takes no part
    b.dclk = a.dclk + 5e-7;
    EXPECT_TRUE(a == b);
    // b still carries the ignored changes, so the white luminance alone breaks equality here.
    b.color_space.white_luminance += 0.01;
    EXPECT_FALSE(a == b);
    b = a;
    b.color_space.red_space = 1;
    EXPECT_FALSE(a == b);
    b = a;
    b.image_name = "img";
    EXPECT_FALSE(a == b);
}

TEST(ProjectRecords, DefaultsTakeLocalTime)
{
    SNewProjectInfo n;
    EXPECT_EQ(n.canvas_width, 8192);
    EXPECT_EQ(n.canvas_height, 2160);
    EXPECT_TRUE(n.project_id.isEmpty());
    // The clock sets these values, so only ranges can be checked. They show a full year and a
    // month counted from 1, unlike the raw fields of struct tm.
    EXPECT_GE(n.create_time.year, 2020);
    EXPECT_GE(n.create_time.month, 1);
    EXPECT_LE(n.create_time.month, 12);
    SProjectBasicInfo b;
    EXPECT_GE(b.modify_time.year, 2020);
    EXPECT_EQ(b.file_size, 0);
}

TEST(SmallRecords, CompareFieldByField)
{
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_TRUE((SDRect{1, 2, 3, 4} == SDRect{1, 2, 3, 4}));
    EXPECT_FALSE((SDRect{1, 2, 3, 4} == SDRect{1, 2, 3, 5}));
    EXPECT_FALSE((SColor{1, 2, 3, 4} == SColor{1, 2, 3, 0}));
    EXPECT_TRUE((SOutputMask{} == SOutputMask{0, 0, 0, -1}));
    // The first member outweighs the later ones, and it is signed: -1 sorts below 0 despite the
    // nines after it.
    EXPECT_TRUE((SOutputMask{0, 1, 0, 0} < SOutputMask{1, 0, 0, -1}));
    EXPECT_TRUE((SOutputMask{-1, 9, 9, 9} < SOutputMask{0, 0, 0, 0}));
}
