# Registers the cases of a GoogleTest program with ctest once the program is built (as gtest_discover_tests
# does), in one of two forms per table (a GoogleTest test suite):
# - a table whose cases may share a process runs as one test "Table.*": a table of quick cases then pays the
#   sanitizers' start-up once instead of once per case;
# - any other table runs one test per case "Table.Case", so that its cases run side by side.
# Every test takes slots of the resource "cores" (tests/CMakeLists.txt writes the file that offers them): a
# CPU-bound test a whole core, a test labelled "waiting" (it spends its time in real waits, on time-outs and
# sweeps) a fraction of one, so that ctest runs several waiting tests per core and never more CPU-bound ones
# than there are cores.
#
# vorn_register_cases(target [LABELS label...] [TABLES_SHARE_PROCESS] [CASE_PER_PROCESS entry...]
#                     [WAITING entry...])
#   TABLES_SHARE_PROCESS  the cases of each table run in one process, except those named below.
#   CASE_PER_PROCESS      tables ("Table") or cases ("Table.Case") that run one process per case: long ones,
#                         which would hold up the rest of their table.
#   WAITING               tables or cases that run one process per case, labelled "waiting".

if(NOT CMAKE_SCRIPT_MODE_FILE)
  set(VORN_TEST_CASES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})
  # Slots of "cores" per core, and what a waiting test takes of them.
  set(VORN_CORE_SLOTS 4)
  set(VORN_WAITING_SLOTS 1)
  # ctest's starting estimate of a waiting test's seconds, before it has measured one.
  set(VORN_WAITING_COST 10)

  function(vorn_register_cases target)
    cmake_parse_arguments(ARG "TABLES_SHARE_PROCESS" "" "LABELS;CASE_PER_PROCESS;WAITING" ${ARGN})
    set(base ${CMAKE_CURRENT_BINARY_DIR}/${target})
    # The lists go through a file: table names may hold characters that a command line would mangle.
    string(CONCAT policy
      "set(labels [==[${ARG_LABELS}]==])\n"
      "set(share_tables [==[${ARG_TABLES_SHARE_PROCESS}]==])\n"
      "set(case_per_process [==[${ARG_CASE_PER_PROCESS}]==])\n"
      "set(waiting [==[${ARG_WAITING}]==])\n"
      "set(core_slots ${VORN_CORE_SLOTS})\n"
      "set(waiting_slots ${VORN_WAITING_SLOTS})\n"
      "set(waiting_cost ${VORN_WAITING_COST})\n"
      "set(working_dir [==[${CMAKE_CURRENT_BINARY_DIR}]==])\n")
    file(WRITE ${base}_policy.cmake "${policy}")
    # The policy's digest on the command line: a changed policy changes the command, so ninja runs it again.
    string(MD5 digest "${policy}")
    add_custom_command(TARGET ${target} POST_BUILD
      BYPRODUCTS ${base}_cases.cmake
      COMMAND ${CMAKE_COMMAND} -D EXECUTABLE=$<TARGET_FILE:${target}> -D POLICY=${base}_policy.cmake
              -D POLICY_DIGEST=${digest}
              -D OUTPUT=${base}_cases.cmake -P ${VORN_TEST_CASES_SCRIPT}
      VERBATIM)
    # A program that was not built (a preset builds only what its run needs) leaves one failing test with
    # its labels, so a run that selects it by label says so instead of skipping it unseen.
    file(WRITE ${base}_include.cmake
      "if(EXISTS [==[${base}_cases.cmake]==])\n"
      "  include([==[${base}_cases.cmake]==])\n"
      "else()\n"
      "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
      "  set_tests_properties(${target}_NOT_BUILT PROPERTIES LABELS [==[${ARG_LABELS}]==])\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
  endfunction()

  # Tests added with add_test take their share of the cores here: CPU-bound ones a core each, waiting ones
  # (labelled "waiting") the waiting share.
  function(vorn_cpu_tests)
    set_tests_properties(${ARGN} PROPERTIES RESOURCE_GROUPS cores:${VORN_CORE_SLOTS})
  endfunction()
  function(vorn_waiting_tests)
    foreach(test IN LISTS ARGN)
      get_test_property(${test} LABELS labels)
      if(NOT labels)
        set(labels "")
      endif()
      list(APPEND labels waiting)
      set_tests_properties(${test} PROPERTIES LABELS "${labels}" RESOURCE_GROUPS cores:${VORN_WAITING_SLOTS}
                                              COST ${VORN_WAITING_COST})
    endforeach()
  endfunction()
  return()
endif()

# Script mode, after the build: list the program's cases and write the ctest file.
cmake_minimum_required(VERSION 3.25)
include(${POLICY})
execute_process(COMMAND ${EXECUTABLE} --gtest_list_tests WORKING_DIRECTORY ${working_dir} TIMEOUT 60
                OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}")
endif()

function(named_in entries table test out)
  set(found FALSE)
  if("${table}" IN_LIST entries OR "${table}.${test}" IN_LIST entries)
    set(found TRUE)
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

set(script "")
function(add_one name filter case_labels slots extra)
  string(APPEND script "add_test([==[${name}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${working_dir}]==]\n"
    "  LABELS [==[${case_labels}]==] RESOURCE_GROUPS cores:${slots}${extra})\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()

# One table with its cases: one test for the cases that share a process, one per case for the others.
function(add_table table cases)
  if(table MATCHES "^DISABLED_")
    set(disabled " DISABLED TRUE")
  endif()
  set(shared "")
  set(excluded "")
  foreach(test IN LISTS cases)
    named_in("${waiting};${case_per_process}" "${table}" "${test}" named)
    if(NOT share_tables OR named)
      list(APPEND excluded "${table}.${test}")
      set(case_labels "${labels}")
      set(slots ${core_slots})
      set(extra "${disabled}")
      named_in("${waiting}" "${table}" "${test}" is_waiting)
      if(is_waiting)
        list(APPEND case_labels waiting)
        set(slots ${waiting_slots})
        # Started first when ctest has no times of its own yet (a fresh tree): they are long and leave the
        # cores to the rest.
        string(APPEND extra " COST ${waiting_cost}")
      endif()
      if(test MATCHES "^DISABLED_")
        set(extra " DISABLED TRUE")
      endif()
      # A case that skips itself is reported as skipped, not passed.
      add_one("${table}.${test}" "${table}.${test}" "${case_labels}" ${slots}
              "${extra} SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
    else()
      list(APPEND shared "${test}")
    endif()
  endforeach()
  if(shared)
    # The cases run in their own tests are left out of the table's process.
    set(filter "${table}.*")
    if(excluded)
      list(JOIN excluded ":" left_out)
      string(APPEND filter "-${left_out}")
    endif()
    add_one("${table}.*" "${filter}" "${labels}" ${core_slots} "${disabled}")
  endif()
  set(script "${script}" PARENT_SCOPE)
endfunction()

# The listing: "Table." lines, each followed by its "  Case" lines; parameters and types follow a '#'.
string(REGEX REPLACE " *#[^\n]*" "" listing "${listing}")
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(table "")
set(cases "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ].*)\\.$")
    if(cases)
      add_table("${table}" "${cases}")
    endif()
    set(table "${CMAKE_MATCH_1}")
    set(cases "")
  elseif(line MATCHES "^  +([^ ]+)$" AND NOT table STREQUAL "")
    list(APPEND cases "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(cases)
  add_table("${table}" "${cases}")
endif()
file(WRITE ${OUTPUT} "${script}")
