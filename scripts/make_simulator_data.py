#!/usr/bin/env python3
"""Writes the simulated processor's default data beside the executable:
SimulatorData/123456.dodo, the default project archive, and
SimulatorData/Miravo_Public.cbp, the public cabinet parameter pack."""
import os
import struct
import sys
import zipfile

DECLARATION = '<?xml version="1.0" encoding="UTF-8"?>\n'
# Fixed entry times keep the archives the same from build to build.
STAMP = (2022, 7, 16, 10, 20, 20)

PROJECT_ID = "E4F8FE5F-5188-4933-B6450699940B9F58"
PACK_ID = "0447F96E-6278-4F3B-909DDB9F345C0E8D"

BASIC_INFORMATION = DECLARATION + f"""<ProjectID>{PROJECT_ID}</ProjectID>
<ProcessorType>12</ProcessorType>
<ProcessorVersion>
    <RKVersion>
        <FirstVersion>1</FirstVersion>
        <SecondVersion>0</SecondVersion>
    </RKVersion>
</ProcessorVersion>
<SoftwareVersion>
    <FirstVersion>1</FirstVersion>
    <SecondVersion>2</SecondVersion>
</SoftwareVersion>
<ProjectName>123456</ProjectName>
"""

# The device model's default dynamic colour space: BT.2020 primaries, D65
# white, 6500 K, colour space from the input's HDMI InfoFrame. Without it the
# reader takes every coordinate as 0, which gives no conversion matrix.
DYNA_COLOR_SPACE = (("enQuickSet", "0"), ("enRedColorSpace", "0"), ("enGreenColorSpace", "0"),
                    ("enBlueColorSpace", "0"), ("redTargetX", "0.708"), ("redTargetY", "0.292"),
                    ("greenTargetX", "0.17"), ("greenTargetY", "0.797"), ("blueTargetX", "0.131"),
                    ("blueTargetY", "0.046"), ("enWhitePointType", "0"), ("whiteTargetX", "0.3127"),
                    ("whiteTargetY", "0.329"), ("colorTemperature", "6500"), ("bHDMInfoframe", "true"))
INPUT_SIGNAL = ("    <DynamicInfo>\n        <DynaOnOff>false</DynaOnOff>\n    </DynamicInfo>\n"
                "    <DynaColorSpace>\n"
                + "".join(f"        <{name}>{value}</{name}>\n" for name, value in DYNA_COLOR_SPACE)
                + "    </DynaColorSpace>\n")

# A processor out of its box: full brightness, gamma 2.2, 6500 K. The
# brightness is in nits (cd/m2): the cabinets' maximum (their Luminance
# below), which the ratio rule (brightness / maximum x 10000, capped at 10000
# under adjust type 0) turns into 10000, 100 %.
FULL_BRIGHTNESS_NITS = 1500
GLOBAL_COLOR = (f"    <Brightness>{FULL_BRIGHTNESS_NITS}</Brightness>\n    <BrightnessAdjustType>0</BrightnessAdjustType>\n"
                "    <OverridePercent>100</OverridePercent>\n    <ColorTemperatureOnOff>false</ColorTemperatureOnOff>\n"
                "    <ColorTemperature>6500</ColorTemperature>\n    <Gamma>2.2</Gamma>\n")

FUNCTION_BLOCKS = ("InputSignal", "OutputPort", "ColorReplace", "ColorMagic", "ColorCurves", "D3DLUT", "Scaler",
                   "TestPattern", "Blackout", "GlobalColor", "Network", "Failover", "DynaColorGamut", "ViewParam",
                   "PresetsParam", "HealthSetting")
# The canvas holds the default wall (below): eight 128-pixel columns, 512
# pixels high.
CANVAS = (1024, 512)
VIEW_PARAM = f"    <Canvas>\n        <width>{CANVAS[0]}</width>\n        <height>{CANVAS[1]}</height>\n    </Canvas>\n"
BLOCK_CONTENT = {"InputSignal": INPUT_SIGNAL, "ViewParam": VIEW_PARAM, "GlobalColor": GLOBAL_COLOR}
FUNCTIONS = DECLARATION + "".join(f"<{block}>\n{BLOCK_CONTENT[block]}</{block}>\n" if block in BLOCK_CONTENT
                                  else f"<{block}/>\n" for block in FUNCTION_BLOCKS)

