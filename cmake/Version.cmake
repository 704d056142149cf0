# The release number is written once, in project(VERSION major.minor). The program carries it
# as one number, major * 100 + minor (1.00 is 100, printed V1.00), so the minor part is two
# digits and stays below 100.
if(NOT PROJECT_VERSION MATCHES "^[0-9]+\\.[0-9][0-9]$")
  message(FATAL_ERROR "project(VERSION ${PROJECT_VERSION}): write the version as major.minor "
                      "with a two-digit minor, such as 1.00 or 2.05")
endif()
math(EXPR MARVOLEN_VERSION_NUMBER "${PROJECT_VERSION_MAJOR} * 100 + ${PROJECT_VERSION_MINOR}")
if(MARVOLEN_VERSION_NUMBER GREATER 65535)
  message(FATAL_ERROR "version ${PROJECT_VERSION} does not fit the program's 16-bit number")
endif()
set(MARVOLEN_VERSION_TEXT "V${PROJECT_VERSION}")

set(MARVOLEN_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${MARVOLEN_GENERATED_DIR}/app/version.h
               @ONLY)

add_library(marvolen_version INTERFACE)
target_include_directories(marvolen_version INTERFACE ${MARVOLEN_GENERATED_DIR})
