# Windows flavour of the tests (included from tests/CMakeLists.txt when WIN32):
#   kb_unit.exe    the portable unit tests against the real Win32, run under Wine through ctest,
#                  once on the ANSI code page 1252 and once on 932 (Shift_JIS);
#   test_host.exe  loads keybind.dll by its full path and holds the hook for the end-to-end tests;
#   test_app.exe   a window with real Edit controls that reports what they show;
#   notepad_probe.exe  reads and sets a running Notepad's page from outside its process;
#   test_tray.exe  posts kbhostw's menu commands and reads its windows;
#   test_version.exe  reads binaries' version resources;
#   slow_twin.exe  a stand-in for kbhost64.exe that takes a minute to start;
#   test_squatter.exe  takes the names of the published bindings as another program would.

# GoogleTest from the sources Debian's googletest package ships, built with this toolchain.
set(KB_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build for Windows")
if(NOT EXISTS ${KB_GTEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${KB_GTEST_SOURCE_DIR} "
                      "(scripts/install-deps windows installs the googletest package)")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory(${KB_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# The portable support files (tests/CMakeLists.txt) and the Windows main.
add_executable(kb_unit ${KB_PORTABLE_TESTS} ${KB_TEST_SUPPORT} support/win_main.cpp)
target_link_libraries(kb_unit PRIVATE kbcore gtest)

# Under Wine through ctest. WINEPREFIX comes from the caller (scripts/test-wine makes its own under
# build/); the locale picks Wine's ANSI code page, and --code-page makes kb_unit refuse to run on
# any other, so that a wrong locale cannot quietly skip the double-byte cases.
find_program(KB_WINE wine)
if(KB_WINE)
  foreach(cp 1252 932)
    if(cp EQUAL 932)
      set(locale ja_JP.UTF-8)
    else()
      set(locale C.UTF-8)
    endif()
    add_test(NAME wine-unit-cp${cp} COMMAND ${KB_WINE} $<TARGET_FILE:kb_unit> --code-page=${cp})
    set_tests_properties(wine-unit-cp${cp} PROPERTIES
      ENVIRONMENT "LC_ALL=${locale};WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml="
      TIMEOUT 300)
  endforeach()
endif()

# The end-to-end programs. Console programs, so that what they print reaches the harness through
# ordinary redirection.
add_executable(test_host ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_host.cpp)
target_link_libraries(test_host PRIVATE user32 kernel32)
target_include_directories(test_host PRIVATE ${PROJECT_SOURCE_DIR})
add_executable(test_app ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_app.cpp)
target_link_libraries(test_app PRIVATE user32 kernel32)
target_include_directories(test_app PRIVATE ${PROJECT_SOURCE_DIR})
add_executable(notepad_probe ${CMAKE_CURRENT_SOURCE_DIR}/e2e/notepad_probe.cpp)
target_link_libraries(notepad_probe PRIVATE user32 kernel32)
target_include_directories(notepad_probe PRIVATE ${PROJECT_SOURCE_DIR})
# The 64-bit flavour names them test_host64.exe, test_app64.exe and notepad_probe64.exe, as the
# module is keybind64.dll, so that a test can run programs of both bitnesses side by side.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set_target_properties(test_host PROPERTIES OUTPUT_NAME test_host64)
  set_target_properties(test_app PROPERTIES OUTPUT_NAME test_app64)
  set_target_properties(notepad_probe PROPERTIES OUTPUT_NAME notepad_probe64)
endif()

# The programs that reach into kbhostw's windows and read binaries' version resources.
add_executable(test_tray ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_tray.cpp)
target_link_libraries(test_tray PRIVATE kbhostrules user32 kernel32 shell32 advapi32)
target_include_directories(test_tray PRIVATE ${PROJECT_SOURCE_DIR})
add_executable(slow_twin ${CMAKE_CURRENT_SOURCE_DIR}/e2e/slow_twin.cpp)
target_link_libraries(slow_twin PRIVATE kernel32)
add_executable(test_version ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_version.cpp)
target_link_libraries(test_version PRIVATE version kernel32)
# The program that tries to supply, block or replace the published bindings.
add_executable(test_squatter ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_squatter.cpp)
target_link_libraries(test_squatter PRIVATE kbcore)
