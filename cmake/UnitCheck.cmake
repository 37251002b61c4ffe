# Writes a Ninja file that compiles every C++ unit of a batched build on its own, with the
# command of its batch (the same flags, precompiled header and generated headers), as a build
# without batches or for another system compiles it: a unit that compiled only thanks to an
# include, a using-declaration or an alias of a unit batched before it fails here.
#
#   cmake -DBUILD_DIR=<build> -DOUT_DIR=<dir> -P cmake/UnitCheck.cmake && ninja -C <dir>
#
# Each unit is parsed whole and checked up to its last line, then the compiler is stopped by a
# static assertion of the wrapper: the templates' instantiation at the end of a unit, which costs
# more than the parsing and which its batch has already done, is skipped. A unit passes when that
# assertion is the first error.

cmake_minimum_required(VERSION 3.25)
if(NOT BUILD_DIR OR NOT OUT_DIR)
  message(FATAL_ERROR "usage: cmake -DBUILD_DIR=<build> -DOUT_DIR=<dir> -P UnitCheck.cmake")
endif()

set(sentinel "every line of the unit compiled on its own")
file(READ "${BUILD_DIR}/compile_commands.json" commands)
string(JSON count LENGTH "${commands}")
file(REMOVE_RECURSE "${OUT_DIR}")
file(MAKE_DIRECTORY "${OUT_DIR}")

# $in is the wrapper; the log is printed only when the unit fails.
string(CONCAT ninja
  "rule alone\n"
  "  command = cd $dir && { $cmd -fsyntax-only -Wfatal-errors $in > $out.log 2>&1; grep -q '${sentinel}' $out.log; }"
  " && touch $out || { echo \"$unit does not compile on its own:\"; cat $out.log; exit 1; }\n"
  "  description = $unit\n\n")

set(units 0)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON file GET "${commands}" ${i} file)
  if(NOT file MATCHES "/Unity/unity_[0-9]+_cxx\\.cxx$")
    continue()  # compiled on its own already
  endif()
  string(JSON dir GET "${commands}" ${i} directory)
  string(JSON cmd GET "${commands}" ${i} command)
  # The batch's command without its output and input.
  string(REGEX REPLACE " -o [^ ]+" "" cmd "${cmd}")
  string(REGEX REPLACE " -c [^ ]+$" "" cmd "${cmd}")
  string(REPLACE "$" "$$" cmd "${cmd}")
  file(STRINGS "${file}" lines REGEX "^#include \"")
  # The first unit of a batch follows nothing: the batch compiled it on its own.
  list(POP_FRONT lines)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^#include \"(.*)\"$" "\\1" source "${line}")
    math(EXPR units "${units} + 1")
    set(wrapper "${OUT_DIR}/unit_${units}.cpp")
    file(WRITE "${wrapper}" "#include \"${source}\"\nstatic_assert(false, \"${sentinel}\");\n")
    string(REPLACE "$" "$$" unit "${source}")
    string(REGEX REPLACE "([ :$])" "$\\1" wrapper "${wrapper}")
    string(APPEND ninja "build unit_${units}.ok: alone ${wrapper}\n  dir = ${dir}\n  cmd = ${cmd}\n  unit = ${unit}\n")
  endforeach()
endforeach()
file(WRITE "${OUT_DIR}/build.ninja" "${ninja}")
message(STATUS "${units} units to compile on their own")
