# Precompiled Qt headers speed up a cold build; a build dir that shares a warm ccache with another
# checkout builds faster without them (a precompiled header never hits the cache across checkouts). Off,
# the same headers are included in front of every unit, so that a unit compiles the same either way.
option(WOLAN_PCH "Precompile the Qt headers" ON)
function(wolan_prefix_headers target)
    if(WOLAN_PCH)
        target_precompile_headers(${target} PRIVATE ${ARGN})
    else()
        foreach(h ${ARGN})
            string(REGEX REPLACE "^<(.*)>$" "\\1" h "${h}")
            target_compile_options(${target} PRIVATE "SHELL:-include ${h}")
        endforeach()
    endif()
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
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    target_compile_options(${name} PRIVATE -Wall -Wextra)
    if(ARG_PCH)
        wolan_prefix_headers(${name} ${ARG_PCH})
    endif()
endfunction()

set(WOLAN_PCH_CORE <QtCore/QtCore> <QtSql/QtSql> <QtNetwork/QtNetwork>)
set(WOLAN_PCH_GUI ${WOLAN_PCH_CORE} <QtWidgets/QtWidgets> <QtPrintSupport/QtPrintSupport>)

# Every tests/<folder>/tst_<unit>.cpp becomes one Qt Test executable registered with CTest; a folder may be
# nested (modules/sales), its target named with underscores.
# All of them may use the test database made once per run by the testdb fixture. A folder's tst_*_rules
# tests link RULES_LIBS instead of LIBS when it is given: its rules libraries, without the screens.
function(wolan_tests folder)
    cmake_parse_arguments(ARG "" "" "LIBS;RULES_LIBS" ${ARGN})
    file(GLOB tsts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/tst_*.cpp)
    foreach(src ${tsts})
        get_filename_component(base ${src} NAME_WE)
        string(REPLACE "/" "_" target "${folder}_${base}")
        add_executable(${target} ${src})
        set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
        set(libs ${ARG_LIBS})
        if(ARG_RULES_LIBS AND base MATCHES "_rules$")
            set(libs ${ARG_RULES_LIBS})
        endif()
        target_link_libraries(${target} PRIVATE ${libs} wolan_testsupport Qt6::Test)
        if(WOLAN_PCH)
            target_precompile_headers(${target} REUSE_FROM wolan_testsupport)
            # A test includes its own moc output, so the generated moc unit is empty: loading the
            # precompiled header for it would cost seconds per test for nothing.
            set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
                TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        else()
            wolan_prefix_headers(${target} ${WOLAN_PCH_GUI} <QtTest/QtTest>)
        endif()
        add_test(NAME ${folder}/${base} COMMAND ${target})
        set_tests_properties(${folder}/${base} PROPERTIES
            FIXTURES_REQUIRED testdb
            TIMEOUT 300
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;WOLAN_TEST_DB_TEMPLATE=${WOLAN_TEST_DB_TEMPLATE};WOLAN_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
    endforeach()
endfunction()
