# The build's include check itself: a unit including against its target's links (in quotes or in angle
# brackets), or a rules unit including a window header, is refused; a unit within its links passes. Scratch
# units are written into the build dir and checked against real targets' maps, the way the build checks the
# tree's own units.
# Run: cmake -DBUILD_DIR=<build> -DSOURCE_DIR=<root> -P check_catches.cmake
cmake_minimum_required(VERSION 3.20)
set(scratch ${BUILD_DIR}/layering/scratch)
file(MAKE_DIRECTORY ${scratch})

# target, scratch unit text, what the check must answer (empty: it passes)
set(cases
    "wolan_master|#include \"modules/purchasing/purchase_documents_rules.h\"|of a library wolan_master does not link"
    "wolan_framework|#include \"shell/zlogin.h\"|of a library wolan_framework does not link"
    "wolan_client|#include \"dataaccess/dm/dm_master1.h\"|of a library wolan_client does not link"
    "wolan_trustee|#include \"dataaccess/server/dm_server.h\"|of a library wolan_trustee does not link"
    "wolan_shell|#include \"dataaccess/server/dm_server.h\"|only the program start reaches into the server"
    "wolan_purchasing_rules|#include <QtWidgets/QWidget>|a library without windows includes none of their headers"
    "wolan_purchasing_rules|#include <QColor>|a library without windows includes none of their headers"
    "wolan_purchasing_rules|#include \"modules/purchasing/po.h\"|of a library wolan_purchasing_rules does not link"
    "wolan_master|#include <modules/purchasing/po.h>|of a library wolan_master does not link"
    "wolan_shell|#include <dataaccess/server/dm_server.h>|only the program start reaches into the server"
    "wolan_purchasing_rules|#include <dataaccess/routines/message_box.h>|a rule raises AppError"
    "tests_modules_purchasing_rules|#include <modules/purchasing/po.h>|of a library tests_modules_purchasing_rules does not link"
    "wolan_master|#include <modules/lines/item_lines.h>|"
    "tests_modules_purchasing_rules|#include <QWidget>|a library without windows includes none of their headers"
    "tests_modules_purchasing_rules|#include \"modules/purchasing/po.h\"|of a library tests_modules_purchasing_rules does not link"
    "tests_modules_purchasing|#include \"modules/purchasing/po.h\"|"
    "wolan_master|#include \"modules/lines/item_lines.h\"|"
    "wolan_purchasing_rules|#include \"dataaccess/routines/message_box.h\"|a rule raises AppError"
    "wolan_purchasing_rules|#include <QtCore/QString>|"
    "wolan_shell|#include \"modules/all/all_forms.h\"|")
set(failures "")
set(n 0)
foreach(c ${cases})
    string(REPLACE "|" ";" parts "${c}")
    list(GET parts 0 target)
    list(GET parts 1 text)
    list(LENGTH parts len)
    set(expected "")
    if(len GREATER 2)
        list(GET parts 2 expected)
    endif()
    math(EXPR n "${n} + 1")
    set(unit ${scratch}/unit${n}.cpp)
    file(WRITE ${unit} "${text}\n")
    execute_process(COMMAND ${CMAKE_COMMAND} -DMAP=${BUILD_DIR}/layering/${target}.cmake
                            "-DUNITS_OVERRIDE=${unit}" -P ${SOURCE_DIR}/cmake/check_layering.cmake
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(REPLACE "\n" " " err "${err}")
    string(REGEX REPLACE "  +" " " err "${err}")
    if(expected STREQUAL "")
        if(NOT rc EQUAL 0)
            list(APPEND failures "${target} refused ${text}: ${err}")
        endif()
    elseif(rc EQUAL 0)
        list(APPEND failures "${target} let ${text} through")
    else()
        string(FIND "${err}" "${expected}" at)
        if(at LESS 0)
            list(APPEND failures "${target} refused ${text} but said: ${err}")
        endif()
    endif()
endforeach()
if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "The include check answered wrong:\n  ${text}")
endif()
