#!/usr/bin/env python3
"""Checks the text form of every value in the named blocks of a Functions
document: flags "true"/"false", integers -?\\d+, reals as '%.17g' writes them,
singles (curve points) as '%.8g' writes them.

usage: functions_walk.py FILE BLOCK[,BLOCK...]
"""
import re
import sys
import xml.etree.ElementTree as ET

FLAGS = {
    "PortBackup", "FiberBackup", "OnOff", "bApplyToHue", "bApplyToSaturation", "bApplyToBrightness",
    "bViewMatte", "bSkinToneProtection", "CurvesIsLock", "PictureRestrict", "ColorTemperatureOnOff",
    "bPEMRA_Bit", "bGrayscaleRefinement", "bGrayscaleOptimization", "bThermalRemoval", "bPeakBrightness",
    "LowLatency", "bVideoOffset", "bPrioritiseRefreshRate", "bCameraFrameRateMatchGenlock", "bLeftPriority",
}
REALS = {
    "dColorTolerance", "dBrightnessTolerance", "dSoftness", "dStrength", "hue", "saturation", "value",
    "red", "green", "blue", "Strength", "FadeTime", "Gamma", "iIntensityGain", "iRedGain", "iGreenGain",
    "iBlueGain", "dCustomTemperature", "frameRate", "angleDegree", "fractionPercent", "dShutterSpeed",
    "dShutterAngle", "dCameraFrameRateCustom",
}
INTEGER = re.compile(r"-?\d+")
# Groups that hold a list and may be empty.
LISTS = re.compile(r"curve\d|referenceCurve")


def written_as(form, text):
    try:
        return form % float(text) == text
    except ValueError:
        return False


def check(path, element, errors):
    """path: the names of the element's ancestors, block first."""
    text = element.text or ""
    name = element.tag
    if LISTS.fullmatch(name):
        ok = text == ""
    elif name in FLAGS:
        ok = text in ("true", "false")
    elif path[-1] == "Point" and name in ("x", "y"):
        ok = written_as("%.8g", text)
    elif name in REALS:
        ok = written_as("%.17g", text)
    else:
        ok = INTEGER.fullmatch(text) is not None
    if not ok:
        errors.append("%s: %r" % ("/".join(path + [name]), text))


def walk(path, element, errors):
    for child in element:
        if len(child):
            walk(path + [child.tag], child, errors)
        else:
            check(path, child, errors)


def main():
    path, names = sys.argv[1], sys.argv[2].split(",")
    data = open(path, "rb").read().decode("utf-8-sig")
    data = re.sub(r"^\s*<\?xml[^>]*\?>", "", data)
    root = ET.fromstring("<member>" + data + "</member>")
    errors = []
    seen = 0
    for block in root:
        if block.tag in names:
            seen += 1
            walk([block.tag], block, errors)
    if seen != len(names):
        errors.append("found %d of %d blocks" % (seen, len(names)))
    for e in errors:
        print(e)
    sys.exit(1 if errors else 0)


if __name__ == "__main__":
    main()
