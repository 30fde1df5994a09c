# The project's version, from project(... VERSION ...), for the programs and the Windows binaries.
#   keybind_version.h    KB_VERSION ("1.0.0"), in the build folder, for the programs that print it
#   kb_version_resource  gives a Windows binary a VERSIONINFO resource (product name, file
#                        description, version), which Explorer's Properties show
configure_file(${CMAKE_CURRENT_LIST_DIR}/keybind_version.h.in ${CMAKE_BINARY_DIR}/generated/keybind_version.h @ONLY)
include_directories(${CMAKE_BINARY_DIR}/generated)

if(WIN32)
  enable_language(RC)
endif()

# kb_version_resource(TARGET DESCRIPTION [RC_LINE...]): TARGET's version resource, with DESCRIPTION
# as its file description and its own file name as the original name. RC_LINE adds further
# resource statements to the same resource file (one resource file per binary, so that the linker
# sees one resource section). Nothing on the native build. Call it after the target's OUTPUT_NAME
# is set.
function(kb_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    set(KB_RC_FILE_TYPE VFT_DLL)
    set(KB_RC_FILE_NAME ${name}.dll)
  else()
    set(KB_RC_FILE_TYPE VFT_APP)
    set(KB_RC_FILE_NAME ${name}.exe)
  endif()
  set(KB_RC_DESCRIPTION ${description})
  set(KB_RC_INTERNAL_NAME ${name})
  list(JOIN ARGN "\n" KB_RC_EXTRA)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
