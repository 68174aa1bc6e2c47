# Components: small DLLs of our own with a plain C interface (exports listed
# in components/<name>/<name>.def), built for the program's architecture and
# carried inside the program as RCDATA, loaded from memory, never from disk.
#
#   xj_add_component(NAME SOURCES file... [LIBRARIES lib...])
#
# builds ${CMAKE_BINARY_DIR}/components/NAME.dll (target component_NAME) and
# rebuilds the program's resources when it changes; app.rc names it as
# "NAME.dll".
set(XJ_COMPONENT_DIR ${CMAKE_BINARY_DIR}/components)

function(xj_add_component name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;LIBRARIES")
  set(target component_${name})
  set(folder ${CMAKE_SOURCE_DIR}/components/${name})
  list(TRANSFORM ARG_SOURCES PREPEND ${folder}/)
  add_library(${target} SHARED ${ARG_SOURCES} ${folder}/${name}.def)
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${name}
    RUNTIME_OUTPUT_DIRECTORY ${XJ_COMPONENT_DIR} LIBRARY_OUTPUT_DIRECTORY ${XJ_COMPONENT_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES})
  if(XJ_ARCH STREQUAL "i686")
    # The .def lists plain names; stdcall functions are decorated with @n.
    target_link_options(${target} PRIVATE -Wl,--enable-stdcall-fixup)
  endif()
  add_dependencies(xjzp ${target})
  set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/shell/app.rc DIRECTORY ${CMAKE_SOURCE_DIR}/src
    APPEND PROPERTY OBJECT_DEPENDS ${XJ_COMPONENT_DIR}/${name}.dll)
endfunction()
