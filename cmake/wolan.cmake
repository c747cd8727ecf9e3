# Precompiled Qt headers speed up a cold build; a build dir that shares a warm ccache with another
# checkout builds faster without them (a precompiled header never hits the cache across checkouts). Off,
# the same headers are included in front of every unit, so that a unit compiles the same either way.
option(WOLAN_PCH "Precompile the Qt headers" ON)
set(WOLAN_PCH_CORE <QtCore/QtCore> <QtSql/QtSql> <QtNetwork/QtNetwork>)
set(WOLAN_PCH_GUI ${WOLAN_PCH_CORE} <QtWidgets/QtWidgets> <QtPrintSupport/QtPrintSupport>)
if(WOLAN_PCH)
    # Each of the two sets is precompiled once, and every library using it takes that one: precompiled per
    # library, the same headers cost half a minute two dozen times over.
    add_library(wolan_pch_core STATIC ${CMAKE_SOURCE_DIR}/cmake/pch_host.cpp)
    target_link_libraries(wolan_pch_core PRIVATE Qt6::Core Qt6::Sql Qt6::Network)
    target_precompile_headers(wolan_pch_core PRIVATE ${WOLAN_PCH_CORE})
    add_library(wolan_pch_gui STATIC ${CMAKE_SOURCE_DIR}/cmake/pch_host.cpp)
    target_link_libraries(wolan_pch_gui PRIVATE Qt6::Core Qt6::Sql Qt6::Network Qt6::Gui Qt6::Widgets Qt6::PrintSupport)
    target_precompile_headers(wolan_pch_gui PRIVATE ${WOLAN_PCH_GUI})
    set_target_properties(wolan_pch_core wolan_pch_gui PROPERTIES AUTOMOC OFF)
endif()
function(wolan_prefix_headers target)
    if(WOLAN_PCH)
        if("${ARGN}" STREQUAL "${WOLAN_PCH_CORE}")
            target_precompile_headers(${target} REUSE_FROM wolan_pch_core)
        elseif("${ARGN}" STREQUAL "${WOLAN_PCH_GUI}")
            target_precompile_headers(${target} REUSE_FROM wolan_pch_gui)
        else()
            target_precompile_headers(${target} PRIVATE ${ARGN})
        endif()
    else()
        foreach(h ${ARGN})
            string(REGEX REPLACE "^<(.*)>$" "\\1" h "${h}")
            target_compile_options(${target} PRIVATE "SHELL:-include ${h}")
        endforeach()
    endif()
endfunction()

# Units of one library (and the test units of one folder) compile in batches, one compiler run a batch:
# most of a unit's time goes to the Qt templates it instantiates, which a batch instantiates once. Names
# a unit keeps to itself must therefore be unique in its folder. Off, every unit compiles alone, which
# rebuilds less after a one-file change.
option(WOLAN_UNITY "Compile the units of a library in batches" ON)
set(WOLAN_UNITY_BATCH 32 CACHE STRING "Units per batch when WOLAN_UNITY is on")
function(wolan_unity target)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ${WOLAN_UNITY} UNITY_BUILD_BATCH_SIZE ${WOLAN_UNITY_BATCH})
    # Each unit includes its own moc output (#include "moc_<unit>.cpp"), so the moc step's own unit is empty:
    # loading the precompiled header for it would cost seconds for nothing.
    get_target_property(binary_dir ${target} BINARY_DIR)
    set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
        TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# The moc step's inputs are the headers it scanned last time, so a header added to a folder (picked up by
# the glob when CMake re-runs) would not be scanned and its class would miss its meta-object at the link.
# When a target's list of units changes, its moc step is made to run again.
function(wolan_rescan_on_new_units name)
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_units.txt)
    string(JOIN "\n" units ${ARGN})
    if(EXISTS ${list_file})
        file(READ ${list_file} before)
        if(NOT before STREQUAL units)
            file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp)
        endif()
    endif()
    file(WRITE ${list_file} "${units}")
endfunction()

# A library of rules: checks, sums, statements and document definitions that never open a window. It
# links neither Qt Widgets nor Qt Gui and its units are compiled without their headers, so a rule that
# reaches for a message box or a widget does not build; tests/layering checks the list it joins.
function(wolan_rules_library name)
    cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
    if(NOT ARG_SOURCES)
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    else()
        add_library(${name} STATIC ${ARG_SOURCES})
        wolan_rescan_on_new_units(${name} ${ARG_SOURCES})
        wolan_unity(${name})
        target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
        target_compile_options(${name} PRIVATE -Wall -Wextra)
        wolan_prefix_headers(${name} ${WOLAN_PCH_CORE})
    endif()
    set_property(GLOBAL APPEND PROPERTY WOLAN_RULES_LIBRARIES ${name})
endfunction()