# The pack's cabinet types, of the project's own making: manufacturer
# 0x6BED (Vantrel), family 0x02, products 0x01 and 0x02. The parameter id
# is manufacturer << 16 | family << 8 | product.
MANUFACTURER_ID = 0x6BED
FAMILY_ID = 0x02
PACK_TYPE = "Public"
CABINET_TYPES = (
    {"product": 0x01, "file": "VT500-128.xml", "short_name": "VT500 128x128", "width_px": 128, "height_px": 128,
     "width_mm": 500, "height_mm": 500, "ldm_cols": 2, "ldm_rows": 2, "power": 1, "luminance": FULL_BRIGHTNESS_NITS},
    {"product": 0x02, "file": "VT500T-128x256.xml", "short_name": "VT500T 128x256", "width_px": 128,
     "height_px": 256, "width_mm": 500, "height_mm": 1000, "ldm_cols": 2, "ldm_rows": 4, "power": 2,
     "luminance": FULL_BRIGHTNESS_NITS},
)
# Values both types share: as the cabinet parameter XML gives them, and as
# the library then holds them (the brightness efficiency times 100).
REVISION = "1.0"
MAX_FRAME_RATE = 120
IC_TYPE = 3
CALIBRATION_SOURCE = 0
DECODE_IC = "VT-D16"
SCAN_MODE = 16
REFRESH_RATE = 3840
GRAY_LEVEL = 16
DCLK = 12.5
BRIGHTNESS_EFFICIENCY = 0.85
GAMMA_SUPPORT = 1


def param_id(cabinet):
    return MANUFACTURER_ID << 16 | FAMILY_ID << 8 | cabinet["product"]


def rcvbp_name(cabinet):
    return "%08x.rcvbp" % param_id(cabinet)


def cabinet_xml(c):
    return DECLARATION + f"""<Cabinet>
    <BasicData>
        <Identity ManufacturerId="0x{MANUFACTURER_ID:04X}" FamilyId="0x{FAMILY_ID:02X}" ProductId="0x{c["product"]:02X}"/>
        <Revision>{REVISION}</Revision>
        <ShortName>{c["short_name"]}</ShortName>
        <MaxFrameRate>{MAX_FRAME_RATE}</MaxFrameRate>
        <IcType>{IC_TYPE}</IcType>
        <CalibrationSource>{CALIBRATION_SOURCE}</CalibrationSource>
        <DecodeIC>{DECODE_IC}</DecodeIC>
        <ScanMode>{SCAN_MODE}</ScanMode>
        <SplitMode>0</SplitMode>
        <SplitStyle>0</SplitStyle>
        <RefreshRate>{REFRESH_RATE}</RefreshRate>
        <GrayLevel>{GRAY_LEVEL}</GrayLevel>
        <DCLK>{DCLK}</DCLK>
        <BrighetnessEfficiency>{BRIGHTNESS_EFFICIENCY}</BrighetnessEfficiency>
    </BasicData>
    <PhysicalProperties>
        <Luminance>{c["luminance"]}</Luminance>
        <HorizontalPixels>{c["width_px"]}</HorizontalPixels>
        <VerticalPixels>{c["height_px"]}</VerticalPixels>
        <HorizontalLDMs>{c["ldm_cols"]}</HorizontalLDMs>
        <VerticalLDMs>{c["ldm_rows"]}</VerticalLDMs>
        <Width>{c["width_mm"]}</Width>
        <Height>{c["height_mm"]}</Height>
        <PowerCount>{c["power"]}</PowerCount>
        <ImageName></ImageName>
    </PhysicalProperties>
    <Capabilities>
        <Capability></Capability>
        <VirtualPixels>false</VirtualPixels>
        <TemperatureDrift>false</TemperatureDrift>
        <ShutterLock>true</ShutterLock>
        <GammaSupport>{GAMMA_SUPPORT}</GammaSupport>
        <GrayScaleOptimize>true</GrayScaleOptimize>
    </Capabilities>
</Cabinet>
"""


