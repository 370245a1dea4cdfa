# `cmake -P` script: configures the fuzz build afresh in FUZZ_BINARY with the normal compiler and
# fails when that does not work. Building it needs clang and stays with `make fuzz`.
file(REMOVE_RECURSE "${FUZZ_BINARY}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${FUZZ_SOURCE}" -B "${FUZZ_BINARY}" -G "${GENERATOR}"
          "-DCMAKE_CXX_COMPILER=${COMPILER}" -DDT_FUZZ_CONFIGURE_ONLY=ON
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(REMOVE_RECURSE "${FUZZ_BINARY}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the fuzz build does not configure:\n${output}")
endif()
