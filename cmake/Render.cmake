# The drawing module: a window (SDL2) and offscreen pictures (EGL), both through OpenGL 3.3 core
# (libepoxy). It is loaded by the program only for --window and shot, so headless runs need none of
# these libraries. It takes the engine from the program itself, which exports its symbols.
# Read by the fuzz build too, whose source folder is fuzz/: paths start from this file's folder.
get_filename_component(DT_RENDER_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
find_package(PkgConfig REQUIRED)
pkg_check_modules(DT_RENDER_DEPS REQUIRED IMPORTED_TARGET sdl2 epoxy egl)

# The inspector's Dear ImGui: Debian's library, and its SDL2 and OpenGL 3 backends, which the
# package ships as source only, built here with libepoxy as the GL loader. They are the library's
# code, not ours, so our warnings are not asked of them.
pkg_check_modules(DT_IMGUI REQUIRED IMPORTED_TARGET imgui)
pkg_get_variable(DT_IMGUI_INCLUDEDIR imgui includedir)
set(DT_IMGUI_BACKENDS /usr/share/doc/libimgui-dev/examples/backends)
foreach(backend imgui_impl_sdl.cpp imgui_impl_opengl3.cpp)
  if(NOT EXISTS ${DT_IMGUI_BACKENDS}/${backend})
    message(FATAL_ERROR "${DT_IMGUI_BACKENDS}/${backend} is missing: scripts/setup.sh installs libimgui-dev")
  endif()
endforeach()
add_library(downtown_imgui_backends OBJECT ${DT_IMGUI_BACKENDS}/imgui_impl_sdl.cpp ${DT_IMGUI_BACKENDS}/imgui_impl_opengl3.cpp)
set_target_properties(downtown_imgui_backends PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(downtown_imgui_backends PRIVATE ${DT_IMGUI_INCLUDEDIR}/backends)
target_compile_definitions(downtown_imgui_backends PRIVATE IMGUI_IMPL_OPENGL_LOADER_CUSTOM)
set_source_files_properties(${DT_IMGUI_BACKENDS}/imgui_impl_opengl3.cpp PROPERTIES COMPILE_OPTIONS "-include;epoxy/gl.h")
target_link_libraries(downtown_imgui_backends PRIVATE PkgConfig::DT_IMGUI PkgConfig::DT_RENDER_DEPS)

file(GLOB DT_RENDER_SOURCES CONFIGURE_DEPENDS ${DT_RENDER_ROOT}/render/*.cpp)
add_library(downtown_render MODULE ${DT_RENDER_SOURCES} $<TARGET_OBJECTS:downtown_imgui_backends>)
target_include_directories(downtown_render PRIVATE ${DT_RENDER_ROOT} ${DT_IMGUI_INCLUDEDIR}/backends)
target_compile_options(downtown_render PRIVATE ${DT_WARNINGS})
target_link_libraries(downtown_render PRIVATE PkgConfig::DT_RENDER_DEPS PkgConfig::DT_IMGUI glm::glm)
target_link_libraries(dtcore PUBLIC ${CMAKE_DL_LIBS})

# A click in a real window under a virtual display.
add_test(NAME window:click COMMAND sh ${DT_RENDER_ROOT}/tests/render/window_click.sh $<TARGET_FILE:downtown>
         WORKING_DIRECTORY ${DT_RENDER_ROOT})
if(DT_SANITIZE)
  # The X and GL libraries under a window keep a few allocations to exit, in drivers they unload
  # first, so the leak checker can neither name nor suppress them; offscreen pictures stay checked.
  set_tests_properties(window:click PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
endif()

# A playthrough in a real window plays in real time, so only the release suite has it, and only one.
if(NOT DT_SANITIZE)
  add_test(NAME window:playthrough
           COMMAND sh ${CMAKE_SOURCE_DIR}/tests/render/window_playthrough.sh $<TARGET_FILE:downtown>
                   ${CMAKE_SOURCE_DIR}/scenes/playthroughs/level1_win.play
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
endif()

# Two fingers pushed into a real window's event queue: the stick and a button at once. Like the
# playthrough, a real window, so the release suite only (and not the fuzz build, which has no tests).
if(NOT DT_SANITIZE AND NOT PROJECT_NAME STREQUAL "downtown_fuzz")
  add_executable(window_touches ${DT_RENDER_ROOT}/tests/render/window/WindowTouches.cpp)
  target_compile_options(window_touches PRIVATE ${DT_WARNINGS})
  set_target_properties(window_touches PROPERTIES ENABLE_EXPORTS ON)
  target_link_libraries(window_touches PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,dtcore>" PkgConfig::DT_RENDER_DEPS)
  add_dependencies(window_touches downtown_render)
  add_test(NAME window:touches
           COMMAND xvfb-run -a -s "-screen 0 1280x720x24" $<TARGET_FILE:window_touches> ${DT_RENDER_ROOT}
           WORKING_DIRECTORY ${DT_RENDER_ROOT})
endif()

# Links open the browser only with a window (a stand-in opener on PATH), and Escape pauses, in a
# real window. Release suite only.
if(NOT DT_SANITIZE)
  add_test(NAME window:links COMMAND sh ${DT_RENDER_ROOT}/tests/render/window_links.sh $<TARGET_FILE:downtown>
           WORKING_DIRECTORY ${DT_RENDER_ROOT})
  add_test(NAME window:keys COMMAND sh ${DT_RENDER_ROOT}/tests/render/window_keys.sh $<TARGET_FILE:downtown>
           WORKING_DIRECTORY ${DT_RENDER_ROOT})
endif()

# A person's play in a real window, recorded as a script and replayed headless.
if(NOT DT_SANITIZE)
  add_test(NAME window:record COMMAND sh ${DT_RENDER_ROOT}/tests/render/window_record.sh $<TARGET_FILE:downtown>
           WORKING_DIRECTORY ${DT_RENDER_ROOT})
endif()

# The inspector in a real window: its edit recorded as a set line, and nothing it takes reaching the
# game; and a scene file rewritten while the window plays it. Release suite only.
if(NOT DT_SANITIZE)
  foreach(name inspect watch)
    add_test(NAME window:${name} COMMAND sh ${DT_RENDER_ROOT}/tests/render/window_${name}.sh $<TARGET_FILE:downtown>
             WORKING_DIRECTORY ${DT_RENDER_ROOT})
  endforeach()
endif()
