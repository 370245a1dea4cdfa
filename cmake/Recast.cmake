# Recast/Detour for engine/nav. The Debian package ships no CMake config, so the libraries are found
# by name; their headers are system headers so that their warnings stay theirs.
find_path(DT_RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(DT_RECAST_LIB Recast REQUIRED)
find_library(DT_DETOUR_LIB Detour REQUIRED)
find_library(DT_DETOUR_CROWD_LIB DetourCrowd REQUIRED)
target_include_directories(dtcore SYSTEM PUBLIC ${DT_RECAST_INCLUDE_DIR})
target_link_libraries(dtcore PUBLIC ${DT_DETOUR_CROWD_LIB} ${DT_DETOUR_LIB} ${DT_RECAST_LIB})
