# Sound files: the engine reads a clip's length from its file (libsndfile), headless too. Playing
# them is the sound module's (OpenAL Soft), which only runs that make sound load.
find_package(PkgConfig REQUIRED)
pkg_check_modules(DT_SNDFILE REQUIRED IMPORTED_TARGET sndfile)
target_link_libraries(dtcore PUBLIC PkgConfig::DT_SNDFILE)
