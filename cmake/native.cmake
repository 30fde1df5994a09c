# Native flavour: the portable code and the module frame over the simulated Win32 layer.
set(KB_NATIVE ON)

add_library(kbsim STATIC ${PROJECT_SOURCE_DIR}/platform/sim_desktop.cpp ${PROJECT_SOURCE_DIR}/platform/sim_input.cpp
  ${PROJECT_SOURCE_DIR}/platform/sim_kernel.cpp
  ${PROJECT_SOURCE_DIR}/platform/sim_security.cpp)
target_include_directories(kbsim PUBLIC ${PROJECT_SOURCE_DIR})
find_package(Threads REQUIRED)
target_link_libraries(kbsim PUBLIC Threads::Threads)

# Everything the module is made of, and what bindings/ and xml/ tell tools about their reading, as
# a static library that tests, tools and benchmarks link.
add_library(kbcore STATIC ${KB_PORTABLE_SOURCES} ${KB_TOOL_FACING_SOURCES} ${KB_MODULE_SOURCES})
target_include_directories(kbcore PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(kbcore PUBLIC kbsim)
