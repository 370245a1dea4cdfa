# tinygltf for engine/ModelFile: Debian ships it as a shared library (its implementation is compiled
# there, so nothing here defines it); its header is a system header so that its warnings stay its own.
find_path(DT_TINYGLTF_INCLUDE_DIR tiny_gltf.h REQUIRED)
find_library(DT_TINYGLTF_LIB tinygltf REQUIRED)
target_include_directories(dtcore SYSTEM PUBLIC ${DT_TINYGLTF_INCLUDE_DIR})
target_link_libraries(dtcore PUBLIC ${DT_TINYGLTF_LIB})
