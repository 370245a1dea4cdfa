# The generator of the game's models and clips (tools/models), written through the tinygltf that
# cmake/Gltf.cmake finds for the engine. Its output is committed under assets/models/; a test makes
# it again and compares the bytes. Not part of the fuzz build, which has no tests.
if(NOT PROJECT_NAME STREQUAL "downtown_fuzz")
  file(GLOB DT_MODEL_TOOL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/models/*.cpp)
  add_executable(make_models ${DT_MODEL_TOOL_SOURCES})
  target_include_directories(make_models PRIVATE ${CMAKE_SOURCE_DIR})
  target_include_directories(make_models SYSTEM PRIVATE ${DT_TINYGLTF_INCLUDE_DIR})
  target_compile_options(make_models PRIVATE ${DT_WARNINGS})
  target_compile_definitions(make_models PRIVATE DT_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_libraries(make_models PRIVATE ${DT_TINYGLTF_LIB} glm::glm nlohmann_json::nlohmann_json)
endif()
