# The sound module: OpenAL Soft plays the audio sources, to the default device or, for recordings,
# to its loopback device. Loaded by the program only to play sound in a window or to record a run,
# so headless runs neither link nor load OpenAL. Like the drawing module it takes the engine from
# the program itself.
# Read by the fuzz build too, whose source folder is fuzz/: paths start from this file's folder.
get_filename_component(DT_AUDIO_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
find_package(PkgConfig REQUIRED)
pkg_check_modules(DT_AUDIO_DEPS REQUIRED IMPORTED_TARGET openal sndfile)

file(GLOB DT_AUDIO_SOURCES CONFIGURE_DEPENDS ${DT_AUDIO_ROOT}/audio/*.cpp)
add_library(downtown_audio MODULE ${DT_AUDIO_SOURCES})
target_include_directories(downtown_audio PRIVATE ${DT_AUDIO_ROOT})
target_compile_options(downtown_audio PRIVATE ${DT_WARNINGS})
target_link_libraries(downtown_audio PRIVATE PkgConfig::DT_AUDIO_DEPS glm::glm nlohmann_json::nlohmann_json fmt::fmt)

# The committed sound bank is exactly what its generator makes.
add_test(NAME sounds:bank-is-generated COMMAND python3 ${DT_AUDIO_ROOT}/tools/make_sounds.py --check)

# A window where there is no sound device: one warning line, then silence. A real window, so the
# release suite only (the X and D-Bus libraries under it keep allocations the leak checker reports).
if(NOT DT_SANITIZE)
  add_test(NAME window:no-sound-device COMMAND sh ${DT_AUDIO_ROOT}/tests/audio/window_silent.sh $<TARGET_FILE:downtown>
           WORKING_DIRECTORY ${DT_AUDIO_ROOT})
endif()
