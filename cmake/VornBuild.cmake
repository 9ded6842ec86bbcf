# Warnings and sanitizers shared by every target of the project.
add_compile_options(-Wall -Wextra)
# A warning fails the build, CI's too, so that none creeps in. A compiler newer than the
# project's that warns where this one does not can be let through with `cmake --compile-no-warning-as-error`.
set(CMAKE_COMPILE_WARNING_AS_ERROR ON)
# Under clang (the fuzz preset) the lock annotations of common/ThreadSafety.h are checked: a member used
# without the lock that guards it, or a function that needs a lock called without it, does not compile.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-Wthread-safety -Werror=thread-safety)
endif()

if(VORN_SANITIZE STREQUAL "address-undefined")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(VORN_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT VORN_SANITIZE STREQUAL "")
  message(FATAL_ERROR "Unknown VORN_SANITIZE value: ${VORN_SANITIZE}")
endif()

# lld links the sanitizer builds' large test programs in a third of the time the default linker takes.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld VORN_LINKER_LLD)
if(VORN_LINKER_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# One library per source folder: every .cpp of the folder, the folder's parent on the include path.
# kind STATIC or SHARED needs at least one .cpp (a folder whose sources went missing fails to configure
# instead of turning into an empty target); kind INTERFACE is a folder of headers only and must have none.
function(vorn_folder_library name kind)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(kind STREQUAL "INTERFACE")
    if(sources)
      message(FATAL_ERROR "${name}: a header-only library, but ${CMAKE_CURRENT_SOURCE_DIR} has sources")
    endif()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
  elseif(sources)
    add_library(${name} ${kind} ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  else()
    message(FATAL_ERROR "${name}: no source in ${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
endfunction()

include(VornTestCases)

# One GoogleTest executable per test folder: every .cpp of the folder. TABLES_SHARE_PROCESS, CASE_PER_PROCESS
# and WAITING say how its cases are run (cmake/VornTestCases.cmake).
# Suites labelled "concurrency" also run under ThreadSanitizer in CI: the target concurrency_suites builds them.
function(vorn_test_suite name)
  cmake_parse_arguments(ARG "TABLES_SHARE_PROCESS" "" "LIBS;LABELS;CASE_PER_PROCESS;WAITING" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    message(FATAL_ERROR "${name}: no test source in ${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  set(share)
  if(ARG_TABLES_SHARE_PROCESS)
    set(share TABLES_SHARE_PROCESS)
  endif()
  vorn_register_cases(${name} LABELS ${ARG_LABELS} ${share} CASE_PER_PROCESS ${ARG_CASE_PER_PROCESS}
                      WAITING ${ARG_WAITING})
  if("concurrency" IN_LIST ARG_LABELS)
    add_dependencies(concurrency_suites ${name})
  endif()
endfunction()

# Adds every child folder of the current folder that has a CMakeLists.txt, in name order.
function(vorn_add_child_folders)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
