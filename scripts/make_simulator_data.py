#!/usr/bin/env python3
"""Writes the simulated processor's default data beside the executable:
SimulatorData/123456.dodo, the default project archive, and
SimulatorData/Miravo_Public.cbp, the public cabinet parameter pack."""
import os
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

# A processor out of its box: full brightness (in hundredths of a per cent),
# gamma 2.2, 6500 K.
GLOBAL_COLOR = ("    <Brightness>10000</Brightness>\n    <BrightnessAdjustType>0</BrightnessAdjustType>\n"
                "    <OverridePercent>100</OverridePercent>\n    <ColorTemperatureOnOff>false</ColorTemperatureOnOff>\n"
                "    <ColorTemperature>6500</ColorTemperature>\n    <Gamma>2.2</Gamma>\n")

FUNCTION_BLOCKS = ("InputSignal", "OutputPort", "ColorReplace", "ColorMagic", "ColorCurves", "D3DLUT", "Scaler",
                   "TestPattern", "Blackout", "GlobalColor", "Network", "Failover", "DynaColorGamut", "ViewParam",
                   "PresetsParam", "HealthSetting")
BLOCK_CONTENT = {"InputSignal": INPUT_SIGNAL, "GlobalColor": GLOBAL_COLOR}
FUNCTIONS = DECLARATION + "".join(f"<{block}>\n{BLOCK_CONTENT[block]}</{block}>\n" if block in BLOCK_CONTENT
                                  else f"<{block}/>\n" for block in FUNCTION_BLOCKS)

# The canvas layer a fresh processor has.
CABINET_LAYOUT = (DECLARATION + "<Layer>\n    <LayerInfo>\n        <id>DB0954DB-19A5-40CC-AD62434FBED000F1</id>\n"
                  "        <name>Layer 1</name>\n        <zOrder>0</zOrder>\n        <bShow>true</bShow>\n"
                  "    </LayerInfo>\n</Layer>\n<Group/>\n<CabinetParam/>\n<Cabinet/>\n")

MANIFEST = DECLARATION + f"""<CabinetPackage FormatVersion="0">
    <BasicData>
        <PackId SourceUUID="{{{PACK_ID}" FirmwareVersion="1.0">Miravo_Public</PackId>
        <Name>Miravo_Public</Name>
        <Issue>1</Issue>
        <Type>Public</Type>
        <BuiltIn>true</BuiltIn>
        <Organisation>Vantrel</Organisation>
        <CreationDate>2022-07-16</CreationDate>
    </BasicData>
    <FileList>
        <File FileType="Manufacturers">manufacturers.xml</File>
    </FileList>
</CabinetPackage>
"""

MANUFACTURERS = DECLARATION + """<Manufacturers>
    <Manufacturer Id="0x6BED">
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
            archive.writestr(info, text.encode("utf-8"))
    os.replace(temp, path)


def main(out_dir):
    folder = os.path.join(out_dir, "SimulatorData")
    os.makedirs(folder, exist_ok=True)
    write_archive(os.path.join(folder, "123456.dodo"),
                  [("BasicInformation", BASIC_INFORMATION), ("Functions", FUNCTIONS),
                   ("CabinetLayout", CABINET_LAYOUT)])
    write_archive(os.path.join(folder, "Miravo_Public.cbp"),
                  [("CabinetPackage/manifest.xml", MANIFEST), ("CabinetPackage/manufacturers.xml", MANUFACTURERS)])


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
