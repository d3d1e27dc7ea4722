-- Wireshark dissector for BexonService: the desktop protocol (TCP 9999,
-- UDP 9099) and the FPGA command frames of the service's FPGA capture
-- (raw Ethernet, type 0x0a00, and the SPI interface, link type USER0).
--
-- Load: tshark -X lua_script:tools/wireshark/bexon.lua, or copy this file and
-- bexon_ops.lua into the personal Lua plugins folder. Protobuf payloads are
-- named by their message type; point the protobuf search paths at
-- src/vprotocal/protobuf to see their fields (tools/wireshark/README.md).

local HERE = (debug.getinfo(1, "S").source:match("^@(.*[/\\])") or "")

-- The operation catalogue (names and message types), generated from the
-- service's catalogue; the dissector works without it, naming nothing.
local catalogue = { ops = {}, notifications = {} }
do
    local ok, loaded = pcall(dofile, HERE .. "bexon_ops.lua")
    if ok and type(loaded) == "table" then
        catalogue.ops = loaded.ops or {}
        catalogue.notifications = loaded.notifications or {}
    end
end

local proto = Proto("bexon", "Bexon desktop protocol")
local fpga = Proto("bexon_fpga", "Bexon FPGA command")
local fpga_spi = Proto("bexon_spi", "Bexon FPGA command over SPI")

local TCP_PORT = 9999
local UDP_PORT = 9099
local HOST_HEADER = 16
local PACK_HEADER = 16
local ANSWER_HEADER = 18

---------------------------------------------------------------------------
-- Names

local FRAME_KINDS = { [1] = "answer", [2] = "progress", [3] = "notification" }

-- Notifications by id, from the catalogue: { name, message }.
local NOTIFICATIONS = catalogue.notifications or {}

-- Operations whose answer carries data rather than a sync answer, when the
-- catalogue does not say: every detection, and these.
local DATA_ANSWERS = { ["2,9,1"] = true, ["2,9,4"] = true, ["3,6"] = true, ["4,2"] = true, ["7,4,1"] = true }
-- (keys without a grand frame hold for every grand frame of the pair)

-- Host commands: command << 8 | sub-command, or the command alone for
-- every sub-command. Field lists: {offset in the payload, kind, name}.
local U8, U16, I16, U32, TEXT = "u8", "u16", "i16", "u32", "text"
local INPUT = { { 0, U16, "slot" }, { 2, U8, "board type" }, { 3, U8, "board index" }, { 4, U8, "video type" },
    { 5, U8, "video index" } }
