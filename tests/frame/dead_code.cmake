# Fails when the library defines a routine it never calls.
#
# The objects given were compiled without optimisation (no call is inlined
# away) and with one section per function.  Linked with section garbage
# collection from the exported entry and the load-time initializers, every
# function section the linker drops belongs to a routine nothing reaches.
# Inline and template functions (weak definitions) are left out: a copy
# dropped for another copy of the same function is not dead code.
#
#   cmake -DCXX=... -DNM=... -DOBJECTS="a.o|b.o" -DMAP=numrt.map -DOUT=dir -P dead_code.cmake
cmake_policy(VERSION 3.25)
string(REPLACE "|" ";" objects "${OBJECTS}")
execute_process(
  COMMAND ${CXX} -shared -o ${OUT}/numrt_gc_probe.so ${objects} -nodefaultlibs -lc -lgcc
          -Wl,--version-script=${MAP} -Wl,--gc-sections -Wl,--print-gc-sections
  RESULT_VARIABLE status ERROR_VARIABLE log OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the probe link failed:\n${log}")
endif()

string(REGEX MATCHALL "removing unused section '\\.text\\.[^']+' in file '[^']+'" dropped "${log}")
set(dropped_by_object "")
foreach(line IN LISTS dropped)
  string(REGEX REPLACE "^removing unused section '\\.text\\.([^']+)' in file '([^']+)'$" "\\2|\\1"
                       pair "${line}")
  list(APPEND dropped_by_object "${pair}")
endforeach()

# One symbol table per object: the strong function definitions (T or t).
set(dead "")
set(objects_read "")
foreach(pair IN LISTS dropped_by_object)
  string(REPLACE "|" ";" fields "${pair}")
  list(GET fields 0 object)
  list(GET fields 1 symbol)
  string(MAKE_C_IDENTIFIER "${object}" key)
  if(NOT object IN_LIST objects_read)
    list(APPEND objects_read "${object}")
    execute_process(COMMAND ${NM} --defined-only ${object} OUTPUT_VARIABLE table)
    string(REGEX MATCHALL "[0-9a-fA-F]+ [Tt] [^\n]+" strong "${table}")
    list(TRANSFORM strong REPLACE "^[0-9a-fA-F]+ [Tt] " "")
    set(strong_${key} "${strong}")
  endif()
  if(symbol IN_LIST strong_${key})
    get_filename_component(name ${object} NAME)
    string(APPEND dead "  ${symbol} (${name})\n")
  endif()
endforeach()
if(dead)
  message(FATAL_ERROR "routines the library defines but never calls:\n${dead}")
endif()
message(STATUS "every routine the library defines is reached from its entry")
