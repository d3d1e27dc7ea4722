# The fuzz targets, one entry each: name|seed corpus folder|service sources
# below src/. Each target's code is tests/fuzz/<name>.cpp.
set(BEXON_FUZZ_TARGETS
  # The TCP stream cutter and the host frame header.
  "fuzz_tcp_host|corpus|core/tcpPacking.cpp|core/hostFrameHeader.cpp|core/AES.cpp|core/SecretSetting.cpp"
  # The board-information packet checks and the replayed report file's reader.
  "fuzz_fpga_board_info|corpus_fpga_board_info|frames/fpga/FpgaToArmFrame0aCheck.cpp|core/fpgaTestFile.cpp|core/frameWrapper.cpp|core/Uuid.cpp"
  # The BMP reader and the logo's RGB565 conversion.
  "fuzz_bitmap|corpus_bitmap|upgrade/Bitmap.cpp"
  # The in-process unpack of gzip-compressed tar archives.
  "fuzz_tar_unpack|corpus_tar_unpack|platform/TarGz.cpp")

# bexon_fuzz_target_fields(<entry> <name var> <corpus var> <sources var>)
macro(bexon_fuzz_target_fields entry name corpus sources)
  string(REPLACE "|" ";" _fields "${entry}")
  list(POP_FRONT _fields ${name} ${corpus})
  set(${sources} "")
  foreach(_src ${_fields})
    list(APPEND ${sources} ${BEXON_SRC}/${_src})
  endforeach()
endmacro()
