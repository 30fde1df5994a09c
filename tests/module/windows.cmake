# The module's own runtime, proven where it runs (scripts/test-module runs runtime_check.exe under
# Wine). runtime_probe.dll is built exactly as the module is, on the same runtime, and reports what
# that runtime does; runtime_check.exe loads it and the module and checks them.
add_library(runtime_probe SHARED ${KB_RUNTIME_SOURCES} ${CMAKE_CURRENT_LIST_DIR}/runtime_probe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runtime_probe.def)
kb_module_build(runtime_probe)

add_executable(runtime_check ${CMAKE_CURRENT_LIST_DIR}/runtime_check.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/temp_files.cpp)
target_include_directories(runtime_check PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(runtime_check PRIVATE "KB_MODULE_FILE=\"${KB_MODULE_NAME}.dll\"")
add_dependencies(runtime_check runtime_probe keybind)
