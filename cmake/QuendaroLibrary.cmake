# One static library per subsystem folder under src/. Every .cpp in the folder
# (recursively) belongs to it, so adding a file needs no CMake edit.
set(QUENDARO_LIBRARIES "" CACHE INTERNAL "subsystem libraries, lowest first")

function(quendaro_library name)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  # A folder's main.cpp is a program, not part of its library.
  list(FILTER _srcs EXCLUDE REGEX "/main\\.cpp$")
  if(NOT _srcs)
    return()   # a subsystem that has no code yet
  endif()
  if(QUENDARO_SHARED_LIBS)
    add_library(${name} SHARED ${_srcs})
  else()
    add_library(${name} STATIC ${_srcs})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  set(QUENDARO_LIBRARIES ${QUENDARO_LIBRARIES} ${name} CACHE INTERNAL "")
endfunction()

# The lower subsystems call a few services of the higher ones through their
# needs_*.h headers, so the libraries reference each other both ways. A link
# group lets the linker rescan them until every symbol is resolved.
function(quendaro_link_all target)
  string(REPLACE ";" "," _libs "${QUENDARO_LIBRARIES}")
  target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${_libs}>" ${ARGN})
endfunction()