def rcvbp(c):
    """The receiving-card parameter file: a little-endian record of the
    type's id and geometry, padded to 64 bytes."""
    record = struct.pack("<6sHIHHHHHH", b"RCVBP\0", 1, param_id(c), c["width_px"], c["height_px"], c["ldm_cols"],
                         c["ldm_rows"], SCAN_MODE, REFRESH_RATE)
    return record + bytes(64 - len(record))


def used_param_xml(c):
    """The cabinet parameter as a project's layout member stores it."""
    fields = (("paramID", param_id(c)), ("packID", PACK_ID), ("companyName", "Vantrel"),
              ("paramName", c["short_name"]), ("status", PACK_TYPE), ("version", REVISION),
              ("width", c["width_px"]), ("height", c["height_px"]), ("moduleHorCount", c["ldm_cols"]),
              ("moduleVerCount", c["ldm_rows"]), ("maxFrequence", MAX_FRAME_RATE), ("maxLuminance", c["luminance"]),
              ("powerCount", c["power"]), ("chipType", IC_TYPE), ("calibrationSource", CALIBRATION_SOURCE),
              ("bSupportVirtualPixels", "false"), ("bSupportTempDrift", "false"), ("bSupportShutterLock", "true"),
              ("iSupportGamma", GAMMA_SUPPORT), ("bSupportGrayScale", "true"), ("bFirstUse", "true"),
              ("physicalWidth", c["width_mm"]), ("physicalHeight", c["height_mm"]), ("DecodeIC", DECODE_IC),
              ("ScanMode", SCAN_MODE), ("SplitMode", 0), ("SplitStyle", 0), ("RefreshRate", REFRESH_RATE),
              ("GrayLevel", GRAY_LEVEL), ("DCLK", DCLK), ("BrighetnessEfficiency", round(BRIGHTNESS_EFFICIENCY * 100)),
              ("Capability", ""), ("ImageName", ""))
    return ("    <CabinetParam>\n" + "".join(f"        <{k}>{v}</{k}>\n" for k, v in fields)
            + "    </CabinetParam>\n")


# The default wall: one canvas layer, two groups, 24 cabinets of 128 px
# columns. The upper group is two rows of 128 x 128 cabinets, the lower one
# a row of 128 x 256 ones below them; the left four columns hang on port 0,
# the right four on port 1 (the output board's linked ports), each port's
# chain running down its first column, up the next, and so on.
WALL_COLUMNS = 8
LAYER_ID = "1A7E0000-0000-4000-8000000000000001"
GROUPS = (("6E0B0000-0000-4000-8000000000000001", "Upper", (0, 160, 255)),
          ("6E0B0000-0000-4000-8000000000000002", "Lower", (255, 140, 0)))