local function input_with(...)
    local fields = {}
    for _, f in ipairs(INPUT) do fields[#fields + 1] = f end
    for _, f in ipairs({ ... }) do fields[#fields + 1] = f end
    return fields
end
local function group_with(...)
    local fields = { { 0, U8, "group index" } }
    for _, f in ipairs({ ... }) do fields[#fields + 1] = f end
    return fields
end

local HOST_COMMANDS = {
    [0x0001] = { "status read-back", { { 6, U8, "block code" } } },
    [0x0002] = { "request pack" },
    [0x0006] = { "accepted, no effect" }, [0x0007] = { "accepted, no effect" },
    [0x0010] = { "network setting", { { 0, U8, "DHCP" }, { 1, U8, "address 1" }, { 2, U8, "address 2" },
        { 3, U8, "address 3" }, { 4, U8, "address 4" }, { 5, U8, "mask 1" }, { 6, U8, "mask 2" }, { 7, U8, "mask 3" },
        { 8, U8, "mask 4" }, { 9, U8, "gateway 1" }, { 10, U8, "gateway 2" }, { 11, U8, "gateway 3" },
        { 12, U8, "gateway 4" }, { 13, U16, "port" } } },
    [0x0011] = { "processor name", { { 0, TEXT, "name", 64 } } },
    [0x0012] = { "login required", { { 0, U8, "login required" } } },
    [0x0013] = { "set account and password", { { 0, TEXT, "account", 32 } } },
    [0x0014] = { "verify account and password", { { 0, TEXT, "account", 32 } } },
    [0x0015] = { "accepted, no effect" },
    [0x0016] = { "set time", { { 0, U16, "year" }, { 2, U8, "month" }, { 3, U8, "day" }, { 4, U8, "hour" },
        { 5, U8, "minute" }, { 6, U8, "second" } } },
    [0x0019] = { "accepted, no effect" }, [0x001a] = { "accepted, no effect" },
    [0x001f] = { "calibration screen", { { 0, U8, "enable" } } },
    [0x0030] = { "vsync mode", { { 0, U8, "vsync mode" } } },
    [0x0031] = { "vsync source", INPUT },
    [0x0032] = { "frame interval", { { 0, U32, "frame interval (1/100)" } } },
    [0x0033] = { "vsync phase", { { 0, U32, "phase" } } },
    [0x0034] = { "frame-frequency multiplication" },
    [0x0040] = { "accepted, no action" },
    [0x0041] = { "front-panel version report" },
    [0x0042] = { "accepted, no action" }, [0x0043] = { "accepted, no action" },
    [0x004c] = { "accepted, no action" }, [0x004d] = { "accepted, no action" }, [0x0050] = { "accepted, no action" },
    [0x0051] = { "factory reset" },
    [0x0052] = { "push of pending FPGA parameters" },
    [0x0053] = { "accepted, no action" },
    [0x0054] = { "layout enable", { { 0, U8, "enable" } } },
    [0x0055] = { "accepted, no action" },
    [0x0056] = { "automatic brightness", { { 0, U8, "enable" }, { 1, U8, "brightness" } } },
    [0x0057] = { "net-port group enable", { { 0, U8, "enable" } } },
    [0x0058] = { "net-port group names", { { 0, U16, "group count" } } },
    [0x0059] = { "net-port group members", { { 0, U16, "group count" } } },
    [0x005a] = { "net-port group brightness", { { 0, U16, "group count" } } },
    [0x005c] = { "output bit width", { { 0, U8, "bit width" } } },
    [0x005d] = { "receiving-card frame interval" }, [0x005e] = { "error-rate reset" },
    [0x005f] = { "accepted, no action" },
    [0x0060] = { "accepted, no action" }, [0x0061] = { "accepted, no action" }, [0x0062] = { "accepted, no action" },
    [0x0080] = { "accepted, no action" }, [0x0081] = { "accepted, no action" },
    [0x0082] = { "interface source", { { 0, U8, "interface source" } } },
    [0x0085] = { "receiving cards changed" },
    [0x009e] = { "flash tunnel" },
    [0x009f] = { "accepted, no action" }, [0x00a0] = { "accepted, no action" }, [0x00a1] = { "accepted, no action" },
    [0x00a2] = { "accepted, no action" }, [0x00a3] = { "accepted, no action" }, [0x00a9] = { "accepted, no action" },
    [0x00cd] = { "receiving-card tunnel" },
    [0x00eb] = { "network query" },
    [0x00ee] = { "accepted, no action" },
    [0x00f1] = { "status block (the answer to 0x0001)" },
    [0x9999] = { "heartbeat echo" },
    [0x0401] = { "input name", input_with({ 6, TEXT, "name", 64 }) },
    [0x0402] = { "input clip on/off", input_with({ 6, U8, "clip enable" }) },
    [0x0403] = { "input clip area", input_with({ 6, U16, "x" }, { 8, U16, "y" }, { 10, U16, "width" },
        { 12, U16, "height" }) },
    [0x0404] = { "input EDID", INPUT },
    [0x0405] = { "input low delay", input_with({ 6, U8, "low delay" }) },
    [0x0406] = { "input grey range", input_with({ 6, U8, "grey-range extension" }) },
    [0x040701] = { "input multi-clip add", input_with({ 6, TEXT, "name", 32 }, { 38, U8, "enable" }) },
    [0x040702] = { "input multi-clip on/off", input_with({ 6, U8, "clip id" }, { 7, U8, "enable" }) },
    [0x040703] = { "input multi-clip area", input_with({ 6, U8, "clip id" }) },
    [0x040704] = { "input multi-clip delete", input_with({ 6, U8, "clip id" }) },
    [0x040705] = { "input multi-clip rename", input_with({ 6, U8, "clip id" }, { 7, TEXT, "name", 32 }) },
    [0x0420] = { "input command without action" },
    [0x0440] = { "input brightness", input_with({ 6, U16, "brightness" }) },
    [0x0441] = { "input colour temperature on/off", input_with({ 6, U8, "enable" }) },
    [0x0442] = { "input colour temperature", input_with({ 6, U16, "colour temperature" }) },
    [0x0443] = { "input red gain", input_with({ 6, U16, "red" }) },
    [0x0444] = { "input green gain", input_with({ 6, U16, "green" }) },
    [0x0445] = { "input blue gain", input_with({ 6, U16, "blue" }) },
    [0x0446] = { "input hue", input_with({ 6, I16, "hue" }) },
    [0x0447] = { "input saturation", input_with({ 6, U16, "saturation" }) },
    [0x0448] = { "input brightness compensation", input_with({ 6, I16, "brightness compensation" }) },
    [0x0449] = { "input contrast", input_with({ 6, U16, "contrast" }) },
    [0x044a] = { "input balance", input_with({ 6, U8, "bst" }, { 7, U8, "cov" }, { 8, U8, "de" }) },
    [0x044b] = { "input 14-direction colour", INPUT },
    [0x044c] = { "input colour curve", INPUT },
    [0x044d] = { "input 3D LUT", INPUT },
    [0x044e] = { "input black level", input_with({ 6, U16, "black level" }) },
    [0x044f] = { "input hue (32-bit)", input_with({ 6, U32, "hue" }) },
    [0x0b01] = { "output-port command without action" },
    [0x0b30] = { "output-port area", { { 0, U16, "port" }, { 2, U32, "x" }, { 6, U32, "y" }, { 10, U32, "width" },
        { 14, U32, "height" } } },
    [0x0b31] = { "output-port backup", { { 0, U16, "port" }, { 2, U8, "flag" } } },
    [0x0b32] = { "output-port command without action" },
    [0x0b33] = { "output-port layout", { { 0, U16, "port" }, { 2, U8, "flag" }, { 5, U16, "receiving cards" } } },
    [0x0b3401] = { "net ports prohibited (all)", { { 0, U8, "disable" } } },
    [0x0b3402] = { "net port prohibited", { { 0, U16, "net port" }, { 2, U8, "disable" } } },
    [0x0b3403] = { "net ports prohibited (bitmap)", { { 0, U16, "port count" } } },
    [0x0b35] = { "output-port areas", { { 0, U16, "net-port count" } } },
    [0x0b36] = { "output-port command without action" }, [0x0b37] = { "output-port command without action" },
    [0x0bce] = { "output-port command without action" }, [0x0bed] = { "output-port command without action" },
    [0x1001] = { "preset save", group_with({ 1, U16, "preset id" }) },
    [0x1002] = { "preset load", group_with({ 1, U16, "preset id" }) },
    [0x1003] = { "preset rename", group_with({ 1, U16, "preset id" }, { 7, TEXT, "name", 64 }) },
    [0x1004] = { "preset delete", group_with({ 1, U16, "preset id" }) },
    [0x1005] = { "preset colour and brightness", group_with({ 1, U16, "preset id" }, { 3, U8, "flag" }) },
    [0x100601] = { "preset-scene mode", group_with({ 1, U8, "mode" }) },
    [0x100602] = { "preset cyclic loading", group_with({ 1, U8, "enable" }) },
    [0x100603] = { "preset cyclic interval", group_with({ 1, U32, "interval" }) },
    [0x100604] = { "preset cyclic selection", group_with({ 1, U16, "count" }) },
    [0x100701] = { "preset save as new", group_with({ 1, U8, "load colour and brightness" }, { 5, TEXT, "name", 64 }) },
    [0x100702] = { "preset reorder", group_with({ 1, U16, "source preset id" }, { 3, U16, "destination preset id" }) },
    [0x100703] = { "preset load with push", group_with({ 1, U16, "preset id" }) },
    [0x1008] = { "output-group command without action" },
    [0x1009] = { "canvas split lines on/off", group_with({ 1, U8, "enable" }) },
    [0x100a] = { "canvas split-line positions", group_with({ 1, U8, "line count" }, { 2, U8, "split type" }) },
    [0x100d01] = { "output-port split lines on/off", group_with({ 1, U8, "enable" }) },
    [0x100d02] = { "output-port split-line positions", group_with({ 1, U8, "line count" }, { 2, U8, "split type" }) },
    [0x1010] = { "blackout", group_with({ 1, U8, "blackout" }) },
    [0x1011] = { "freeze", group_with({ 1, U8, "freeze" }) },
    [0x1012] = { "test pattern", group_with({ 1, U8, "test mode" }, { 2, U8, "measuring colour space" }) },
    [0x1013] = { "test-pattern colour", group_with({ 1, U16, "red" }, { 3, U16, "green" }, { 5, U16, "blue" }) },
    [0x1014] = { "trimming", group_with({ 1, U8, "enable" }, { 2, U16, "width" }, { 4, U16, "height" }) },
    [0x1015] = { "trimming crosshair", group_with({ 1, U8, "y valid" }, { 2, U16, "y" }, { 4, U8, "x valid" },
        { 5, U16, "x" }) },
    [0x1016] = { "camera correction", group_with({ 1, U8, "enable" }) },
    [0x1017] = { "output-group command without action" }, [0x1019] = { "output-group command without action" },
    [0x1020] = { "layer source", group_with({ 1, U8, "layer index" }, { 2, U16, "slot" }, { 4, U8, "board type" },
        { 5, U8, "board index" }, { 6, U8, "video type" }, { 7, U8, "video index" }, { 8, U8, "clip id" }) },
    [0x1021] = { "layer window", group_with({ 1, U8, "layer index" }, { 2, U8, "flag" }, { 3, U8, "status" },
        { 7, U32, "x" }, { 11, U32, "y" }, { 15, U32, "width" }, { 19, U32, "height" }) },
    [0x1022] = { "layer restore window", group_with({ 1, U8, "layer index" }, { 2, U16, "x" }, { 4, U16, "y" },
        { 6, U16, "width" }, { 8, U16, "height" }) },
    [0x1023] = { "layer delete", group_with({ 1, U8, "layer index" }) },
    [0x1024] = { "layer move", group_with({ 1, U8, "layer index" }, { 2, U32, "operation" }) },
    [0x1030] = { "output-group command without action" }, [0x1040] = { "output-group command without action" },
    [0x1041] = { "output-group command without action" },
    [0x1050] = { "global brightness", group_with({ 1, U16, "brightness (1/10000)" }) },
    [0x1051] = { "colour temperature on/off", group_with({ 1, U8, "enable" }) },
    [0x1052] = { "colour temperature", group_with({ 1, U16, "colour temperature" }) },
    [0x1053] = { "red gain", group_with({ 1, U16, "red" }) },
    [0x1054] = { "green gain", group_with({ 1, U16, "green" }) },
    [0x1055] = { "blue gain", group_with({ 1, U16, "blue" }) },
    [0x1056] = { "hue", group_with({ 1, I16, "hue" }) },
    [0x1057] = { "saturation", group_with({ 1, U16, "saturation" }) },
    [0x1058] = { "brightness compensation", group_with({ 1, I16, "brightness compensation" }) },
    [0x1059] = { "contrast", group_with({ 1, U16, "contrast" }) },
    [0x105a] = { "better grey", group_with({ 1, U8, "flag" }) },
    [0x105b] = { "precise colour management", group_with({ 1, U8, "flag" }) },
    [0x105c] = { "output colour space", group_with({ 1, U8, "colour-space code" }) },
    [0x105d] = { "custom output colour space", group_with() },
    [0x105e] = { "before-calibration mode", group_with({ 1, U8, "mode" }) },
    [0x105f] = { "before-calibration gamut", group_with() },
    [0x1060] = { "after-calibration mode", group_with({ 1, U8, "mode" }) },
    [0x1061] = { "after-calibration colour space", group_with({ 1, U8, "colour-space index" }) },
    [0x1062] = { "after-calibration brightness", group_with({ 1, U16, "brightness (nits)" }) },
    [0x1063] = { "output-group command without action" },
    [0x1064] = { "after-calibration gamut", group_with() },
    [0x1067] = { "HDR mode", group_with({ 1, U8, "mode" }) },
    [0x1068] = { "HDR dynamic calibration", group_with({ 1, U8, "flag" }) },
    [0x1069] = { "output-group command without action" }, [0x106a] = { "output-group command without action" },
    [0x106b] = { "black level", group_with({ 6, U16, "black level" }) },
    [0x106c] = { "brightness in nits", group_with({ 6, U16, "brightness (nits)" }) },
    [0x106e] = { "dynamic colour temperature", group_with({ 1, U8, "switch" }) },
    [0x1070] = { "output-group name", { { 1, TEXT, "name", 64 } } },
    [0x1071] = { "output-group EDID", group_with() },
    [0x1072] = { "output-group command without action" },
    [0x107300] = { "canvas size", group_with({ 1, U32, "width" }, { 5, U32, "height" }) },
    [0x107301] = { "canvas calculation method", group_with({ 1, U8, "method" }) },
    [0x107302] = { "box distribution", group_with({ 1, U16, "rows" }, { 3, U16, "columns" }, { 5, U32, "width" },
        { 9, U32, "height" }) },
    [0x1074] = { "output-group command without action" }, [0x1075] = { "output-group command without action" },
    [0x108001] = { "3D enable", group_with({ 1, U8, "enable" }) },
    [0x108002] = { "3D output order", group_with({ 1, U8, "left" }, { 2, U32, "delay time" }) },
    [0x108003] = { "3D mode", group_with({ 1, U8, "mode" }, { 2, U16, "row start" }, { 4, U16, "line start" }) },
    [0x108004] = { "3D right-eye inputs", group_with({ 1, U8, "count" }) },
    [0x1085] = { "output-group command without action" }, [0x1086] = { "output-group command without action" },
    [0x10a0] = { "output-port joint", group_with({ 1, U8, "port count" }, { 2, U8, "flag" }, { 3, U8, "lines" },
        { 4, U8, "columns" }) },
    [0x10a1] = { "output-port name", group_with({ 1, U8, "port index" }, { 2, TEXT, "name", 64 }) },
    [0x10a2] = { "output-port output", group_with({ 1, U8, "port index" }, { 2, U16, "slot" }, { 4, U8, "board type" },
        { 5, U8, "board index" }, { 6, U8, "video type" }, { 7, U8, "video index" }) },
    [0x10a3] = { "output-port position", group_with({ 1, U8, "port index" }, { 2, U32, "x" }, { 6, U32, "y" },
        { 10, U32, "width" }, { 14, U32, "height" }) },
    [0x10a4] = { "output-port backup", group_with({ 1, U8, "port index" }, { 2, U8, "flag" },
        { 3, U8, "from video index" }) },
    [0x10a5] = { "output-group 0-delay", group_with({ 1, U8, "enable" }) },
    [0x10a6] = { "output-group command without action" }, [0x10a7] = { "output-group command without action" },
    [0x10a8] = { "output-group command without action" },
    [0x10b0] = { "project switch" },
}

local function host_command(command, sub)
    return HOST_COMMANDS[command * 256 + sub] or HOST_COMMANDS[command]
end

-- FPGA command codes (payload byte 16).
local FPGA_COMMANDS = {
    [0x06] = "slow firmware upgrade", [0x09] = "board detection", [0x15] = "output background",
    [0x1a] = "scaler parameters", [0x1b] = "virtual pixel", [0x1c] = "input merge", [0x21] = "output-port area",
    [0x22] = "output-port backup", [0x26] = "freeze", [0x2c] = "output bit width", [0x2e] = "input white balance",
    [0x32] = "input video", [0x33] = "low delay", [0x34] = "vertical sync",
    [0x35] = "frame-multiplication parameters", [0x36] = "net-port backup", [0x37] = "frame-multiplication area",
    [0x38] = "net-port enable", [0x39] = "input 3D LUT", [0x3b] = "receiving-card frame interval",
    [0x3c] = "error-rate reset", [0x40] = "0-delay state", [0x41] = "3D parameters", [0x42] = "3D enable",
    [0x44] = "receiving-card real-time colour", [0x45] = "black level, shadow and highlight",
    [0x46] = "addition delay", [0x48] = "batch start", [0x49] = "batch end",
    [0x4a] = "input colour-space conversion", [0x4b] = "receiving-card real-time colour space",
    [0x4c] = "receiving-card shutter sync", [0x4d] = "input colour format", [0x51] = "receiving-card detect interrupt",
    [0x58] = "automatic brightness", [0x5c] = "output gamut conversion", [0x61] = "trimming",
    [0x62] = "test-pattern colour", [0x63] = "camera correction", [0x64] = "test mode", [0x65] = "picture data",
    [0x66] = "picture parameters", [0x67] = "capture signal as picture", [0x68] = "output video timing",
    [0x69] = "input EDID", [0x6a] = "output clock registers", [0x6b] = "input gray-range extension",
    [0x73] = "net-port area and layout end", [0x74] = "vertical-sync switch lock", [0x80] = "brightness",
    [0x81] = "screen on/off", [0x82] = "peak brightness and sharpening", [0x8a] = "layout",
    [0x8c] = "input picture adjustment", [0x90] = "14-direction colour switch", [0x91] = "14-direction colour values",
    [0x96] = "input colour curve", [0x9e] = "flash at full speed", [0x9f] = "fast firmware upgrade",
    [0xa0] = "genlock frame multiple", [0xcc] = "receiving-card tunnel",
}

-- Where a command keeps its sub-command, when not at byte 17.
local SUB_AT = { [0x8a] = 23, [0x44] = 23, [0x4b] = 23 }

-- Sub-commands where the builders give them names.
local FPGA_SUBS = {
    [0x80] = { [1] = "net ports", [2] = "input video", [0xff] = "device" },
    [0x8a] = { [1] = "layout switch", [2] = "layout data" },
    [0x65] = { [1] = "logo", [2] = "subtitle", [3] = "test-mode picture", [6] = "test-mode picture" },
    [0x66] = { [1] = "logo", [2] = "subtitle", [3] = "test-mode picture", [6] = "test-mode picture" },
    [0x8c] = { [1] = "picture adjustment" },
    [0x44] = { [1] = "switch", [2] = "colour data" },
    [0x4b] = { [1] = "switch", [2] = "colour-space data" },
    [0x74] = { [1] = "switch lock" },
}

---------------------------------------------------------------------------
-- Fields of the desktop protocol

local f = {
    kind = ProtoField.string("bexon.kind", "Frame"),
    command = ProtoField.uint16("bexon.command", "Command", base.HEX),
    command_name = ProtoField.string("bexon.command_name", "Command name"),
    subcommand = ProtoField.uint8("bexon.subcommand", "Sub-command", base.HEX),
    length = ProtoField.uint16("bexon.length", "Length", base.DEC),
    device_index = ProtoField.uint16("bexon.device_index", "Device index", base.DEC),
    target_index = ProtoField.uint16("bexon.target_index", "Target index", base.HEX),
    flags = ProtoField.uint8("bexon.flags", "Flags", base.HEX),
    flag_bitmap = ProtoField.bool("bexon.flags.bitmap", "Target bitmap follows", 8, nil, 0x01),
    flag_encrypted = ProtoField.bool("bexon.flags.encrypted", "Payload encrypted", 8, nil, 0x08),
    bitmap = ProtoField.bytes("bexon.target_bitmap", "Target bitmap"),
    mode = ProtoField.uint16("bexon.mode", "Transfer mode", base.DEC,
        { [1] = "every pack acknowledged", [2] = "whole request answered" }),
    payload = ProtoField.bytes("bexon.payload", "Payload"),
    sum = ProtoField.uint8("bexon.sum", "Sum", base.HEX),
    sum_ok = ProtoField.bool("bexon.sum_ok", "Sum correct"),
    op = ProtoField.string("bexon.op", "Operation"),
    op_name = ProtoField.string("bexon.op_name", "Operation name"),
    main = ProtoField.uint8("bexon.main", "Main frame", base.DEC),
    sub = ProtoField.uint8("bexon.sub", "Sub frame", base.DEC),
    grand = ProtoField.uint8("bexon.grand", "Grand frame", base.DEC),
    serial = ProtoField.uint16("bexon.serial", "Serial", base.DEC),
    pack_count = ProtoField.uint16("bexon.pack_count", "Pack count", base.DEC),
    pack_index = ProtoField.uint16("bexon.pack_index", "Pack index", base.DEC),
    pack_length = ProtoField.uint16("bexon.pack_length", "Pack length", base.DEC),
    answer_kind = ProtoField.uint8("bexon.answer_kind", "Kind", base.DEC, FRAME_KINDS),
    notification = ProtoField.string("bexon.notification", "Notification"),
    notification_id = ProtoField.uint24("bexon.notification_id", "Notification id", base.HEX),
    message_type = ProtoField.string("bexon.message_type", "Message type"),
    op_result = ProtoField.int32("bexon.op_result", "Operation result", base.DEC),
    joined_length = ProtoField.uint32("bexon.joined_length", "Joined payload length", base.DEC),
    joined_in = ProtoField.framenum("bexon.joined_in", "Joined in frame"),
    part_in = ProtoField.framenum("bexon.part_in", "Part in frame"),
    value = ProtoField.string("bexon.field", "Field"),
}
local field_list = {}
for _, v in pairs(f) do field_list[#field_list + 1] = v end
proto.fields = field_list

local e = {
    bad_sum = ProtoExpert.new("bexon.bad_sum", "Bad sum", expert.group.CHECKSUM, expert.severity.ERROR),
    truncated = ProtoExpert.new("bexon.truncated", "Frame cut short", expert.group.MALFORMED, expert.severity.ERROR),
    bad_length = ProtoExpert.new("bexon.bad_length", "Bad frame length", expert.group.MALFORMED,
        expert.severity.ERROR),
    bad_pack = ProtoExpert.new("bexon.bad_pack", "Pack length or index out of place", expert.group.PROTOCOL,
        expert.severity.WARN),
    unknown = ProtoExpert.new("bexon.unknown", "Unknown command", expert.group.UNDECODED, expert.severity.NOTE),
}
proto.experts = { e.bad_sum, e.truncated, e.bad_length, e.bad_pack, e.unknown }

local protobuf = Dissector.get("protobuf")

---------------------------------------------------------------------------
-- Joining packs and chunks. Keyed by direction, ids and serial; filled on the
-- first pass in frame order, so a one-pass tshark run joins too.

local pending = {}   -- key -> { count, parts = {index -> ByteArray}, pdus = {index -> pdu}, have }
local joined = {}    -- pdu -> { bytes = ByteArray, frames = {...} }
local part_of = {}   -- pdu -> frame number of the pdu that joined it

function proto.init()
    pending, joined, part_of = {}, {}, {}
end

local function direction(pinfo)
    return tostring(pinfo.src) .. ":" .. tostring(pinfo.src_port) .. ">" .. tostring(pinfo.dst) .. ":" ..
        tostring(pinfo.dst_port)
end

-- The frame in work, as "packet number:place in the packet": a packet may
-- carry several frames, each dissected in the same order on every pass.
local function pdu_of(pinfo)
    return pinfo.number .. ":" .. (pinfo.private["bexon_pdu"] or "0")
end

local function next_pdu(pinfo)
    pinfo.private["bexon_pdu"] = tostring(tonumber(pinfo.private["bexon_pdu"] or "0") + 1)
end

-- Files one part; returns the joined bytes when this frame completes them.
local function join(pinfo, key, count, index, bytes)
    local pdu = pdu_of(pinfo)
    if index >= count then
        return nil
    end
    if not pinfo.visited and joined[pdu] == nil and part_of[pdu] == nil then
        local entry = pending[key]
        if entry == nil or entry.count ~= count or entry.parts[index] ~= nil then
            entry = { count = count, parts = {}, pdus = {}, numbers = {}, have = 0 }
            pending[key] = entry
        end
        entry.parts[index] = bytes
        entry.pdus[index] = pdu
        entry.numbers[index] = pinfo.number
        entry.have = entry.have + 1
        if entry.have == count then
            local all = ByteArray.new()
            local frames = {}
            for i = 0, count - 1 do
                all = all .. entry.parts[i]
                if frames[#frames] ~= entry.numbers[i] then
                    frames[#frames + 1] = entry.numbers[i]
                end
                part_of[entry.pdus[i]] = pinfo.number
            end
            joined[pdu] = { bytes = all, frames = frames }
            pending[key] = nil
        end
    end
    return joined[pdu]
end

local function op_text(main, sub, grand)
    return main .. "," .. sub .. "," .. grand
end

-- The catalogue's entry: by all three ids, else one that takes any grand frame.
local function op_entry(main, sub, grand)
    return catalogue.ops[op_text(main, sub, grand)] or catalogue.ops[main .. "," .. sub .. ",*"] or {}
end

local function all_zero(tvb)
    for i = 0, tvb:len() - 1 do
        if tvb(i, 1):uint() ~= 0 then return false end
    end
    return true
end

-- Hands a payload to the protobuf dissector as the given message type.
local function decode_message(tvb, pinfo, tree, message_type)
    if message_type ~= nil and message_type ~= "" then
        tree:add(f.message_type, message_type):set_generated()
    end
    if tvb:len() == 0 then
        return
    end
    if all_zero(tvb) then
        tree:add(f.payload, tvb()):append_text(" (zero bytes: empty message)")
        return
    end
    if protobuf == nil then
        tree:add(f.payload, tvb())
        return
    end
    if message_type ~= nil and message_type ~= "" then
        pinfo.private["pb_msg_type"] = "message," .. message_type
    else
        pinfo.private["pb_msg_type"] = nil
    end
    pcall(Dissector.call, protobuf, tvb, pinfo, tree)
end

-- The fields of a ResponseFrame.CSyncResponse (varints 1 to 9, absent ones 0),
-- or nil when the payload is not one.
local function sync_fields(tvb)
    local at, n = 0, tvb:len()
    local function varint()
        local value, shift = 0, 0
        -- Only the low 32 bits count: the fields are int32.
        while at < n and shift < 70 do
            local b = tvb(at, 1):uint()
            at = at + 1
            if shift < 32 then value = value + (b % 128) * 2 ^ shift end
            shift = shift + 7
            if b < 128 then return value % 2 ^ 32 end
        end
        return nil
    end
    local fields = { 0, 0, 0, 0, 0, 0, 0, 0, 0 }
    while at < n do
        local key = varint()
        if key == nil or key % 8 ~= 0 then return nil end
        local number = math.floor(key / 8)
        local v = varint()
        if v == nil or number < 1 or number > 9 then return nil end
        if v >= 2 ^ 31 then v = v - 2 ^ 32 end
        fields[number] = v
    end
    return fields
end

-- An answer the frame thread makes itself (a pack acknowledged or refused)
-- is a sync answer whatever the operation: its ids are the request's.
local function is_sync_answer(tvb, main, sub, grand)
    if tvb:len() > 64 then return false end
    local fields = sync_fields(tvb)
    return fields ~= nil and fields[1] == main and fields[2] == sub and fields[3] == grand
end

local function add_sum(tvb, pinfo, tree, length)
    local stored = tvb(length - 1, 1):uint()
    local computed = 0
    for i = 0, length - 2 do
        computed = (computed + tvb(i, 1):uint()) % 256
    end
    local item = tree:add(f.sum, tvb(length - 1, 1))
    local ok = stored == computed
    tree:add(f.sum_ok, ok):set_generated()
    if not ok then
        item:add_proto_expert_info(e.bad_sum, string.format("Bad sum 0x%02x, computed 0x%02x", stored, computed))
    end
    return ok
end

-- The summary line names every frame of the packet; the protobuf dissector
-- and TCP write to the columns too, so the line is set whole each time.
local function summary(pinfo, text)
    next_pdu(pinfo)
    local before = pinfo.private["bexon_info"]
    local line = before and (before .. " | " .. text) or text
    pinfo.private["bexon_info"] = line
    pinfo.cols.protocol:clear_fence()
    pinfo.cols.protocol:set("BEXON")
    pinfo.cols.info:clear_fence()
    pinfo.cols.info:set(line)
end

---------------------------------------------------------------------------
-- Frames of the desktop protocol

local function request_pack(tvb, pinfo, tree, offset, length, info)
    local pack = tvb(offset, length - 1 - offset)
    if pack:len() < PACK_HEADER then
        tree:add_proto_expert_info(e.truncated, "Request frame without its pack header")
        return info .. " (no pack header)"
    end
    local main, sub, grand = pack(0, 1):uint(), pack(1, 1):uint(), pack(2, 1):uint()
    local serial = pack(3, 2):le_uint()
    local count, index, plen = pack(8, 2):le_uint(), pack(10, 2):le_uint(), pack(12, 2):le_uint()
    local op = op_text(main, sub, grand)
    local entry = op_entry(main, sub, grand)
    local t = tree:add(proto, pack(0, PACK_HEADER), "Pack header")
    t:add(f.op, pack(0, 3), op)
    if entry.name then t:add(f.op_name, pack(0, 3), entry.name) end
    t:add(f.main, pack(0, 1))
    t:add(f.sub, pack(1, 1))
    t:add(f.grand, pack(2, 1))
    t:add_le(f.serial, pack(3, 2))
    t:add_le(f.pack_count, pack(8, 2))
    t:add_le(f.pack_index, pack(10, 2))
    if index >= count and count > 0 then
        t:add_proto_expert_info(e.bad_pack, string.format("Pack index %d of %d packs", index, count))
    end
    local li = t:add_le(f.pack_length, pack(12, 2))
    if plen ~= pack:len() then
        li:add_proto_expert_info(e.bad_pack, string.format("Pack length %d, frame holds %d", plen, pack:len()))
    end
    local slice = pack:tvb()(PACK_HEADER)
    local text = string.format("request %s(%s) serial %d", entry.name and (entry.name .. " ") or "", op, serial)
    if count > 1 then
        text = text .. string.format(" pack %d/%d", index + 1, count)
    end
    if count <= 1 then
        decode_message(slice:tvb(), pinfo, tree, entry.request)
        return text
    end
    local key = "rq|" .. direction(pinfo) .. "|" .. op .. "|" .. serial
    local whole = join(pinfo, key, count, index, slice:bytes())
    if whole ~= nil then
        local jt = whole.bytes:tvb("Joined request")
        local jtree = tree:add(proto, jt(), string.format("Joined request (%d packs, %d bytes)", count, jt:len()))
        jtree:add(f.joined_length, jt:len()):set_generated()
        for _, n in ipairs(whole.frames) do
            jtree:add(f.part_in, n):set_generated()
        end
        decode_message(jt, pinfo, jtree, entry.request)
        text = text .. string.format(" joined %d bytes", jt:len())
    else
        tree:add(f.payload, slice)
        if part_of[pdu_of(pinfo)] then
            tree:add(f.joined_in, part_of[pdu_of(pinfo)]):set_generated()
        end
    end
    return text
end

local function host_payload_fields(tvb, tree, start, length, fields)
    for _, fd in ipairs(fields or {}) do
        local at, kind, name = start + fd[1], fd[2], fd[3]
        local width = ({ u8 = 1, u16 = 2, i16 = 2, u32 = 4 })[kind] or fd[4]
        if at + width > length then break end
        local range = tvb(at, width)
        local value
        if kind == U8 then
            value = range:uint()
        elseif kind == U16 then
            value = range:le_uint()
        elseif kind == I16 then
            value = range:le_int()
        elseif kind == U32 then
            value = range:le_uint()
        else
            value = range:stringz()
        end
        tree:add(f.value, range, name .. " = " .. tostring(value))
    end
end

local function host_frame(tvb, pinfo, tree, length)
    local command, sub = tvb(0, 2):le_uint(), tvb(2, 1):uint()
    local known = host_command(command, sub)
    local name = known and known[1] or nil
    local t = tree:add(proto, tvb(0, length), "Host frame")
    t:add(f.kind, "host frame"):set_generated()
    local ci = t:add_le(f.command, tvb(0, 2))
    if name then
        t:add(f.command_name, name):set_generated()
    else
        ci:add_proto_expert_info(e.unknown, string.format("Unknown host command 0x%04x", command))
    end
    t:add(f.subcommand, tvb(2, 1))
    t:add_le(f.length, tvb(3, 2))
    if length < HOST_HEADER then
        t:add_proto_expert_info(e.truncated, "Host frame shorter than its header")
        return string.format("host 0x%04x/%02x (short)", command, sub)
    end
    t:add_le(f.device_index, tvb(5, 2))
    t:add_le(f.target_index, tvb(7, 2))
    local fl = t:add(f.flags, tvb(9, 1))
    fl:add(f.flag_bitmap, tvb(9, 1))
    fl:add(f.flag_encrypted, tvb(9, 1))
    local start = HOST_HEADER
    if tvb(9, 1):uint() % 2 == 1 then
        if length < 48 then
            t:add_proto_expert_info(e.truncated, "Target bitmap cut short")
            return string.format("host 0x%04x/%02x (short)", command, sub)
        end
        t:add(f.bitmap, tvb(16, 32))
        start = 48
    end
    local label = name or string.format("command 0x%04x", command)
    if command == 0x0002 then
        t:add_le(f.mode, tvb(14, 2))
        if length < HOST_HEADER + 1 then
            t:add_proto_expert_info(e.truncated, "Request frame without a sum")
            return "request (short)"
        end
        local mark = add_sum(tvb, pinfo, t, length) and "" or " [bad sum]"
        if start ~= HOST_HEADER then
            t:add(f.payload, tvb(start, length - 1 - start))
            return "request with target bitmap" .. mark
        end
        return request_pack(tvb, pinfo, t, HOST_HEADER, length, label) .. mark
    end
    local encrypted = math.floor(tvb(9, 1):uint() / 8) % 2 == 1
    if length > start then
        local pt = t:add(f.payload, tvb(start, length - start))
        if encrypted then
            pt:append_text(" (encrypted)")
        else
            host_payload_fields(tvb, pt, start, length, known and known[2])
        end
    end
    return string.format("host 0x%04x/%02x %s%s", command, sub, label, encrypted and " (encrypted)" or "")
end

local function answer_frame(tvb, pinfo, tree, length)
    local t = tree:add(proto, tvb(0, length), "Answer frame")
    if length < ANSWER_HEADER + 1 then
        t:add_le(f.length, tvb(3, 2))
        t:add_proto_expert_info(e.truncated, "Answer frame shorter than its header")
        return "answer (short)"
    end
    local kind = tvb(8, 1):uint()
    local kind_name = FRAME_KINDS[kind] or string.format("kind %d", kind)
    t:add(f.kind, kind_name):set_generated()
    t:add_le(f.length, tvb(3, 2))
    t:add(f.answer_kind, tvb(8, 1))
    local count, index = tvb(14, 2):le_uint(), tvb(16, 2):le_uint()
    local text
    local message_type
    local key
    if kind == 3 then
        local id = tvb(9, 3):uint()
        local known = NOTIFICATIONS[id] or {}
        local nname = known.name or string.format("0x%06x", id)
        t:add(f.notification_id, tvb(9, 3))
        t:add(f.notification, tvb(9, 3), nname)
        message_type = known.message
        text = "notification " .. nname
        key = "nt|" .. direction(pinfo) .. "|" .. id
    else
        local main, sub, grand = tvb(9, 1):uint(), tvb(10, 1):uint(), tvb(11, 1):uint()
        local op = op_text(main, sub, grand)
        local entry = op_entry(main, sub, grand)
        t:add(f.op, tvb(9, 3), op)
        if entry.name then t:add(f.op_name, tvb(9, 3), entry.name) end
        t:add(f.main, tvb(9, 1))
        t:add(f.sub, tvb(10, 1))
        t:add(f.grand, tvb(11, 1))
        t:add_le(f.serial, tvb(12, 2))
        if kind == 2 then
            message_type = "ResponseFrame.CPrcUpgradeAsyncReq"
            text = string.format("progress (%s)", op)
        else
            local answer = entry.answer_kind
            if answer == nil then
                answer = (main == 1 or DATA_ANSWERS[op] or DATA_ANSWERS[main .. "," .. sub]) and "data" or "sync"
            end
            local body = length > ANSWER_HEADER + 1 and tvb(ANSWER_HEADER, length - 1 - ANSWER_HEADER):tvb() or nil
            if answer == "data" and not (count <= 1 and body ~= nil and is_sync_answer(body, main, sub, grand)) then
                message_type = entry.answer
            else
                message_type = "ResponseFrame.CSyncResponse"
            end
            text = string.format("answer %s(%s) serial %d", entry.name and (entry.name .. " ") or "", op,
                tvb(12, 2):le_uint())
        end
        key = "an|" .. direction(pinfo) .. "|" .. op .. "|" .. tvb(12, 2):le_uint()
    end
    t:add_le(f.pack_count, tvb(14, 2))
    local ii = t:add_le(f.pack_index, tvb(16, 2))
    if index >= count and count > 1 then
        ii:add_proto_expert_info(e.bad_pack, string.format("Chunk index %d of %d chunks", index, count))
    end
    local payload = tvb(ANSWER_HEADER, length - 1 - ANSWER_HEADER)
    local mark = add_sum(tvb, pinfo, t, length) and "" or " [bad sum]"
    local ptvb = payload:tvb()
    if kind == 2 or count <= 1 then
        decode_message(ptvb, pinfo, t, message_type)
    else
        if count > 1 then text = text .. string.format(" chunk %d/%d", index + 1, count) end
        local whole = join(pinfo, key, count, index, payload:bytes())
        if whole ~= nil then
            local jt = whole.bytes:tvb("Joined chunks")
            local jtree = t:add(proto, jt(), string.format("Joined chunks (%d, %d bytes)", count, jt:len()))
            jtree:add(f.joined_length, jt:len()):set_generated()
            for _, n in ipairs(whole.frames) do jtree:add(f.part_in, n):set_generated() end
            decode_message(jt, pinfo, jtree, message_type)
            ptvb = jt
            text = text .. string.format(" joined %d bytes", jt:len())
        else
            t:add(f.payload, payload)
            if part_of[pdu_of(pinfo)] then t:add(f.joined_in, part_of[pdu_of(pinfo)]):set_generated() end
            ptvb = nil
        end
    end
    if ptvb ~= nil and message_type == "ResponseFrame.CSyncResponse" then
        local fields = sync_fields(ptvb)
        if fields ~= nil then
            t:add(f.op_result, fields[4]):set_generated()
            text = text .. " result " .. fields[4]
        end
    end
    return text .. mark
end

-- Length of the frame at offset, or nil when it cannot be read.
local function frame_length(tvb, offset)
    local left = tvb:len() - offset
    if left >= 4 and tvb(offset, 4):uint() == 0x99990008 then return 8 end
    if left >= 2 and tvb(offset, 2):uint() == 0xAA44 then return 262 end
    if left < 5 then return nil end
    return tvb(offset + 3, 2):le_uint()
end

-- One whole frame (heartbeat, skipped block, host frame or answer frame).
local function dissect_frame(tvb, pinfo, tree, from_server)
    local len = tvb:len()
    if len >= 4 and tvb(0, 4):uint() == 0x99990008 then
        local t = tree:add(proto, tvb(), "Heartbeat")
        local answer = from_server and len >= 8 and tvb(4, 4):uint() == 0
        t:add(f.kind, answer and "heartbeat answer" or "heartbeat"):set_generated()
        return answer and "heartbeat answer" or "heartbeat"
    end
    if len >= 2 and tvb(0, 2):uint() == 0xAA44 then
        local t = tree:add(proto, tvb(), "Skipped block")
        t:add(f.kind, "skipped block"):set_generated()
        return "skipped block"
    end
    if len < 5 then
        local t = tree:add(proto, tvb(), "Frame")
        t:add_proto_expert_info(e.truncated, string.format("Frame of %d bytes", len))
        return "frame cut short"
    end
    local length = tvb(3, 2):le_uint()
    if length < 5 then
        local t = tree:add(proto, tvb(), "Frame")
        t:add_le(f.length, tvb(3, 2)):add_proto_expert_info(e.bad_length, string.format("Length %d", length))
        return "bad frame length"
    end
    if length > len then
        local t = tree:add(proto, tvb(), "Frame")
        t:add_le(f.length, tvb(3, 2))
        t:add_proto_expert_info(e.truncated, string.format("Frame says %d bytes, %d present", length, len))
        return string.format("frame cut short (%d of %d bytes)", len, length)
    end
    if tvb(0, 1):uint() == 0xF6 and tvb(1, 2):uint() == 0 then
        return answer_frame(tvb, pinfo, tree, length)
    end
    return host_frame(tvb, pinfo, tree, length)
end

local function from_server(pinfo)
    return pinfo.match_uint == pinfo.src_port
end

local function tcp_pdu_length(tvb, pinfo, offset)
    local length = frame_length(tvb, offset)
    if length == nil then return -DESEGMENT_ONE_MORE_SEGMENT end
    if length < 5 then
        -- Unreadable framing: the rest of this segment is one bad frame.
        return tvb:len() - offset
    end
    return length
end

local function tcp_pdu(tvb, pinfo, tree)
    local t = tree:add(proto, tvb(), "Bexon")
    summary(pinfo, dissect_frame(tvb, pinfo, t, from_server(pinfo)))
    return tvb:len()
end

function proto.dissector(tvb, pinfo, tree)
    if pinfo.port_type == 2 then
        -- TCP: frames cut out of the stream.
        dissect_tcp_pdus(tvb, tree, 5, tcp_pdu_length, tcp_pdu, true)
        return tvb:len()
    end
    local t = tree:add(proto, tvb(), "Bexon")
    summary(pinfo, dissect_frame(tvb, pinfo, t, from_server(pinfo)))
    return tvb:len()
end

local tcp_ports = DissectorTable.get("tcp.port")
tcp_ports:add(TCP_PORT, proto)
DissectorTable.get("udp.port"):add(UDP_PORT, proto)

---------------------------------------------------------------------------
-- FPGA command frames

local RAW_CONTEXT = 32
local ff = {
    link = ProtoField.string("bexon_fpga.link", "Link"),
    start = ProtoField.uint8("bexon_fpga.start", "Start", base.HEX),
    slot = ProtoField.uint16("bexon_fpga.slot", "Target slot", base.HEX),
    interval = ProtoField.uint8("bexon_fpga.interval", "Interval (low byte)", base.DEC),
    board_type = ProtoField.uint8("bexon_fpga.board_type", "Target board type", base.HEX),
    chip_type = ProtoField.uint8("bexon_fpga.chip_type", "Chip type", base.HEX),
    chip = ProtoField.uint8("bexon_fpga.chip", "Chip index", base.DEC),
    data_length = ProtoField.uint16("bexon_fpga.data_length", "Bytes after the header", base.DEC),
    command = ProtoField.uint8("bexon_fpga.command", "Command", base.HEX, FPGA_COMMANDS),
    command_name = ProtoField.string("bexon_fpga.command_name", "Command name"),
    sub = ProtoField.uint8("bexon_fpga.sub", "Sub-command", base.HEX),
    sub_name = ProtoField.string("bexon_fpga.sub_name", "Sub-command name"),
    port = ProtoField.uint16("bexon_fpga.port", "Port (FPGA index; 65535 all)", base.DEC),
    value = ProtoField.string("bexon_fpga.field", "Field"),
    data = ProtoField.bytes("bexon_fpga.data", "Data"),
    padding = ProtoField.bytes("bexon_fpga.padding", "Padding"),
}
local ff_list = {}
for _, v in pairs(ff) do ff_list[#ff_list + 1] = v end
fpga.fields = ff_list
local fe = {
    no_header = ProtoExpert.new("bexon_fpga.no_header", "No command header", expert.group.UNDECODED,
        expert.severity.NOTE),
    unknown = ProtoExpert.new("bexon_fpga.unknown", "Unknown FPGA command", expert.group.UNDECODED,
        expert.severity.NOTE),
    truncated = ProtoExpert.new("bexon_fpga.truncated", "Command cut short", expert.group.MALFORMED,
        expert.severity.ERROR),
}
fpga.experts = { fe.no_header, fe.unknown, fe.truncated }

local function put(tree, tvb, at, width, name, le)
    if at + width > tvb:len() then return nil end
    local r = tvb(at, width)
    local v = width == 1 and r:uint() or (le == false and r:uint() or r:le_uint())
    tree:add(ff.value, r, name .. " = " .. v)
    return v
end

-- Fields of the commands, by code; at is the payload's offset in tvb.
local FPGA_FIELDS = {
    [0x09] = function(t, tvb, at) put(t, tvb, at + 18, 1, "argument") end,
    [0x62] = function(t, tvb, at)
        put(t, tvb, at + 27, 2, "red"); put(t, tvb, at + 29, 2, "green"); put(t, tvb, at + 31, 2, "blue")
    end,
    [0x64] = function(t, tvb, at)
        put(t, tvb, at + 22, 1, "pattern parameter"); put(t, tvb, at + 23, 1, "stretch - 1")
        put(t, tvb, at + 24, 2, "spacing"); put(t, tvb, at + 26, 1, "on")
        put(t, tvb, at + 27, 1, "rate"); put(t, tvb, at + 28, 1, "speed code")
        put(t, tvb, at + 29, 1, "last parameter"); put(t, tvb, at + 30, 1, "mode")
    end,
    [0x68] = function(t, tvb, at)
        put(t, tvb, at + 24, 2, "pixel clock (10 kHz)"); put(t, tvb, at + 26, 2, "horizontal active")
        put(t, tvb, at + 28, 2, "horizontal blanking"); put(t, tvb, at + 30, 2, "vertical active")
        put(t, tvb, at + 32, 2, "vertical blanking"); put(t, tvb, at + 34, 2, "horizontal sync offset")
        put(t, tvb, at + 36, 2, "horizontal sync width"); put(t, tvb, at + 38, 2, "vertical sync offset")
    end,
    [0x69] = function(t, tvb, at)
        t:add(ff.port, tvb(at + 18, 1), tvb(at + 18, 1):uint())
        put(t, tvb, at + 22, 2, "EDID size")
    end,
    [0x80] = function(t, tvb, at, sub, length)
        local entries = sub == 0xFF and 1 or math.floor((length - 22) / 8)
        for k = 0, entries - 1 do
            local base_at = at + 22 + 8 * k
            if base_at + 5 > tvb:len() then break end
            local label = sub == 1 and ("net port " .. k) or (sub == 2 and ("input " .. k) or "device")
            t:add(ff.value, tvb(base_at, 5), string.format("%s: brightness %d, R %d, G %d, B %d, better grey %d",
                label, tvb(base_at, 1):uint(), tvb(base_at + 1, 1):uint(), tvb(base_at + 2, 1):uint(),
                tvb(base_at + 3, 1):uint(), tvb(base_at + 4, 1):uint() % 2))
        end
    end,
    [0x8a] = function(t, tvb, at, sub, length)
        if sub == 1 then
            put(t, tvb, at + 24, 1, "layout enable")
        elseif sub == 2 then
            t:add(ff.port, tvb(at + 17, 1), tvb(at + 17, 1):uint())
            put(t, tvb, at + 21, 2, "bytes after byte 23")
            put(t, tvb, at + 27, 1, "argument")
            local records = math.min(math.floor((length - 28) / 10), 128)
            for i = 0, records - 1 do
                local r = at + 28 + 10 * i
                if r + 8 > tvb:len() then break end
                local x, y = tvb(r, 2):uint(), tvb(r + 2, 2):uint()
                local w, h = tvb(r + 4, 2):uint(), tvb(r + 6, 2):uint()
                if x + y + w + h > 0 then
                    t:add(ff.value, tvb(r, 8),
                        string.format("card %d: x %d, y %d, width %d, height %d", i, x, y, w, h))
                end
            end
        end
    end,
    [0x8c] = function(t, tvb, at)
        t:add(ff.port, tvb(at + 18, 1), tvb(at + 18, 1):uint())
        put(t, tvb, at + 21, 1, "enable"); put(t, tvb, at + 22, 2, "hue code")
        put(t, tvb, at + 24, 1, "saturation x128"); put(t, tvb, at + 25, 1, "brightness x4")
        put(t, tvb, at + 26, 1, "contrast x128")
    end,
    [0x81] = function(t, tvb, at) put(t, tvb, at + 17, 1, "sub") end,
    -- Receiving-card real-time colour: a switch, or each card's gains.
    [0x44] = function(t, tvb, at, sub, length)
        t:add_le(ff.port, tvb(at + 17, 2))
        if sub == 1 then
            put(t, tvb, at + 24, 1, "on")
        elseif sub == 2 then
            for i = 0, 127 do
                local c = at + 33 + 8 * i
                if c + 6 > tvb:len() or c + 6 > length then break end
                local r, g, b = tvb(c, 2):le_uint(), tvb(c + 2, 2):le_uint(), tvb(c + 4, 2):le_uint()
                if r + g + b > 0 then
                    t:add(ff.value, tvb(c, 6), string.format("card %d: red %d, green %d, blue %d", i, r, g, b))
                end
            end
        end
    end,
    [0x4b] = function(t, tvb, at, sub)
        t:add_le(ff.port, tvb(at + 17, 2))
        if sub == 1 then put(t, tvb, at + 24, 1, "on") end
    end,
}

local function fpga_summary(pinfo, text)
    pinfo.cols.protocol:set("BEXON FPGA")
    pinfo.cols.info:set(text)
end

local function dissect_fpga(tvb, pinfo, tree, at, link)
    local t = tree:add(fpga, tvb(), "Bexon FPGA command")
    t:add(ff.link, link):set_generated()
    local left = tvb:len() - at
    if left < 17 or tvb(at, 1):uint() ~= 1 then
        local item = t:add(ff.data, tvb(at))
        item:add_proto_expert_info(fe.no_header, "No command header (picture data or another frame)")
        fpga_summary(pinfo, string.format("%s data, %d bytes", link, left))
        return
    end
    local length = 16 + tvb(at + 14, 2):le_uint()
    t:add(ff.start, tvb(at, 1))
    t:add_le(ff.slot, tvb(at + 1, 2))
    t:add(ff.interval, tvb(at + 3, 1))
    t:add(ff.board_type, tvb(at + 6, 1))
    t:add(ff.chip_type, tvb(at + 7, 1))
    t:add(ff.chip, tvb(at + 8, 1))
    local li = t:add_le(ff.data_length, tvb(at + 14, 2))
    local code = tvb(at + 16, 1):uint()
    local ci = t:add(ff.command, tvb(at + 16, 1))
    local name = FPGA_COMMANDS[code]
    if name then
        t:add(ff.command_name, name):set_generated()
    else
        ci:add_proto_expert_info(fe.unknown, string.format("Unknown FPGA command 0x%02x", code))
    end
    local text = string.format("%s 0x%02x %s slot 0x%04x board 0x%02x", link, code, name or "command",
        tvb(at + 1, 2):le_uint(), tvb(at + 6, 1):uint())
    if length > left then
        li:add_proto_expert_info(fe.truncated, string.format("Command says %d bytes, %d present", length, left))
        fpga_summary(pinfo, text .. " (cut short)")
        return
    end
    local sub_at = SUB_AT[code] or 17
    if length > sub_at then
        local sub = tvb(at + sub_at, 1):uint()
        t:add(ff.sub, tvb(at + sub_at, 1))
        local sname = FPGA_SUBS[code] and FPGA_SUBS[code][sub]
        if sname then
            t:add(ff.sub_name, sname):set_generated()
            text = text .. " " .. sname
        end
        if length > 17 then t:add(ff.data, tvb(at + 17, length - 17)) end
        local fields = FPGA_FIELDS[code]
        if fields then
            local body = tvb(at, length):tvb()
            fields(t, body, 0, sub, length)
        end
    end
    if at + length < tvb:len() then
        t:add(ff.padding, tvb(at + length))
    end
    fpga_summary(pinfo, text)
end

function fpga.dissector(tvb, pinfo, tree)
    -- After the 14-byte Ethernet header, the rest of the 32-byte context.
    dissect_fpga(tvb, pinfo, tree, RAW_CONTEXT - 14, "lan")
    return tvb:len()
end

function fpga_spi.dissector(tvb, pinfo, tree)
    dissect_fpga(tvb, pinfo, tree, 0, "spi")
    return tvb:len()
end

DissectorTable.get("ethertype"):add(0x0a00, fpga)
DissectorTable.get("wtap_encap"):add(wtap_encaps.USER0, fpga_spi)
