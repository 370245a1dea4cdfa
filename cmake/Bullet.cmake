# Bullet for engine/physics. Its headers are system headers so that their warnings stay theirs.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
get_target_property(DT_BULLET_INCLUDES PkgConfig::BULLET INTERFACE_INCLUDE_DIRECTORIES)
if(DT_BULLET_INCLUDES)
  set_target_properties(PkgConfig::BULLET PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${DT_BULLET_INCLUDES}")
endif()
target_link_libraries(dtcore PUBLIC PkgConfig::BULLET)
