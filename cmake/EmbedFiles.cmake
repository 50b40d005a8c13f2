# Writes a C++ source that holds files as byte arrays, so that a program carries them with no files
# beside it at run time. Run as a script at build time:
#   cmake -DOUTPUT=out.cpp -DHEADER=server/ConsoleFiles.h -DFUNCTION=gameserver::consoleFiles
#         -DBASE=dir -DFILES="a;b" -P EmbedFiles.cmake
# FILES are paths relative to BASE; each becomes an EmbeddedFile named by that path. HEADER declares
# EmbeddedFile and FUNCTION, which returns the files as a span.
foreach(required OUTPUT HEADER FUNCTION BASE FILES)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "EmbedFiles.cmake: ${required} is not set")
  endif()
endforeach()

set(arrays "")
set(entries "")
set(index 0)
foreach(name IN LISTS FILES)
  file(READ "${BASE}/${name}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  # Sixteen bytes a line (CMake's regular expressions have no counted repeats).
  string(REGEX REPLACE "(................................)" "\\1\n    " bytes "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
  string(APPEND arrays "constexpr unsigned char kFile${index}[] = {\n    ${bytes}0x00};\n")
  string(APPEND entries "    {\"${name}\", {reinterpret_cast<const char*>(kFile${index}), ${size}}},\n")
  math(EXPR index "${index} + 1")
endforeach()

string(REGEX MATCH "^(.*)::([^:]+)$" _ "${FUNCTION}")
set(namespace "${CMAKE_MATCH_1}")
set(function "${CMAKE_MATCH_2}")

set(source "// Generated at build time by cmake/EmbedFiles.cmake from ${BASE}; do not edit.
#include \"${HEADER}\"

namespace ${namespace} {

namespace {

// Each array ends in a zero byte that is not part of the file.
${arrays}
const EmbeddedFile kFiles[] = {
${entries}};

}  // namespace

std::span<const EmbeddedFile> ${function}() {
    return kFiles;
}

}  // namespace ${namespace}
")

file(WRITE "${OUTPUT}" "${source}")
