# Windows flavour (mingw-w64): keybind.dll, and the portable code as a library for the tests that
# run against the real Win32 under Wine.
set(KB_NATIVE OFF)
add_definitions(-DWIN32_LEAN_AND_MEAN -DNOMINMAX -D_WIN32_WINNT=0x0501)

# Programs of ours that run under Wine carry their runtime inside them.
set(CMAKE_EXE_LINKER_FLAGS "${CMAKE_EXE_LINKER_FLAGS} -static -static-libgcc -static-libstdc++")

add_library(kbcore STATIC ${KB_PORTABLE_SOURCES} ${KB_MODULE_SOURCES})
target_include_directories(kbcore PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(kbcore PUBLIC user32 kernel32)

# The module itself, with its own small runtime (module/runtime*.cpp).
file(GLOB KB_RUNTIME_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/module/runtime*.cpp)
add_library(keybind SHARED ${KB_PORTABLE_SOURCES} ${KB_MODULE_SOURCES} ${KB_RUNTIME_SOURCES}
  ${PROJECT_SOURCE_DIR}/module/keybind.def)
set_target_properties(keybind PROPERTIES PREFIX "" OUTPUT_NAME keybind)
target_include_directories(keybind PRIVATE ${PROJECT_SOURCE_DIR})
target_link_options(keybind PRIVATE -static-libgcc -static-libstdc++ -Wl,--enable-stdcall-fixup)
target_link_libraries(keybind PRIVATE user32 kernel32)
