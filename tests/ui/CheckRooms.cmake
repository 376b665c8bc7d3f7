# cmake -DUI_DIR=src/ui -P CheckRooms.cmake: fails when a room of the window library
# includes a room it may not reach. The windows and the command rooms meet only through
# common; the main window alone composes the others. The libraries link the same way, and
# static libraries that link in a circle do not build reliably, so this keeps both honest.
cmake_minimum_required(VERSION 3.25)

set(allowed_common common)
set(allowed_history common history)
set(allowed_live common live)
set(allowed_archive common archive)
set(allowed_main common main history live archive)

set(wrong "")
foreach(room common history live archive main)
  file(GLOB files ${UI_DIR}/${room}/*.h ${UI_DIR}/${room}/*.cpp)
  foreach(file IN LISTS files)
    file(STRINGS ${file} includes REGEX "^#include \"ui/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"ui/([^/\"]*)/.*$" "\\1" reached "${line}")
      if(NOT reached IN_LIST allowed_${room})
        file(RELATIVE_PATH name ${UI_DIR} ${file})
        string(APPEND wrong "  ${name}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(wrong)
  message(FATAL_ERROR "rooms of the window library reached past common:\n${wrong}")
endif()