# One static library per folder; sources are picked up by glob so that adding a unit needs no CMake edit.
# With RULES the folder's *_rules.h/.cpp (and the units named in RULES_UNITS) go into <name>_rules, a rules
# library linking only RULES; the rest of the folder (its screens) links it.
function(wolan_library name)
    cmake_parse_arguments(ARG "" "" "DEPS;PCH;RULES;RULES_UNITS" ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(ARG_RULES)
        set(rules_srcs ${srcs})
        list(FILTER rules_srcs INCLUDE REGEX "_rules\\.(cpp|h)$")
        list(FILTER srcs EXCLUDE REGEX "_rules\\.(cpp|h)$")
        foreach(unit ${ARG_RULES_UNITS})
            list(APPEND rules_srcs ${CMAKE_CURRENT_SOURCE_DIR}/${unit})
            list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${unit})
        endforeach()
        wolan_rules_library(${name}_rules DEPS ${ARG_RULES} SOURCES ${rules_srcs})
        list(APPEND ARG_DEPS ${name}_rules)
    endif()
    if(NOT srcs)
        # A folder whose first unit has not landed yet still links as a library.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
        return()
    endif()
    add_library(${name} STATIC ${srcs})
    wolan_rescan_on_new_units(${name} ${srcs})
    wolan_unity(${name})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    target_compile_options(${name} PRIVATE -Wall -Wextra)
    if(ARG_PCH)
        wolan_prefix_headers(${name} ${ARG_PCH})
    endif()
endfunction()

# Every tests/<folder>/tst_<unit>.cpp is one Qt Test class registered with CTest as <folder>/tst_<unit>; a
# folder may be nested (modules/sales), its targets named with underscores. The units of a folder link into
# one executable, tests_<folder> (support/test_group.h, among the prefix headers of every test unit, turns
# their QTEST_MAIN into a registration), and
# CTest runs each class on its own: `tests_<folder> <class>`. A folder's tst_*_rules units link RULES_LIBS
# instead of LIBS when it is given, in an executable of their own (tests_<folder>_rules): its rules
# libraries, without the screens. A unit with a main() of its own stays an executable of its own.
# All of them may use the test database made once per run by the testdb fixture.
# support: wolan_testsupport for the screens' tests, wolan_testsupport_core for the rules' tests (no windows).
# A folder whose tests open screens also links wolan_testsupport_screens (tests/CMakeLists.txt) through LIBS.
function(wolan_test_executable target support)
    add_executable(${target} ${ARGN})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${target} PRIVATE ${support} Qt6::Test)
    if(WOLAN_PCH)
        target_precompile_headers(${target} REUSE_FROM ${support})
        # A test includes its own moc output, so the generated moc unit is empty: loading the
        # precompiled header for it would cost seconds for nothing.
        set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
            TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    elseif(support STREQUAL "wolan_testsupport_core")
        wolan_prefix_headers(${target} ${WOLAN_TEST_CORE_PREFIX_HEADERS})
    else()
        wolan_prefix_headers(${target} ${WOLAN_TEST_PREFIX_HEADERS})
    endif()
endfunction()

# The time-out only ends a test that hangs. A test that starts its own server for each case takes twenty
# seconds on an idle machine and several minutes on two cores shared with busy loops and other tests.
function(wolan_add_test name)
    add_test(NAME ${name} COMMAND ${ARGN})
    set_tests_properties(${name} PROPERTIES
        FIXTURES_REQUIRED testdb
        TIMEOUT 900
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;WOLAN_TEST_DB_TEMPLATE=${WOLAN_TEST_DB_TEMPLATE};WOLAN_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

function(wolan_tests folder)
    cmake_parse_arguments(ARG "" "" "LIBS;RULES_LIBS" ${ARGN})
    file(GLOB tsts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/tst_*.cpp)
    string(REPLACE "/" "_" group "tests_${folder}")
    set(grouped "")
    set(grouped_rules "")
    foreach(src ${tsts})
        get_filename_component(base ${src} NAME_WE)
        set(libs ${ARG_LIBS})
        set(support wolan_testsupport)
        set(into grouped)
        if(ARG_RULES_LIBS AND base MATCHES "_rules$")
            set(libs ${ARG_RULES_LIBS})
            set(support wolan_testsupport_core)
            set(into grouped_rules)
        endif()
        file(READ ${src} text)
        if(text MATCHES "\nint main\\(")
            string(REPLACE "/" "_" target "${folder}_${base}")
            wolan_test_executable(${target} ${support} ${src})
            target_link_libraries(${target} PRIVATE ${libs})
            wolan_add_test(${folder}/${base} ${target})
        elseif(text MATCHES "QTEST_[A-Z_]*MAIN\\(([A-Za-z_0-9]+)\\)")
            list(APPEND ${into} ${src})
            set(${into}_tests ${${into}_tests} "${folder}/${base}|${CMAKE_MATCH_1}")
        else()
            message(FATAL_ERROR "${src}: neither QTEST_MAIN nor a main() of its own")
        endif()
    endforeach()
    foreach(into grouped grouped_rules)
        if(NOT ${into})
            continue()
        endif()
        set(target ${group})
        set(libs ${ARG_LIBS})
        set(support wolan_testsupport)
        if(into STREQUAL "grouped_rules")
            set(target ${group}_rules)
            set(libs ${ARG_RULES_LIBS})
            set(support wolan_testsupport_core)
        endif()
        wolan_test_executable(${target} ${support} ${${into}} ${CMAKE_CURRENT_SOURCE_DIR}/support/test_group_main.cpp)
        wolan_unity(${target})
        target_link_libraries(${target} PRIVATE ${libs})
        foreach(entry ${${into}_tests})
            string(REPLACE "|" ";" entry "${entry}")
            list(GET entry 0 name)
            list(GET entry 1 class)
            wolan_add_test(${name} ${target} ${class})
        endforeach()
    endforeach()
endfunction()
