# Windows flavour (mingw-w64): keybind.dll, and the portable code as a library for the tests that
# run against the real Win32 under Wine.
set(KB_NATIVE OFF)
add_definitions(-DWIN32_LEAN_AND_MEAN -DNOMINMAX -D_WIN32_WINNT=0x0501)

# Programs of ours that run under Wine carry their runtime inside them.
set(CMAKE_EXE_LINKER_FLAGS "${CMAKE_EXE_LINKER_FLAGS} -static -static-libgcc -static-libstdc++")

add_library(kbcore STATIC ${KB_PORTABLE_SOURCES} ${KB_TOOL_FACING_SOURCES} ${KB_MODULE_SOURCES})
target_include_directories(kbcore PUBLIC ${PROJECT_SOURCE_DIR})
# ADVAPI32 for the owner and label of the published bindings; BCRYPT for the hosts' random tags.
target_link_libraries(kbcore PUBLIC user32 kernel32 advapi32 bcrypt)

# The module itself, on its own small runtime (runtime/): no C runtime, no exceptions and no RTTI,
# so that it imports from KERNEL32, USER32 and ADVAPI32 alone (ADVAPI32 tells who made the
# published bindings). The runtime's entry point runs the static
# constructors before DllMain and the destructors after it. kb_module_build gives a DLL target this
# build: the module, and the runtime's own test module (tests/module).
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(KB_MODULE_NAME keybind64)
  set(KB_MODULE_ENTRY DllMainCRTStartup)
  set(KB_MODULE_DESCRIPTION "keybind keyboard hook for 64-bit programs")
else()
  set(KB_MODULE_NAME keybind)
  set(KB_MODULE_ENTRY _DllMainCRTStartup@12)  # stdcall, 12 bytes of arguments
  set(KB_MODULE_DESCRIPTION "keybind keyboard hook for 32-bit programs")
endif()

function(kb_module_build target)
  set_target_properties(${target} PROPERTIES PREFIX "")
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  # Sections per function and per object, so that the linker drops what nothing reaches. Optimised
  # for size outside debug builds: the module is mapped into every GUI process, and a hook call
  # does too little for speed to tell. 32-bit Windows unwinds with its own frame chain, never with
  # DWARF tables, so those are left out there.
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti -ffunction-sections
    -fdata-sections $<$<NOT:$<CONFIG:Debug>>:-Os>
    $<$<EQUAL:${CMAKE_SIZEOF_VOID_P},4>:-fno-asynchronous-unwind-tables>)
  # Only the libraries named here: libstdc++ for the red-black tree's balancing, libgcc for the
  # compiler's helpers (64-bit division, stack probes). Data imported through a pseudo-relocation
  # would need the C runtime's relocator: make it a link error.
  target_link_options(${target} PRIVATE -nostdlib -Wl,--entry=${KB_MODULE_ENTRY}
    -Wl,--gc-sections -Wl,--enable-stdcall-fixup -Wl,--disable-auto-import
    -Wl,--disable-runtime-pseudo-reloc)
  target_link_libraries(${target} PRIVATE -l:libstdc++.a -l:libgcc.a user32 kernel32 advapi32)
  # The shipped file carries no symbols; they go to <name>.debug beside it, which debuggers find
  # through the debug link.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
    COMMAND ${CMAKE_STRIP} --strip-all $<TARGET_FILE:${target}>
    COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()

# The shared section holds the hook handle first, then the hint that bindings were published (a
# program that reads the section, like the end-to-end tests, finds the handle at its start): the
# compiler keeps the variables in the order the file defines them.
set_source_files_properties(${PROJECT_SOURCE_DIR}/module/shared_section.cpp PROPERTIES
  COMPILE_OPTIONS -fno-toplevel-reorder)

# The room for a firing's typed-ahead keys is tens of kilobytes of zeros: without a section of its
# own it goes to the uninitialised data, which the file does not hold.
set_source_files_properties(${PROJECT_SOURCE_DIR}/hook/firing_room.cpp PROPERTIES
  COMPILE_OPTIONS -fno-data-sections)

add_library(keybind SHARED ${KB_PORTABLE_SOURCES} ${KB_MODULE_SOURCES} ${KB_RUNTIME_SOURCES}
  ${PROJECT_SOURCE_DIR}/module/keybind.def)
set_target_properties(keybind PROPERTIES OUTPUT_NAME ${KB_MODULE_NAME})
kb_module_build(keybind)
kb_version_resource(keybind "${KB_MODULE_DESCRIPTION}")

# The runtime's own checks: a probe module on the same runtime and the program that loads it.
if(BUILD_TESTING)
  include(${PROJECT_SOURCE_DIR}/tests/module/windows.cmake)
endif()