def wall_cabinets():
    """(id, port, chain place, type, group, x, y, width, height) of every cabinet."""
    small, tall = CABINET_TYPES
    column_cells = ((small, 0, GROUPS[0][0]), (small, 128, GROUPS[0][0]), (tall, 256, GROUPS[1][0]))
    cabinets = []
    places = {}
    for column in range(WALL_COLUMNS):
        port = column * 2 // WALL_COLUMNS
        cells = column_cells if (column % (WALL_COLUMNS // 2)) % 2 == 0 else tuple(reversed(column_cells))
        for kind, y, group in cells:
            place = places.get(port, 0)
            places[port] = place + 1
            number = len(cabinets) + 1
            cabinets.append((f"CAB1E000-0000-4000-8000{number:012X}", port, place, param_id(kind), group,
                             column * 128, y, kind["width_px"], kind["height_px"]))
    return cabinets


def cabinet_info_xml(c):
    cabinet_id, port, place, type_id, group, x, y, width, height = c
    fields = (("id", cabinet_id), ("PortIndex", port), ("ZOrder", 0), ("BelongLayer", LAYER_ID),
              ("BelongGroup", group), ("ParamType", type_id), ("PositonX", x), ("PositonY", y), ("Width", width),
              ("Height", height), ("LockOnOff", "false"), ("LayoutIndex", place), ("GainEnable", "false"),
              ("iIntensityGain", 100), ("iRedGain", 100), ("iGreenGain", 100), ("iBlueGain", 100))
    return ("    <CabinetInfo>\n" + "".join(f"        <{k}>{v}</{k}>\n" for k, v in fields)
            + "    </CabinetInfo>\n")


def group_info_xml(group):
    group_id, name, (red, green, blue) = group
    fields = (("id", group_id), ("name", name), ("groupColorR", red), ("groupColorG", green), ("groupColorB", blue),
              ("LockOnOff", "false"), ("PositonX", 0), ("PositonY", 0), ("ColorBEnable", "false"),
              ("iBrightness", 4000), ("bOverdriveEnable", "false"), ("iColorTemperature", 6500), ("dGamma", 2.2),
              ("bPEMRA_Bit", "false"), ("bGrayscaleRefinement", "false"), ("GainEnable", "false"),
              ("iIntensityGain", 100), ("iRedGain", 100), ("iGreenGain", 100), ("iBlueGain", 100))
    return ("    <GroupInfo>\n" + "".join(f"        <{k}>{v}</{k}>\n" for k, v in fields)
            + "    </GroupInfo>\n")


CABINET_LAYOUT = (DECLARATION
                  + f"<Layer>\n    <LayerInfo>\n        <id>{LAYER_ID}</id>\n        <name>Wall</name>\n"
                    "        <zOrder>0</zOrder>\n        <bShow>true</bShow>\n    </LayerInfo>\n</Layer>\n"
                  + "<Group>\n" + "".join(group_info_xml(g) for g in GROUPS) + "</Group>\n"
                  + "<CabinetParam>\n" + "".join(used_param_xml(c) for c in CABINET_TYPES) + "</CabinetParam>\n"
                  + "<Cabinet>\n" + "".join(cabinet_info_xml(c) for c in wall_cabinets()) + "</Cabinet>\n")

MANIFEST = DECLARATION + f"""<CabinetPackage FormatVersion="0">
    <BasicData>
        <PackId SourceUUID="{{{PACK_ID}" FirmwareVersion="1.0">Miravo_Public</PackId>
        <Name>Miravo_Public</Name>
        <Issue>1</Issue>
        <Type>{PACK_TYPE}</Type>
        <BuiltIn>true</BuiltIn>
        <Organisation>Vantrel</Organisation>
        <CreationDate>2022-07-16</CreationDate>
    </BasicData>
    <FileList>
        <File FileType="Manufacturers">manufacturers.xml</File>
""" + "".join(f'        <File FileType="Cabinet Config">{c["file"]}</File>\n' for c in CABINET_TYPES) + """    </FileList>
</CabinetPackage>
"""

MANUFACTURERS = DECLARATION + f"""<Manufacturers>
    <Manufacturer Id="0x{MANUFACTURER_ID:04X}">
        <Name>Vantrel</Name>
    </Manufacturer>
</Manufacturers>
"""


def write_archive(path, members):
    temp = path + ".tmp"
    with zipfile.ZipFile(temp, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, text in members:
            info = zipfile.ZipInfo(name, STAMP)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            archive.writestr(info, text if isinstance(text, bytes) else text.encode("utf-8"))
    os.replace(temp, path)


def main(out_dir):
    folder = os.path.join(out_dir, "SimulatorData")
    os.makedirs(folder, exist_ok=True)
    write_archive(os.path.join(folder, "123456.dodo"),
                  [("BasicInformation", BASIC_INFORMATION), ("Functions", FUNCTIONS),
                   ("CabinetLayout", CABINET_LAYOUT)])
    write_archive(os.path.join(folder, "Miravo_Public.cbp"),
                  [("CabinetPackage/manifest.xml", MANIFEST), ("CabinetPackage/manufacturers.xml", MANUFACTURERS)]
                  + [("CabinetPackage/" + c["file"], cabinet_xml(c)) for c in CABINET_TYPES]
                  + [("CabinetPackage/" + rcvbp_name(c), rcvbp(c)) for c in CABINET_TYPES])


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
